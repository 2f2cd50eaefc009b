#pragma once
// Facts about the device the game asks the engine for, the quality level it applies, and where the
// game's files go. Each engine keeps its own (Engine::device(), Engine::paths()); these facades
// read and write the current engine's, so a second engine never sees what the first was told.
#include <string>

namespace eng {

enum class RuntimePlatform { LinuxPlayer, Android, Headless };

// What the program (or the window, from the GL driver) tells the engine about the device.
struct DeviceInfo {
  int graphicsMemoryMb = 1024;
  RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
  std::string graphicsDeviceName = "none";
  int qualityLevel = 3;  // 0..5
};

// Set by the program: the writable directories it resolved and the bundled data/ folder.
struct AppPaths {
  std::string persistentData;
  std::string cache;
  std::string data;  // the build's data/ folder unless told otherwise
};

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
  static void SetQualityLevel(int level);  // outside 0..5: a warning, and the level stays
};

class Application {
 public:
  static RuntimePlatform platform() { return SystemInfo::platform(); }
  static const std::string& persistentDataPath();
  static void SetPersistentDataPath(std::string p);
  static const std::string& cachePath();
  static void SetCachePath(std::string p);
  static const std::string& dataPath();  // the bundled data/ folder
  static void SetDataPath(std::string p);
};

}  // namespace eng
