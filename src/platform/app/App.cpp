#include "app/App.h"

#include <csignal>
#include <fstream>
#include <iostream>
#include <memory>

#include <CLI/CLI.hpp>

#include "app/Paths.h"
#include "app/ScriptDriver.h"
#include "audio/AudioSystem.h"
#include "input/Input.h"
#include "ui/UISystem.h"
#include "ui/UiCommands.h"
#include "physics/PhysicsWorld.h"
#include "input/InputCommands.h"
#include "tween/Tween.h"
#include "anim/AnimationSystem.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "core/SystemInfo.h"
#include "prefs/PlayerPrefs.h"

namespace eng {

namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

void AddEngineOptions(CLI::App& cli, AppOptions& o) {
  cli.add_flag("--headless", o.headless, "Run without a window (fixed frame step)");
  cli.add_option("--data-dir", o.dataDir, "Keep progress, logs and caches under DIR")->type_name("DIR");
  cli.add_option("--seed", o.seed, "Seed of the random generator")->type_name("N");
  cli.add_option("--dt", o.dt, "Frame step of headless runs in seconds (default 1/60)")
      ->type_name("SECONDS")
      ->check(CLI::Range(1e-4, 1.0));
  cli.add_option("--script", o.script, "Run an automation script (- for standard input)")->type_name("FILE|-");
  cli.add_option("--log", o.logFile, "Write the log to FILE instead of standard error")->type_name("FILE");
  cli.add_option("--graphics-memory", o.graphicsMemoryMb, "Graphics memory in MB when no driver reports it")
      ->type_name("MB")
      ->check(CLI::Range(0, 1 << 20));
}

}  // namespace

int RunApp(int argc, char** argv, const GameHooks& hooks) {
  AppOptions o;
  CLI::App cli{"A 3D sniper game. Without --headless it opens a window."};
  cli.set_help_flag("-h,--help", "Show the flags and exit");
  AddEngineOptions(cli, o);
  if (hooks.addOptions) hooks.addOptions(cli);
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    std::cout << cli.help();
    return 0;
  } catch (const CLI::ParseError& e) {
    std::cerr << "sniper: " << e.what() << " (see --help)\n";
    return 2;
  }

  if (!o.logFile.empty()) {
    std::string err;
    if (!Log::SetFile(o.logFile, &err)) {
      std::cerr << "sniper: " << err << "\n";
      return 2;
    }
  }

  GamePaths paths = ResolveGamePaths(hooks.name, o.dataDir);
  for (const std::string* dir : {&paths.data, &paths.state, &paths.cache}) {
    std::string why = PrepareWritableDir(*dir);
    if (!why.empty()) {
      std::cerr << "sniper: " << why << "\n";
      return 1;
    }
  }
  Log::Info("data directory: " + paths.data);
  Log::Info("state directory: " + paths.state);
  Log::Info("cache directory: " + paths.cache);
  Application::SetPersistentDataPath(paths.data);
  Application::SetCachePath(paths.cache);

  auto opened = PlayerPrefs::Open(paths.data);
  if (!opened) {
    std::cerr << "sniper: " << opened.error << "\n";
    return 1;
  }

  std::unique_ptr<std::istream> scriptFile;
  std::unique_ptr<ScriptDriver> driver;

  SystemInfo::SetGraphicsMemorySize(o.graphicsMemoryMb);
  int status = 0;
  {
    EngineOptions eo;
    eo.seed = o.seed;
    Engine engine(eo);
    // Services in the order their frame hooks must run (input first, rendering last).
    engine.AddSystem<InputSystem>();
    engine.AddSystem<ui::UISystem>();
    engine.AddSystem<AudioSystem>(o.headless ? nullptr : AudioSystem::OpenDevice());
    engine.AddSystem<PhysicsWorld>();
    engine.AddSystem<TweenSystem>();
    engine.AddSystem<AnimationSystem>();
    RegisterInputCommands();
    ui::RegisterUiCommands();
    if (hooks.registerCommands) hooks.registerCommands();
    if (!o.script.empty()) {
      std::istream* in = &std::cin;
      if (o.script != "-") {
        scriptFile = std::make_unique<std::ifstream>(o.script);
        if (!*scriptFile) {
          std::cerr << "sniper: cannot read script " << o.script << "\n";
          PlayerPrefs::Close();
          return 2;
        }
        in = scriptFile.get();
      }
      driver = std::make_unique<ScriptDriver>(*in, o.script == "-" ? "stdin" : o.script);
      if (driver->status() == ScriptDriver::Status::BadScript) {
        std::cerr << "sniper: " << driver->message() << "\n";
        PlayerPrefs::Close();
        return 2;
      }
    }
    if (hooks.registerScenes) hooks.registerScenes(engine);
    if (hooks.start) hooks.start(engine);

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    if (!o.headless) {
      Log::Warning("the window is not available in this build; running headless (use --headless to silence this)");
    }
    if (!driver) Log::Info("running headless until interrupted (Ctrl+C)");
    while (!g_stop && !engine.quitRequested()) {
      if (driver) {
        driver->BeforeFrame(engine, o.dt);
        if (driver->status() != ScriptDriver::Status::Running) break;
      }
      engine.Step(o.dt);
    }
    if (driver && driver->status() != ScriptDriver::Status::Finished &&
        driver->status() != ScriptDriver::Status::Running) {
      std::cerr << "sniper: " << driver->message() << "\n";
      if (!o.logFile.empty()) Log::Error(driver->message());
      status = driver->exitCode();
    }
  }
  PlayerPrefs::Close();
  return status;
}

}  // namespace eng
