#pragma once
// Facts about the device the game asks the engine for, and the quality level it applies.
#include <string>

namespace eng {

enum class RuntimePlatform { LinuxPlayer, Android, Headless };

class SystemInfo {
 public:
  // Graphics memory in megabytes: from the GL driver when a window exists, else from the setting.
  static int graphicsMemorySize();
  static void SetGraphicsMemorySize(int megabytes);
  static RuntimePlatform platform();
  static void SetPlatform(RuntimePlatform p);
  static std::string graphicsDeviceName();
  static void SetGraphicsDeviceName(std::string name);
};

class QualitySettings {
 public:
  static int GetQualityLevel();
  static void SetQualityLevel(int level);
};

class Application {
 public:
  static RuntimePlatform platform() { return SystemInfo::platform(); }
  // Set by the program: where the game's files go (see app).
  static const std::string& persistentDataPath();
  static void SetPersistentDataPath(std::string p);
  static const std::string& cachePath();
  static void SetCachePath(std::string p);
  static const std::string& dataPath();  // the bundled data/ folder
  static void SetDataPath(std::string p);
};

}  // namespace eng
