#include "core/SystemInfo.h"

#include "core/Engine.h"
#include "core/Log.h"

namespace eng {

int SystemInfo::graphicsMemorySize() { return Engine::Get().device().graphicsMemoryMb; }
void SystemInfo::SetGraphicsMemorySize(int mb) { Engine::Get().device().graphicsMemoryMb = mb; }
RuntimePlatform SystemInfo::platform() { return Engine::Get().device().platform; }
void SystemInfo::SetPlatform(RuntimePlatform p) { Engine::Get().device().platform = p; }
std::string SystemInfo::graphicsDeviceName() { return Engine::Get().device().graphicsDeviceName; }
void SystemInfo::SetGraphicsDeviceName(std::string name) { Engine::Get().device().graphicsDeviceName = std::move(name); }

int QualitySettings::GetQualityLevel() { return Engine::Get().device().qualityLevel; }
void QualitySettings::SetQualityLevel(int level) {
  if (level < 0 || level > 5) {
    Log::Warning("quality level " + std::to_string(level) + " is out of range 0..5");
    return;
  }
  Engine::Get().device().qualityLevel = level;
}

const std::string& Application::persistentDataPath() { return Engine::Get().paths().persistentData; }
void Application::SetPersistentDataPath(std::string p) { Engine::Get().paths().persistentData = std::move(p); }
const std::string& Application::cachePath() { return Engine::Get().paths().cache; }
void Application::SetCachePath(std::string p) { Engine::Get().paths().cache = std::move(p); }
const std::string& Application::dataPath() { return Engine::Get().paths().data; }
void Application::SetDataPath(std::string p) { Engine::Get().paths().data = std::move(p); }

}  // namespace eng
