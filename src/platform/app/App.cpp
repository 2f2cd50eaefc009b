/*
 * Takes the program from its command line to its exit status. RunApp checks the options, prepares
 * directories, log, window and preferences, then builds the engine with its services and lets the
 * game's hooks add commands and scenes. The loop then handles window events, lets the script
 * driver act and steps the engine, until a signal, a quit, the script or a screenshot ends it.
 * Teardown runs in the reverse order: overlay drawer, window, engine, preferences.
 */
#include "app/App.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <iostream>
#include <memory>

#include <CLI/CLI.hpp>

#include "anim/AnimationSystem.h"
#include "app/FramePacer.h"
#include "app/Paths.h"
#include "app/ScriptDriver.h"
#include "audio/AudioListener.h"
#include "audio/AudioSystem.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "core/SystemInfo.h"
#include "input/Input.h"
#include "input/InputCommands.h"
#include "nav/NavMeshSystem.h"
#include "physics/PhysicsWorld.h"
#include "prefs/Preferences.h"
#include "render/GLRenderer.h"
#include "render/NullRenderer.h"
#include "render/RenderCommands.h"
#include "render/RenderSystem.h"
#include "render/Window.h"
#include "tween/Tween.h"
#include "ui/UISystem.h"
#include "ui/UiCommands.h"

namespace eng {

namespace {

// A signal handler may do very little, so it only sets this flag; the main loop tests it before
// each frame.
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

// Accepts the text only if both numbers use up their whole part: for "1280x720" a is 4 and b is 3,
// while "1280x720p" fails because one character is left over. stoi throws on an empty or
// overflowing number, which also gives false. On failure w and h may already have been changed.
bool ParseSize(const std::string& text, int& w, int& h) {
  size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  try {
    size_t a = 0, b = 0;
    w = std::stoi(text.substr(0, x), &a);
    h = std::stoi(text.substr(x + 1), &b);
    return a == x && b == text.size() - x - 1 && w >= 320 && h >= 240 && w <= 16384 && h <= 16384;
  } catch (const std::exception&) {
    return false;
  }
}

// The parser keeps references to o, size and shot and fills them during parse, so they have to
// outlive it. Size and shot arrive as plain text and are checked in RunApp.
void AddEngineOptions(CLI::App& cli, AppOptions& o, std::string& size, std::vector<std::string>& shot) {
  cli.add_flag("--headless", o.headless, "Run without a window (fixed frame step)");
  cli.add_option("--data-dir", o.dataDir, "Keep progress, logs and caches under DIR")->type_name("DIR");
  cli.add_option("--seed", o.seed, "Seed of the random generator")->type_name("N");
  cli.add_option("--dt", o.dt, "Frame step of headless runs in seconds (default 1/60)")
      ->type_name("SECONDS")
      ->check(CLI::Range(1e-4, 1.0));
  cli.add_option("--script", o.script, "Run an automation script (- for standard input)")->type_name("FILE|-");
  cli.add_option("--log", o.logFile, "Write the log to FILE instead of standard error")->type_name("FILE");
  cli.add_option("--graphics-memory", o.graphicsMemoryMb,
                 "Graphics memory in MB to rate the device by (default: what the driver reports, else 1024)")
      ->type_name("MB")
      ->check(CLI::Range(0, 1 << 20));
  cli.add_option("--size", size, "Window size (default 1280x720)")->type_name("WxH");
  cli.add_option("--fps", o.fps, "Frames per second at most in the window (default 60)")
      ->type_name("N")
      ->check(CLI::Range(FramePacer::kMinFps, FramePacer::kMaxFps));
  cli.add_option("--screenshot-after", shot, "Write a PNG of the window after SECONDS, then quit")
      ->type_name("SECONDS FILE")
      ->expected(2);
}

// Forwards window events to input and the application hooks.
void HandleWindowEvent(const WindowEvent& e, Engine& engine, Window& window, InputSystem& input, bool& quit) {
  switch (e.type) {
    case WindowEvent::Type::Quit: quit = true; break;
    case WindowEvent::Type::Resized: Screen::SetSize(e.width, e.height); break;
    case WindowEvent::Type::FocusGained: engine.BroadcastFocus(true); break;
    case WindowEvent::Type::FocusLost: engine.BroadcastFocus(false); break;
    case WindowEvent::Type::Minimized:
      // Sound is paused together with the game, and Restored undoes both.
      AudioListener::SetPause(true);
      engine.BroadcastPause(true);
      break;
    case WindowEvent::Type::Restored:
      AudioListener::SetPause(false);
      engine.BroadcastPause(false);
      break;
    case WindowEvent::Type::MouseDown: input.MouseDown(e.position.x, e.position.y, e.button); break;
    case WindowEvent::Type::MouseUp: input.MouseUp(e.position.x, e.position.y, e.button); break;
    case WindowEvent::Type::MouseMove: input.MouseMove(e.position.x, e.position.y); break;
    case WindowEvent::Type::TouchDown: input.TouchDown(static_cast<int>(e.fingerId), e.position.x, e.position.y); break;
    case WindowEvent::Type::TouchMove: input.TouchMove(static_cast<int>(e.fingerId), e.position.x, e.position.y); break;
    case WindowEvent::Type::TouchUp: input.TouchUp(static_cast<int>(e.fingerId), e.position.x, e.position.y); break;
    case WindowEvent::Type::KeyDown:
      // Dropping repeats gives a held key a single KeyDown, and keeps a held F11 from flipping the
      // window back and forth.
      if (e.repeat) break;
      if (e.key == "F11") {
        window.ToggleFullscreen();
        break;
      }
      if (KeyId k = KeyIdFromName(e.key); k != KeyId::None) input.KeyDown(k);
      break;
    case WindowEvent::Type::KeyUp:
      if (KeyId k = KeyIdFromName(e.key); k != KeyId::None) input.KeyUp(k);
      break;
  }
}

}  // namespace

// Returns 0 after a normal run or the help text, 2 for bad options, an unusable log file or a bad
// script, and 1 when a directory, the window, the preferences or the screenshot fails. A script
// that fails while running supplies its own exit code.
int RunApp(int argc, char** argv, const GameHooks& hooks) {
  AppOptions o;
  std::string size;
  std::vector<std::string> shot;
  CLI::App cli{"A 3D sniper game. Without --headless it opens a window."};
  cli.set_help_flag("-h,--help", "Show the flags and exit");
  AddEngineOptions(cli, o, size, shot);
  // The game's own flags have to be known before parse, which would otherwise reject them.
  if (hooks.addOptions) hooks.addOptions(cli);
  try {
    cli.parse(argc, argv);
    // The checks from here on throw the parser's own error type, so they end in the same message
    // and status as a flag it rejects itself.
    if (!size.empty() && !ParseSize(size, o.width, o.height))
      throw CLI::ValidationError("--size", "expected WxH such as 1280x720, got '" + size + "'");
    if (!shot.empty()) {
      try {
        o.screenshotAfter = std::stod(shot[0]);
      } catch (const std::exception&) {
        throw CLI::ValidationError("--screenshot-after", "'" + shot[0] + "' is not a number of seconds");
      }
      // The main loop takes any value from 0 up as a request for a picture, so a negative one must
      // not pass as if it were valid.
      if (o.screenshotAfter < 0) throw CLI::ValidationError("--screenshot-after", "seconds must be >= 0");
      o.screenshotFile = shot[1];
      if (o.headless) throw CLI::ValidationError("--screenshot-after", "needs a window (not available with --headless)");
    }
  } catch (const CLI::CallForHelp&) {
    // CallForHelp is itself a kind of ParseError, so its handler has to come before the general
    // one, or asking for help would end with status 2.
    std::cout << cli.help();
    return 0;
  } catch (const CLI::ParseError& e) {
    std::cerr << "sniper: " << e.what() << " (see --help)\n";
    return 2;
  }

  // Done before the first Log call below, so the file holds the log from its start.
  if (!o.logFile.empty()) {
    std::string err;
    if (!Log::SetFile(o.logFile, &err)) {
      std::cerr << "sniper: " << err << "\n";
      return 2;
    }
  }

  GamePaths paths = ResolveGamePaths(hooks.name, o.dataDir);
  // The directories must be writable before the preferences are opened in one of them; the first
  // that fails ends the run.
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
  SystemInfo::SetGraphicsMemorySize(o.graphicsMemoryMb);

  // The window comes first: it may report the graphics memory the game rates the device by.
  std::unique_ptr<Window> window;
  if (!o.headless) {
    window = std::make_unique<Window>();
    WindowOptions wo;
    wo.width = o.width;
    wo.height = o.height;
    std::string err;
    if (!window->Open(wo, &err)) {
      std::cerr << "sniper: " << err << "\n";
      return 1;
    }
    Log::Info("renderer: " + window->rendererName());
    window->SetAspectRange(hooks.minAspect, hooks.maxAspect);
    // A size given on the command line stands for the device being played, whatever this one has.
    if (cli.count("--graphics-memory")) SystemInfo::SetGraphicsMemorySize(o.graphicsMemoryMb);
  }

  // Opened before the engine exists and closed after it is gone, so objects can still reach their
  // preferences while the world is torn down.
  auto opened = Preferences::Open(paths.data);
  if (!opened) {
    std::cerr << "sniper: " << opened.error << "\n";
    return 1;
  }

  // The driver is handed a reference to this stream. Declared first, the stream is destroyed last,
  // and both outlive the engine in the block below.
  std::unique_ptr<std::istream> scriptFile;
  std::unique_ptr<ScriptDriver> driver;
  int status = 0;
  {
    // This block sets the engine's lifetime: the engine and its services are gone at its closing
    // brace, before the preferences close.
    EngineOptions eo;
    eo.seed = o.seed;
    Engine engine(eo);
    // Services in the order their frame hooks must run: input before the UI that reads it,
    // rendering last.
    auto* input = engine.AddService<InputSystem>();
    engine.AddService<ui::UISystem>();
    engine.AddService<AudioSystem>(o.headless ? nullptr : AudioSystem::OpenDevice());
    engine.AddService<PhysicsWorld>();
    engine.AddService<NavMeshSystem>();
    engine.AddService<TweenSystem>();
    engine.AddService<AnimationSystem>();
    // Stays null in headless runs; the screenshot test in the loop relies on that.
    GLRenderer* gl = nullptr;
    if (window) {
      gl = engine.AddService<GLRenderer>(*window);
      Screen::SetSize(window->contentArea().width, window->contentArea().height);
    } else {
      // The screen a window of that size would give the game.
      ContentArea a = FitAspect(o.width, o.height, hooks.minAspect, hooks.maxAspect);
      engine.AddService<NullRenderer>(a.width, a.height);
      Screen::SetSize(a.width, a.height);
    }
    // The id is kept so that the drawer can be taken out again before the engine and its UI go
    // away.
    int uiDrawer = RenderHooks::AddOverlayDrawer(
        [](Renderer2D& r) {
          if (auto* u = ui::UISystem::Current()) u->Draw(r);
        },
        RenderHooks::kUIOrder);
    RegisterInputCommands();
    ui::RegisterUiCommands();
    RegisterRenderCommands();
    if (hooks.registerCommands) hooks.registerCommands();

    // A script error sets this instead of returning, so the cleanup after the loop still runs.
    bool bad = false;
    if (!o.script.empty()) {
      std::istream* in = &std::cin;
      if (o.script != "-") {
        scriptFile = std::make_unique<std::ifstream>(o.script);
        if (!*scriptFile) {
          std::cerr << "sniper: cannot read script " << o.script << "\n";
          bad = true;
          status = 2;
        }
        in = scriptFile.get();
      }
      if (!bad) {
        driver = std::make_unique<ScriptDriver>(*in, o.script == "-" ? "stdin" : o.script);
        // A script found bad on loading stops here, before any scene is registered or started.
        if (driver->status() == ScriptDriver::Status::BadScript) {
          std::cerr << "sniper: " << driver->message() << "\n";
          bad = true;
          status = 2;
        }
      }
    }
    if (!bad) {
      // Scenes are registered before start, so that start can already ask for one.
      if (hooks.registerScenes) hooks.registerScenes(engine);
      if (hooks.start) hooks.start(engine);
      // From here on Ctrl+C or a terminate request ends the loop at its next test, and the normal
      // teardown follows.
      std::signal(SIGINT, OnSignal);
      std::signal(SIGTERM, OnSignal);
      if (o.headless && !driver) Log::Info("running headless until interrupted (Ctrl+C)");

      using Clock = std::chrono::steady_clock;
      auto last = Clock::now();
      const auto t0 = last;
      auto seconds = [&](Clock::time_point t) { return std::chrono::duration<double>(t - t0).count(); };
      FramePacer pacer(o.fps);
      bool quit = false;
      while (!g_stop && !quit && !engine.quitRequested()) {
        // Headless runs use this fixed step and never wait, so they go as fast as the machine
        // allows. With a window the measured time replaces it.
        double dt = o.dt;
        if (window) {
          auto onEvent = [&](const WindowEvent& e) { HandleWindowEvent(e, engine, *window, *input, quit); };
          // Vsync is off: without a wait the loop would draw as fast as it can. Events are taken
          // while waiting, so a close is seen at once.
          window->WaitEvents(pacer.WaitBefore(seconds(Clock::now())), onEvent, [&] { return quit; });
          pacer.FrameStarted(seconds(Clock::now()));
          window->PollEvents(onEvent);
          // A close request leaves at once, without stepping the game another frame.
          if (quit) break;
          // A minimized window only suspends the renderer; the loop goes on stepping the engine.
          gl->SetSuspended(window->minimized());
          auto now = Clock::now();
          // A stall (a dragged window, a breakpoint) must not fast-forward the game.
          dt = std::min(std::chrono::duration<double>(now - last).count(), 1.0 / 3);
          // Moves on to now even when dt was cut: after a stall of 2 s the game steps 1/3 s and
          // the rest is dropped, not caught up later.
          last = now;
        }
        if (driver) {
          // The script acts before the step, so its input counts in this same frame. Once it is no
          // longer running the loop ends without another step.
          driver->BeforeFrame(engine, dt);
          if (driver->status() != ScriptDriver::Status::Running) break;
        }
        engine.Step(dt);
        // Tested after the step, so at least one frame has been through the renderer even when the
        // wait is 0 seconds. The run ends here whether or not the picture could be written.
        if (gl && o.screenshotAfter >= 0 && engine.realTime() >= o.screenshotAfter) {
          std::string err;
          if (!gl->Screenshot(o.screenshotFile, &err)) {
            std::cerr << "sniper: " << err << "\n";
            status = 1;
          } else {
            Log::Info("screenshot written to " + o.screenshotFile);
          }
          break;
        }
      }
      // Running here means something else ended the loop, such as a signal or a quit, and is no
      // script failure. The remaining statuses replace the exit code.
      if (driver && driver->status() != ScriptDriver::Status::Finished &&
          driver->status() != ScriptDriver::Status::Running) {
        std::cerr << "sniper: " << driver->message() << "\n";
        // Without a log file the log already goes to standard error, and the message would appear
        // there twice.
        if (!o.logFile.empty()) Log::Error(driver->message());
        status = driver->exitCode();
      }
    }
    // The drawer reaches for the UI system, so it goes while the engine still stands.
    RenderHooks::RemoveOverlayDrawer(uiDrawer);
    // Off the screen before the world is torn down, so a closed window goes at once.
    if (window) window->Hide();
  }
  Preferences::Close();
  return status;
}

}  // namespace eng
