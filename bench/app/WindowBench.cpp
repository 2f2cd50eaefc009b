// Runs the real program in a window. Frame rate: frames and processor time per second on the menu
// page (a still page) at the default cap and at a cap of 1000 (as good as none), and on the
// upgrade page with its rifle model at a cap of 1000.
// Close: the time from the window manager's close request (WM_DELETE_WINDOW) to the program's exit.
#include <benchmark/benchmark.h>

#include "ProgramProcess.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The program's top-level window, found by its title; 0 when it is not there yet.
Window FindWindow(Display* d, Window under, const char* title) {
  Window root, parent, *kids = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, under, &root, &parent, &kids, &n)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < n && !found; ++i) {
    char* name = nullptr;
    if (XFetchName(d, kids[i], &name) && name && std::strcmp(name, title) == 0) found = kids[i];
    if (name) XFree(name);
    if (!found) found = FindWindow(d, kids[i], title);  // under a window manager's frame
  }
  if (kids) XFree(kids);
  return found;
}

void SendClose(Display* d, Window w) {
  XEvent e;
  std::memset(&e, 0, sizeof e);
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, w, False, NoEventMask, &e);
  XFlush(d);
}

// User and system time of a running process, in ms.
double CpuMs(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  size_t close = all.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(all.substr(close + 2));
  std::string field;
  double utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::atof(field.c_str());
    if (i == 15) stime = std::atof(field.c_str());
  }
  return (utime + stime) * 1000.0 / double(::sysconf(_SC_CLK_TCK));
}

double Number(const std::string& json, const std::string& key) {
  size_t at = json.find("\"" + key + "\":");
  return at == std::string::npos ? -1 : std::atof(json.c_str() + at + key.size() + 3);
}

void BM_FrameRateOnAStillPage(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no display: run under xvfb-run");
    for (auto _ : state) {
    }
    return;
  }
  const int fps = int(state.range(0));
  fs::path dir = bench::ScratchDir("window-bench", "fps");
  {
    std::ofstream s(dir / "still.script");
    // The menu page, reached from a mission's pause page.
    s << "level 2\nwait 1\nclick MissionCanvas/TaskPopup/Play\nwait 0.5\nclick MissionCanvas/HUD/PauseButton\n"
         "wait 0.5\nclick MissionCanvas/Pause/Home\nwait 1\ndump "
      << (dir / "a.json").string() << "\nwait 4\ndump " << (dir / "b.json").string() << "\n";
  }
  double frames = 0, seconds = 0, cpu = 0;
  for (auto _ : state) {
    fs::remove(dir / "a.json");
    fs::remove(dir / "b.json");
    pid_t pid = bench::StartSniper({"--data-dir", (dir / "data").string(), "--fps", std::to_string(fps), "--script",
                       (dir / "still.script").string()});
    // The program's processor time when each dump appears.
    double cpuA = -1, cpuB = -1;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
      if (cpuA < 0 && fs::exists(dir / "a.json")) cpuA = CpuMs(pid);
      if (cpuB < 0 && fs::exists(dir / "b.json")) cpuB = CpuMs(pid);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    auto read = [&](const char* f) {
      std::stringstream ss;
      ss << std::ifstream(dir / f).rdbuf();
      return ss.str();
    };
    std::string a = read("a.json"), b = read("b.json");
    frames += Number(b, "frame") - Number(a, "frame");
    seconds += Number(b, "realTime") - Number(a, "realTime");
    if (cpuA >= 0 && cpuB >= 0) cpu += cpuB - cpuA;
  }
  state.counters["fps"] = seconds > 0 ? frames / seconds : 0;
  // Processor time of every thread of the program (the rasteriser's included) per second.
  state.counters["cpu_ms_per_s"] = seconds > 0 ? cpu / seconds : 0;
  fs::remove_all(dir);
}

// The upgrade page with the rifle on show, reached from the main menu as a player does on a later
// start (the welcome accepted, today's bonus already claimed; the bundled configuration offers no
// daily reward in the first session).
void BM_UpgradePageFrameRate(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no display: run under xvfb-run");
    for (auto _ : state) {
    }
    return;
  }
  fs::path dir = bench::ScratchDir("window-bench", "upgrades");
  {
    std::ofstream s(dir / "upgrades.script");
    s << "pref string IsGotWelcomeGift true\npref string CheckDailyBonus \"06/15/2026 00:00:00\"\n"
         "pref int CheckDailyBonusDays 1\npref int IsDailyBonusClaimed 1\n"
         "until scene.name == MenuScene max 20\nwait 1.6\nclick MenuCanvas/Menu/Play\nwait 1.5\ndump "
      << (dir / "a.json").string() << "\nwait 4\ndump " << (dir / "b.json").string() << "\n";
  }
  double frames = 0, seconds = 0;
  for (auto _ : state) {
    fs::remove(dir / "a.json");
    fs::remove(dir / "b.json");
    pid_t pid = bench::StartSniper({"--data-dir", (dir / "data").string(), "--fps", "1000", "--date", "2026-06-15T12:00:00",
                       "--script", (dir / "upgrades.script").string()});
    int status = 0;
    ::waitpid(pid, &status, 0);
    auto read = [&](const char* f) {
      std::stringstream ss;
      ss << std::ifstream(dir / f).rdbuf();
      return ss.str();
    };
    std::string a = read("a.json"), b = read("b.json");
    if (b.find("\"upgrades\": true") == std::string::npos) state.SkipWithError("the upgrade page was not open");
    frames += Number(b, "frame") - Number(a, "frame");
    seconds += Number(b, "realTime") - Number(a, "realTime");
  }
  state.counters["fps"] = seconds > 0 ? frames / seconds : 0;
  state.counters["ms_per_frame"] = frames > 0 ? seconds * 1000.0 / frames : 0;
  fs::remove_all(dir);
}

// The busiest mission (level 19: a crowded square of the big city) in play at a window size, with
// the scope raised or not, at a cap of 1000. The rasteriser's threads come from the environment
// (LP_NUM_THREADS=2 for a two-core device).
void BM_MissionFrameRate(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no display: run under xvfb-run");
    for (auto _ : state) {
    }
    return;
  }
  const int width = int(state.range(0)), height = width * 9 / 16;
  const bool scoped = state.range(1) != 0;
  fs::path dir = bench::ScratchDir("window-bench", "mission" + std::to_string(width) + (scoped ? "s" : "u"));
  {
    std::ofstream s(dir / "mission.script");
    s << "pref string AS_GunUnlocked 110000000001000000010010000000\npref int AS_GunSelected 23\n"
         "pref int AS_UnlockedLevel 19\nlevel 19\nclick MissionCanvas/TaskPopup/Play\n"
      << (scoped ? "slider MissionCanvas/HUD/ZoomSlider 2\n" : "") << "wait 1.5\ndump " << (dir / "a.json").string()
      << "\nwait 4\ndump " << (dir / "b.json").string() << "\n";
  }
  double frames = 0, seconds = 0;
  std::string last;
  for (auto _ : state) {
    fs::remove(dir / "a.json");
    fs::remove(dir / "b.json");
    pid_t pid = bench::StartSniper({"--data-dir", (dir / "data").string(), "--fps", "1000", "--size",
                                    std::to_string(width) + "x" + std::to_string(height), "--script",
                                    (dir / "mission.script").string()});
    int status = 0;
    ::waitpid(pid, &status, 0);
    auto read = [&](const char* f) {
      std::stringstream ss;
      ss << std::ifstream(dir / f).rdbuf();
      return ss.str();
    };
    std::string a = read("a.json"), b = read("b.json");
    if (b.empty()) state.SkipWithError("the mission did not run to its second dump");
    last = b;
    frames += Number(b, "frame") - Number(a, "frame");
    seconds += Number(b, "realTime") - Number(a, "realTime");
  }
  state.counters["fps"] = seconds > 0 ? frames / seconds : 0;
  state.counters["ms_per_frame"] = frames > 0 ? seconds * 1000.0 / frames : 0;
  // The share of the screen the 3D view was drawn at in the end (the render dump's last figure of
  // that name; -1 from a program without one).
  size_t at = last.rfind("\"renderScale\":");
  state.counters["render_scale"] = at == std::string::npos ? -1 : std::atof(last.c_str() + at + 14);
  fs::remove_all(dir);
}

void BM_ExitAfterTheWindowCloses(benchmark::State& state) {
  Display* d = std::getenv("DISPLAY") ? XOpenDisplay(nullptr) : nullptr;
  if (!d) {
    state.SkipWithError("no display: run under xvfb-run");
    for (auto _ : state) {
    }
    return;
  }
  fs::path dir = bench::ScratchDir("window-bench", "close");
  std::vector<double> ms;
  for (auto _ : state) {
    pid_t pid = bench::StartSniper({"--data-dir", (dir / "data").string(), "--level", "2"});
    Window w = 0;
    for (int i = 0; i < 200 && !w; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      w = FindWindow(d, DefaultRootWindow(d), "Sniper");
    }
    std::this_thread::sleep_for(std::chrono::seconds(3));  // the mission is up and drawing
    auto t0 = Clock::now();
    SendClose(d, w);
    int status = 0;
    ::waitpid(pid, &status, 0);
    double took = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    state.SetIterationTime(took / 1000.0);
    ms.push_back(took);
    if (!w || !WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the program did not start or exit cleanly");
  }
  double worst = 0;
  for (double m : ms) worst = std::max(worst, m);
  state.counters["worst_ms"] = worst;
  XCloseDisplay(d);
  fs::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_FrameRateOnAStillPage)->Arg(60)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_UpgradePageFrameRate)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_MissionFrameRate)
    ->ArgsProduct({{1280, 1920}, {0, 1}})
    ->ArgNames({"width", "scoped"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK(BM_ExitAfterTheWindowCloses)->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();

BENCHMARK_MAIN();
