// The real program, headless, from process start to the main menu's first frame, with the bundled
// configuration (file URLs on the default host), less the splash movie's 3 s. The script's
// `until` holds the wall clock, so the movie and the downloads take their real time. The label
// says which way the menu was opened: by the first menu-ad picture (the configuration was read)
// or after the full 8 s wait (no network route on this machine).
#include <benchmark/benchmark.h>

#include "ProgramProcess.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kMovieSeconds = 3.0;  // data/SplashVideo.mp4

int Run(const std::vector<std::string>& args) {
  pid_t pid = bench::StartSniper(args, false);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_ProcessStartToMainMenuLessTheMovie(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("sniper-startup-bench-" + std::to_string(::getpid()));
  std::string how;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "s.script") << "pref string IsGotWelcomeGift true\n"
                                       "until MenuHandler.Instance == true max 20\nquit\n";
    const std::vector<std::string> args = {"--headless", "--data-dir", (dir / "data").string(), "--seed", "1",
                                           "--log", (dir / "log.txt").string(), "--script", (dir / "s.script").string()};
    state.ResumeTiming();
    const Clock::time_point began = Clock::now();
    const int code = Run(args);
    const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
    if (code != 0) {
      state.SkipWithError("the program failed");
      break;
    }
    state.SetIterationTime(seconds - kMovieSeconds);
    std::ifstream log(dir / "log.txt");
    std::stringstream text;
    text << log.rdbuf();
    how = text.str().find("MenuAdDownloaded Index=0") != std::string::npos ? "by the first menu-ad picture"
                                                                              : "after the 8 s wait (no network)";
  }
  state.SetLabel(how);
  fs::remove_all(dir);
}
BENCHMARK(BM_ProcessStartToMainMenuLessTheMovie)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
