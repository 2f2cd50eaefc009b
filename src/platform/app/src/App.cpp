#include "app/App.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <future>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>

#include <CLI/CLI.hpp>

#include "Paths.h"
#include "app/FramePacer.h"
#include "app/ScriptDriver.h"
#include "audio/AudioListener.h"
#include "bridge/NativeBridge.h"
#include "audio/AudioSystem.h"
#include "core/Calendar.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "core/ParseNumber.h"
#include "core/SystemInfo.h"
#include "input/Input.h"
#include "input/InputCommands.h"
#include "prefs/Preferences.h"
#include "prefs/PrefsCommands.h"
#include "render/FrameFigureDisplay.h"
#include "render/GLRenderer.h"
#include "render/RenderCommands.h"
#include "render/RenderQuality.h"
#include "render/RenderSystem.h"
#include "render/Window.h"
#include "runtime/StandardServices.h"
#include "sdk/ads/AdCommands.h"
#include "ui/UISystem.h"
#include "ui/UiCommands.h"
#include "video/VideoCommands.h"
#include "web/Links.h"
#include "web/Network.h"
#include "web/WebCommands.h"

namespace eng {

namespace {

constexpr double kSaveRetrySeconds = 5.0;

// process-wide: set by the signal handler, which can reach nothing else.
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

bool ParseSize(const std::string& text, int& w, int& h) {
  size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  return ParseNumber(std::string_view(text).substr(0, x), 320, 16384, w).empty() &&
         ParseNumber(std::string_view(text).substr(x + 1), 240, 16384, h).empty();
}

// A number flag converted once, strictly: CLI11's own conversion takes -1 or 2^64 for an unsigned,
// hex and octal, leading spaces, and NaN within any range.
template <class T>
CLI::Option* AddNumber(CLI::App& cli, const std::string& flag, T& target, T lo, T hi, const std::string& help) {
  return cli.add_option_function<std::string>(
      flag,
      [&target, lo, hi, flag](const std::string& text) {
        std::string why = ParseNumber(text, lo, hi, target);
        if (!why.empty()) throw CLI::ValidationError(flag, why);
      },
      help);
}

// A path flag: an empty word would otherwise mean "not given" (for --data-dir: the player's own
// data); a directory where a file is meant would read as an empty script or fail late.
CLI::Validator PathWord(bool file) {
  return CLI::Validator(
      [file](std::string& s) -> std::string {
        if (s.empty()) return "expected a path, got an empty word";
        std::error_code ec;
        if (file && s != "-" && std::filesystem::is_directory(s, ec))
          return "'" + s + "' is a directory, not a file";
        return "";
      },
      "");
}

void AddEngineOptions(CLI::App& cli, AppOptions& o, std::string& size, std::vector<std::string>& shot) {
  cli.add_flag("--headless", o.headless, "Run without a window (fixed frame step)");
  cli.add_flag("--offline", o.offline, "Play without the network: no downloads over http or https");
  cli.add_option("--data-dir", o.dataDir, "Keep progress, logs and caches under DIR")
      ->type_name("DIR")
      ->check(PathWord(false));
  AddNumber(cli, "--seed", o.seed, uint64_t{0}, std::numeric_limits<uint64_t>::max(),
            "Seed of the random generator (0 to 2^64-1, default 1)")
      ->type_name("N");
  AddNumber(cli, "--dt", o.dt, 1e-4, 1.0, "Frame step of headless runs in seconds, 0.0001 to 1 (default 1/60)")
      ->type_name("SECONDS");
  cli.add_option("--script", o.script, "Run an automation script (- for standard input)")
      ->type_name("FILE|-")
      ->check(PathWord(true));
  cli.add_option("--log", o.logFile, "Write the log to FILE instead of standard error")
      ->type_name("FILE")
      ->check(PathWord(true));
  AddNumber(cli, "--graphics-memory", o.graphicsMemoryMb, 0, 1 << 20,
            "Graphics memory in MB (0 to 1048576) to rate the device by (default: what the driver reports, "
            "else 1024)")
      ->type_name("MB");
  cli.add_option("--size", size, "Window size (default 1280x720)")->type_name("WxH");
  AddNumber(cli, "--fps", o.fps, FramePacer::kMinFps, FramePacer::kMaxFps,
            "Frames per second at most in the window, 1 to 1000 (default 60)")
      ->type_name("N");
  cli.add_option_function<std::string>(
         "--date",
         [&o](const std::string& text) {
           LocalTime t;
           std::string why = Calendar::Parse(text, t);
           if (!why.empty()) throw CLI::ValidationError("--date", why);
           o.date = t;
         },
         "Start the local calendar at this date and time instead of the machine's clock; it then advances "
         "with the game's real time")
      ->type_name("YYYY-MM-DDTHH:MM:SS");
  cli.add_flag("--show-fps", o.showFps, "Show the frame rate and frame times on screen (F3 shows or hides them)");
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
      if (e.repeat) break;
      if (e.key == "F11") {
        window.ToggleFullscreen();
        break;
      }
      if (e.key == "F3") {
        FrameFigureDisplay::Toggle();
        break;
      }
      if (KeyId k = KeyIdFromName(e.key); k != KeyId::None) input.KeyDown(k);
      break;
    case WindowEvent::Type::KeyUp:
      if (KeyId k = KeyIdFromName(e.key); k != KeyId::None) input.KeyUp(k);
      break;
  }
}

// Reads the flags into `o`. Returns the exit status when the program ends here (help, a bad flag).
std::optional<int> ParseCommandLine(int argc, char** argv, const GameHooks& hooks, AppOptions& o) {
  std::string size;
  std::vector<std::string> shot;
  o.program = hooks.name;
  o.windowTitle = hooks.windowTitle.empty() ? hooks.name : hooks.windowTitle;
  CLI::App cli{hooks.description.empty() ? hooks.name : hooks.description};
  cli.set_help_flag("-h,--help", "Show the flags and exit");
  AddEngineOptions(cli, o, size, shot);
  if (hooks.addOptions) hooks.addOptions(cli);
  try {
    cli.parse(argc, argv);
    o.graphicsMemoryGiven = cli.count("--graphics-memory") > 0;
    if (!size.empty() && !ParseSize(size, o.width, o.height))
      throw CLI::ValidationError("--size",
                                 "expected WxH such as 1280x720 (320x240 to 16384x16384), got '" + size + "'");
    if (!shot.empty()) {
      std::string why = ParseNumber(shot[0], 0.0, ScriptDriver::kMaxWaitSeconds, o.screenshotAfter);
      if (!why.empty()) throw CLI::ValidationError("--screenshot-after", "SECONDS: " + why);
      o.screenshotFile = shot[1];
      if (o.headless) throw CLI::ValidationError("--screenshot-after", "needs a window (not available with --headless)");
    }
  } catch (const CLI::CallForHelp&) {
    std::cout << cli.help();
    return 0;
  } catch (const CLI::ParseError& e) {
    std::cerr << o.program << ": " << e.what() << " (see --help)\n";
    return 2;
  }
  return std::nullopt;
}

bool OpenLogFile(const AppOptions& o) {
  if (o.logFile.empty()) return true;
  std::string err;
  if (Log::SetFile(o.logFile, &err)) return true;
  std::cerr << o.program << ": " << err << "\n";
  return false;
}

// Resolves the data, state and cache directories, creates them and tells the engine where they are.
std::optional<GamePaths> PrepareDirectories(const GameHooks& hooks, const AppOptions& o) {
  GamePaths paths = ResolveGamePaths(hooks.name, o.dataDir);
  for (const std::string* dir : {&paths.data, &paths.state, &paths.cache}) {
    std::string why = PrepareWritableDir(*dir);
    if (!why.empty()) {
      std::cerr << o.program << ": " << why << "\n";
      return std::nullopt;
    }
  }
  Log::Info("data directory: " + paths.data);
  Log::Info("state directory: " + paths.state);
  Log::Info("cache directory: " + paths.cache);
  return paths;
}

std::unique_ptr<Window> OpenWindow(const AppOptions& o, const GameHooks& hooks) {
  auto window = std::make_unique<Window>();
  WindowOptions wo;
  wo.title = o.windowTitle;
  wo.width = o.width;
  wo.height = o.height;
  wo.graphicsMemoryMb = o.graphicsMemoryMb;
  std::string err;
  if (!window->Open(wo, &err)) {
    std::cerr << o.program << ": " << err << "\n";
    return nullptr;
  }
  Log::Info("renderer: " + window->rendererName());
  window->SetAspectRange(hooks.minAspect, hooks.maxAspect);
  // A size given on the command line stands for the device being played, whatever this one has.
  if (o.graphicsMemoryGiven) SystemInfo::SetGraphicsMemorySize(o.graphicsMemoryMb);
  return window;
}

bool OpenStore(const AppOptions& o, const GamePaths& paths) {
  auto opened = Preferences::Open(paths.data);
  if (opened) return true;
  std::cerr << o.program << ": " << opened.error << "\n";
  return false;
}

// The sound device, opened on a worker thread while the first frames are made: the first frame
// needs no sound, and a machine without a device takes a tenth of a second to say so. The audio
// system plays on the null backend until the device is there.
using PendingDevice = std::future<std::unique_ptr<AudioBackend>>;

void AdoptDeviceWhenOpen(PendingDevice& device, AudioSystem* audio, bool wait) {
  if (!device.valid()) return;
  if (!wait && device.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
  std::unique_ptr<AudioBackend> backend = device.get();
  if (audio) audio->AdoptBackend(std::move(backend));
}

StandardServices AddServices(Engine& engine, const AppOptions& o, const GameHooks& hooks, Window* window) {
  StandardServiceOptions so;
  so.window = window;
  // Headless, the screen a window of that size would give the game.
  const ContentArea screen = FitAspect(o.width, o.height, hooks.minAspect, hooks.maxAspect);
  so.width = screen.width;
  so.height = screen.height;
  so.audioBackend = nullptr;  // the device comes later (AdoptDeviceWhenOpen)
  return AddStandardServices(engine, std::move(so));
}

void RegisterCommands(const GameHooks& hooks) {
  RegisterCalendarCommands();
  RegisterInputCommands();
  RegisterPrefsCommands();
  ui::RegisterUiCommands();
  RegisterRenderCommands();
  web::RegisterWebCommands();
  RegisterVideoCommands();
  sdk::RegisterAdCommands();
  if (hooks.registerCommands) hooks.registerCommands();
}

// The automation script, when one was given. It outlives the engine it drives.
struct Script {
  std::unique_ptr<std::istream> file;
  std::unique_ptr<ScriptDriver> driver;
};

// Reads and checks the script. False (with the message written) when it cannot run.
bool LoadScript(const AppOptions& o, Script& script) {
  if (o.script.empty()) return true;
  std::istream* in = &std::cin;
  if (o.script != "-") {
    script.file = std::make_unique<std::ifstream>(o.script);
    if (!*script.file) {
      std::cerr << "sniper: cannot read script " << o.script << "\n";
      return false;
    }
    in = script.file.get();
  }
  std::error_code ec;
  const bool file = o.script != "-" && std::filesystem::is_regular_file(o.script, ec);
  script.driver = std::make_unique<ScriptDriver>(*in, o.script == "-" ? "stdin" : o.script, file);
  if (script.driver->status() == ScriptDriver::Status::BadScript) {
    std::cerr << o.program << ": " << script.driver->message() << "\n";
    return false;
  }
  return true;
}

void StartGame(Engine& engine, const GameHooks& hooks, const AppOptions& o, const Script& script) {
  if (hooks.registerScenes) hooks.registerScenes(engine);
  if (hooks.start) hooks.start(engine);
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  if (o.headless && !script.driver) Log::Info("running headless until interrupted (Ctrl+C)");
}

// Writes the screenshot the flags asked for. Returns the exit status it leaves.
int TakeScreenshot(GLRenderer& gl, const AppOptions& o) {
  std::string err;
  if (!gl.Screenshot(o.screenshotFile, &err)) {
    std::cerr << o.program << ": " << err << "\n";
    return 1;
  }
  Log::Info("screenshot written to " + o.screenshotFile);
  return 0;
}

// The game's screen time-out goes to the window: only staying awake is the window's to decide.
void ApplyIdleSleep(Window& window) {
  const bool allowed = Screen::idleSleep() != Screen::kStayAwake;
  if (window.screenSaverAllowed() != allowed) window.AllowScreenSaver(allowed);
}

// Runs frames until quit, an interrupt, the script's end or the screenshot. Returns the exit status.
int RunFrames(Engine& engine, const AppOptions& o, Window* window, const StandardServices& s, ScriptDriver* driver,
              PendingDevice& device) {
  int status = 0;
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  const auto t0 = last;
  auto seconds = [&](Clock::time_point t) { return std::chrono::duration<double>(t - t0).count(); };
  FramePacer pacer(o.fps);
  double nextSaveRetry = 0;
  bool quit = false;
  while (!g_stop && !quit && !engine.quitRequested()) {
    double dt = o.dt;
    if (window) {
      auto onEvent = [&](const WindowEvent& e) { HandleWindowEvent(e, engine, *window, *s.input, quit); };
      // Vsync is off: without a wait the loop would draw as fast as it can. Events are taken
      // while waiting, so a close is seen at once.
      window->WaitEvents(pacer.WaitBefore(seconds(Clock::now())), onEvent, [&] { return quit; });
      pacer.FrameStarted(seconds(Clock::now()));
      window->PollEvents(onEvent);
      if (quit) break;
      if (s.gl) s.gl->SetSuspended(window->minimized());
      ApplyIdleSleep(*window);
      auto now = Clock::now();
      // A stall (a dragged window, a breakpoint) must not fast-forward the game.
      dt = std::min(std::chrono::duration<double>(now - last).count(), 1.0 / 3);
      last = now;
    }
    AdoptDeviceWhenOpen(device, s.audio, false);
    if (driver) {
      driver->BeforeFrame(engine, dt);
      if (driver->status() != ScriptDriver::Status::Running) break;
    }
    engine.Step(dt);
    Log::WriteDueSummaries();
    // Changes that could not be saved are tried again now and then, not only with the next write.
    if (engine.realTime() >= nextSaveRetry) {
      nextSaveRetry = engine.realTime() + kSaveRetrySeconds;
      if (Preferences::unsavedCount() > 0) Preferences::SaveUnsaved();
    }
    if (s.gl && o.screenshotAfter >= 0 && engine.realTime() >= o.screenshotAfter) {
      status = TakeScreenshot(*s.gl, o);
      break;
    }
  }
  return status;
}

// A script that stopped short of its end decides the exit status.
int ScriptOutcome(const AppOptions& o, const ScriptDriver* driver, int status) {
  if (!driver || driver->status() == ScriptDriver::Status::Finished ||
      driver->status() == ScriptDriver::Status::Running)
    return status;
  std::cerr << o.program << ": " << driver->message() << "\n";
  if (!o.logFile.empty()) Log::Error(driver->message());
  return driver->exitCode();
}

// The page the game runs in, as the native side sees it: sending it to the background minimises
// the window (headless there is nothing to minimise); finishing it ends the program after this
// frame with status 0, every preference saved.
void SetActivity(Engine& engine, Window* window) {
  bridge::NativeBridge::Get().SetActivity(std::make_shared<bridge::CallbackActivity>(
      [window](bool) {
        if (window) window->Minimize();
      },
      [&engine] {
        Log::Info("activity finished: the program ends");
        Preferences::SaveUnsaved();
        engine.RequestQuit();
      }));
}

// Makes the engine and its services, lets the game in, and runs it. Returns the exit status.
int RunEngine(const AppOptions& o, const GameHooks& hooks, const GamePaths& paths, Window* window, Script& script,
              PendingDevice& device) {
  EngineOptions eo;
  eo.seed = o.seed;
  Engine engine(eo);
  engine.paths().persistentData = paths.data;
  engine.paths().cache = paths.cache;
  engine.device().graphicsMemoryMb = window ? window->graphicsMemoryMb() : o.graphicsMemoryMb;
  if (window) engine.device().graphicsDeviceName = window->rendererName();
  web::Network::SetOffline(o.offline);
  // Without a window there is no one to show a browser to: links are recorded and logged.
  if (!window) web::Links::SetOpener({});
  if (o.date) Calendar::Set(*o.date);
  // Repeated lines are folded over the engine's real time: headless, that is the frame steps, so
  // the same script logs (and dumps) the same lines however fast the machine is.
  Log::SetClock([&engine] { return engine.realTime(); });
  StandardServices services = AddServices(engine, o, hooks, window);
  // A lower cap is the rate to hold; above 60 the extra frames are not worth a coarser picture.
  RenderQuality::Current().frameRateGoal = std::min(o.fps, 60);
  if (o.showFps) FrameFigureDisplay::SetShown(true);
  SetActivity(engine, window);
  int uiDrawer = RenderHooks::AddOverlayDrawer(
      [](Renderer2D& r) {
        if (auto* u = ui::UISystem::Current()) u->Draw(r);
      },
      RenderHooks::kUIOrder);
  RegisterCommands(hooks);
  int status = 2;
  if (LoadScript(o, script)) {
    StartGame(engine, hooks, o, script);
    status = RunFrames(engine, o, window, services, script.driver.get(), device);
    status = ScriptOutcome(o, script.driver.get(), status);
  }
  AdoptDeviceWhenOpen(device, services.audio, true);  // a short run: the device closes with the engine
  RenderHooks::RemoveOverlayDrawer(uiDrawer);
  // Off the screen before the world is torn down, so a closed window goes at once.
  if (window) window->Hide();
  Log::FlushRepeats();
  Log::SetClock(nullptr);
  return status;
}

}  // namespace

int RunApp(int argc, char** argv, const GameHooks& hooks) {
  AppOptions o;
  if (std::optional<int> exit = ParseCommandLine(argc, argv, hooks, o)) return *exit;
  if (!OpenLogFile(o)) return 2;
  std::optional<GamePaths> paths = PrepareDirectories(hooks, o);
  if (!paths) return 1;
  if (hooks.beforeRun)
    if (std::optional<int> exit = hooks.beforeRun(paths->data)) return *exit;
  // The window comes first: it may report the graphics memory the game rates the device by.
  std::unique_ptr<Window> window;
  if (!o.headless && !(window = OpenWindow(o, hooks))) return 1;
  if (!OpenStore(o, *paths)) return 1;
  PendingDevice device;
  if (!o.headless) device = std::async(std::launch::async, [] { return AudioSystem::OpenDevice(); });
  Script script;
  int status = RunEngine(o, hooks, *paths, window.get(), script, device);
  Preferences::Close();
  Log::FlushRepeats();
  return status;
}

}  // namespace eng
