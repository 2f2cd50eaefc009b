// The real program: from the fork to the end of its first frame (drawn and shown, in the window),
// seen as the script's `dump` before the second frame makes its file; and the peak resident
// memory (the child's ru_maxrss) of a short run to the main menu with the bundled configuration.
// Headless and in the window; the window cases need a display:
//   xvfb-run -a -s "-screen 0 1280x720x24" build/release/bench/app/first_frame_bench
#include <benchmark/benchmark.h>

#include "ProgramProcess.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

bool NeedsDisplay(benchmark::State& state, bool window) {
  if (!window || std::getenv("DISPLAY")) return false;
  state.SkipWithError("no display: run under xvfb-run");
  for (auto _ : state) {
  }
  return true;
}

std::vector<std::string> Flags(bool window, const fs::path& dir) {
  std::vector<std::string> a = {"--data-dir", (dir / "data").string(), "--seed", "1", "--log",
                                (dir / "log.txt").string(), "--script", (dir / "s.script").string()};
  if (!window) a.insert(a.begin(), "--headless");
  return a;
}

void BM_ProcessStartToFirstFrame(benchmark::State& state) {
  const bool window = state.range(0) != 0;
  if (NeedsDisplay(state, window)) return;
  const fs::path dir = bench::ScratchDir("first-frame-bench", window ? "frame-window" : "frame-headless");
  const fs::path marker = dir / "first.json";
  std::ofstream(dir / "s.script") << "frames 1\ndump " << marker.string() << "\nquit\n";
  double worst = 0;
  for (auto _ : state) {
    fs::remove_all(dir / "data");
    fs::remove(marker);
    const Clock::time_point began = Clock::now();
    pid_t pid = bench::StartSniper(Flags(window, dir));
    int status = 0;
    bool exited = false;
    while (!fs::exists(marker)) {
      if (::waitpid(pid, &status, WNOHANG) == pid) {
        exited = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
    if (!exited) ::waitpid(pid, &status, 0);
    if (!fs::exists(marker) || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the program did not reach its second frame");
      break;
    }
    state.SetIterationTime(seconds);
    worst = std::max(worst, seconds);
  }
  state.counters["worst_s"] = worst;
  state.counters["goal_s"] = window ? 0.3 : 0.15;
  fs::remove_all(dir);
}

void BM_PeakMemoryToTheMainMenu(benchmark::State& state) {
  const bool window = state.range(0) != 0;
  if (NeedsDisplay(state, window)) return;
  const fs::path dir = bench::ScratchDir("first-frame-bench", window ? "memory-window" : "memory-headless");
  // A later start (the welcome accepted), the menu's entry and two seconds on the main menu.
  std::ofstream(dir / "s.script") << "pref string IsGotWelcomeGift true\n"
                                     "until MenuHandler.Instance == true max 20\nwait 2\n"
                                     "expect MenuHandler.pages.menu == true\nquit\n";
  double peakMb = 0;
  for (auto _ : state) {
    fs::remove_all(dir / "data");
    const Clock::time_point began = Clock::now();
    pid_t pid = bench::StartSniper(Flags(window, dir));
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - began).count());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the program did not reach the main menu");
      break;
    }
    peakMb = std::max(peakMb, double(usage.ru_maxrss) / 1024.0);  // ru_maxrss is in KiB
  }
  state.counters["peak_MB"] = peakMb;
  state.counters["goal_MB"] = window ? 150 : 60;
  fs::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_ProcessStartToFirstFrame)
    ->ArgName("window")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakMemoryToTheMainMenu)->ArgName("window")->Arg(0)->Arg(1)->Iterations(2)->UseManualTime()->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
