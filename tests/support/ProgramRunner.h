#pragma once
// Runs the real `sniper` program as a player or CI would: headless, in a data folder of its own,
// with a pinned seed and date, capturing what it writes and how it exits.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace support {

struct ProgramResult {
  int exitCode = -1;   // the exit status; -1 when the program did not exit by itself
  int signal = 0;      // the signal that ended it, if one did
  std::string output;  // standard output and standard error, in the order written
};

// The program the build made.
std::filesystem::path SniperPath();

// Runs `program` with exactly `args`; `input` is its standard input (empty: nothing to read).
ProgramResult RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                         const std::string& input = "");

// A program started in the background; stopped (SIGTERM, then waited for) when this goes.
class BackgroundProgram {
 public:
  BackgroundProgram(const std::filesystem::path& program, const std::vector<std::string>& args);
  ~BackgroundProgram();
  BackgroundProgram(const BackgroundProgram&) = delete;
  BackgroundProgram& operator=(const BackgroundProgram&) = delete;
  bool started() const { return pid_ > 0; }
  bool running() const;
  void Stop();

 private:
  pid_t pid_ = -1;
};

// A scratch folder under the temporary directory with the program's data folder inside it
// (`data/`, made by the program), removed with this object. Each runner has a new one.
class ProgramRunner {
 public:
  explicit ProgramRunner(std::filesystem::path program = SniperPath());
  ~ProgramRunner();
  ProgramRunner(const ProgramRunner&) = delete;
  ProgramRunner& operator=(const ProgramRunner&) = delete;

  const std::filesystem::path& folder() const { return folder_; }  // for the test's own files
  std::filesystem::path dataDir() const { return folder_ / "data"; }
  const std::filesystem::path& program() const { return program_; }
  int seed = 1;
  // The local calendar's start, so that dated state (the daily bonus) repeats; empty: the
  // machine's clock.
  std::string date = "2026-06-15T12:00:00";
  // --offline: the remote configuration is never fetched, so the start-up takes its full wait
  // for the menu on every machine alike. False: the machine's own network.
  bool offline = true;
  // --sign-in-dialog: the consent dialog of the social network and game services is declined at
  // once, so a script's presses are never caught by it; a script that plays the dialog says
  // `services dialog ask` (or the runner is given "ask"). Empty: the program's default (ask).
  std::string signInDialog = "decline";

  // --headless --data-dir DIR --seed N [--date DATE] [--offline] [--sign-in-dialog MODE], then `extra`.
  std::vector<std::string> Args(const std::vector<std::string>& extra = {}) const;
  ProgramResult Run(const std::vector<std::string>& extra = {}, const std::string& input = "") const;
  // Writes `text` to folder()/fileName (messages name the script by it) and runs it.
  ProgramResult RunScript(const std::string& text, const std::vector<std::string>& extra = {},
                          const std::string& fileName = "s.script") const;
  ProgramResult RunScriptFile(const std::filesystem::path& script, const std::vector<std::string>& extra = {}) const;
  // Removes the data folder, so that the next run starts afresh at the same path.
  void ClearData() const;

 private:
  std::filesystem::path program_;
  std::filesystem::path folder_;
};

}  // namespace support
