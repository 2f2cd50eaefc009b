#pragma once
// The benchmarks that time the real program start it as a child process: a scratch folder for
// its data and scripts, and the fork and exec of build/sniper.
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

// An empty folder of the system's temporary folder, named after the benchmark, the process and
// `what`.
inline std::filesystem::path ScratchDir(const std::string& bench, const std::string& what) {
  std::filesystem::path d =
      std::filesystem::temp_directory_path() / ("sniper-" + bench + "-" + std::to_string(::getpid()) + "-" + what);
  std::filesystem::remove_all(d);
  std::filesystem::create_directories(d);
  return d;
}

// The program the benchmarks start: SNIPER_PROGRAM when set (another build, for a before/after
// comparison in one run), else this build's.
inline std::string SniperProgram() {
  const char* other = std::getenv("SNIPER_PROGRAM");
  return other && *other ? std::string(other) : std::string(SNIPER_BINARY_DIR) + "/sniper";
}

// Starts the program with `args`; `quiet` sends its output to /dev/null. The child's process id.
inline pid_t StartSniper(std::vector<std::string> args, bool quiet = true) {
  pid_t pid = ::fork();
  if (pid == 0) {
    std::string exe = SniperProgram();
    std::vector<char*> argv{exe.data()};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (quiet) {
      int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
    }
    ::execv(exe.c_str(), argv.data());
    ::_exit(127);
  }
  return pid;
}

}  // namespace bench
