/*
 * Holds process-wide device facts, the quality level and the application's paths in plain globals
 * behind getters and setters. Nothing is detected here: each value keeps its default until a
 * setter replaces it. The globals have no lock, so changes must not race with reads.
 */
#include "core/SystemInfo.h"

#include "core/Log.h"

#ifndef SNIPER_DATA_DIR
// Used only when the build does not define the directory; this fallback is relative to the working
// directory.
#define SNIPER_DATA_DIR "data"
#endif

namespace eng {
namespace {
int g_gfxMemory = 1024;
RuntimePlatform g_platform = RuntimePlatform::LinuxPlayer;
std::string g_deviceName = "none";
int g_quality = 3;
std::string g_persistent;
std::string g_cache;
std::string g_data = SNIPER_DATA_DIR;
}  // namespace

int SystemInfo::graphicsMemorySize() { return g_gfxMemory; }
void SystemInfo::SetGraphicsMemorySize(int mb) { g_gfxMemory = mb; }
RuntimePlatform SystemInfo::platform() { return g_platform; }
void SystemInfo::SetPlatform(RuntimePlatform p) { g_platform = p; }
std::string SystemInfo::graphicsDeviceName() { return g_deviceName; }
void SystemInfo::SetGraphicsDeviceName(std::string name) { g_deviceName = std::move(name); }

int QualitySettings::GetQualityLevel() { return g_quality; }
void QualitySettings::SetQualityLevel(int level) {
  // A level outside the range is refused rather than clamped, and the previous one stays.
  if (level < 0 || level > 5) {
    Log::Warning("quality level " + std::to_string(level) + " is out of range 0..5");
    return;
  }
  g_quality = level;
}

// The path getters return references to the globals, so a held reference sees later changes; copy
// the string to keep the old value.
const std::string& Application::persistentDataPath() { return g_persistent; }
void Application::SetPersistentDataPath(std::string p) { g_persistent = std::move(p); }
const std::string& Application::cachePath() { return g_cache; }
void Application::SetCachePath(std::string p) { g_cache = std::move(p); }
const std::string& Application::dataPath() { return g_data; }
void Application::SetDataPath(std::string p) { g_data = std::move(p); }

}  // namespace eng
