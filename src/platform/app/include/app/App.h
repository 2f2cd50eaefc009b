#pragma once
// The program's frame loop: command line, files, engine services, and either the window or the
// headless runner, optionally driven by an automation script. The game names the program.
#include <functional>
#include <optional>
#include <string>

#include "core/Calendar.h"

namespace CLI {
class App;
}

namespace eng {

class Engine;

struct AppOptions {
  bool headless = false;
  bool offline = false;  // no downloads over the network; reachability reads false
  std::string dataDir;  // empty: the XDG directories
  uint64_t seed = 1;
  double dt = 1.0 / 60;
  std::string script;  // "-" for standard input
  std::string logFile;
  int graphicsMemoryMb = 1024;  // used when no GL driver reports it, or when given
  bool graphicsMemoryGiven = false;
  int width = 1280;
  int height = 720;
  int fps = 60;  // the window's frame cap (vsync is off)
  bool showFps = false;  // the frame figures on screen (F3 toggles them)
  std::optional<LocalTime> date;  // the calendar's start (--date); none: the machine's clock
  std::string screenshotFile;
  double screenshotAfter = -1;
  std::string program = "game";  // prefixes error messages (the game's name)
  std::string windowTitle;
};

// What the game adds to the engine-layer program.
struct GameHooks {
  std::string name = "game";                            // folder name under the XDG directories; prefixes errors
  std::string description;                              // the first line of --help
  std::string windowTitle;                              // empty: the name
  std::function<void(CLI::App&)> addOptions;            // game flags
  std::function<void(Engine&)> registerScenes;          // scenes by name and index
  std::function<void()> registerCommands;               // script commands and dump sections
  std::function<void(Engine&)> start;                   // loads the first scene
  // After the flags and the directories, before the window: an exit status ends the program there
  // (a flag that only reports something), given the state directory.
  std::function<std::optional<int>(const std::string& stateDir)> beforeRun;
  // The window's aspect ratios the game is laid out for (0: any); outside them it is letterboxed.
  float minAspect = 0.f, maxAspect = 0.f;
};

// Parses the command line and runs the game. Returns the process exit status:
// 0 success, 1 a failed start-up or script expectation, 2 a bad flag or script line.
int RunApp(int argc, char** argv, const GameHooks& hooks);

}  // namespace eng
