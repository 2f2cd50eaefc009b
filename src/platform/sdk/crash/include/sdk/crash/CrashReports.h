#pragma once
// Crash reports for the desktop. Once started, a fatal signal (SIGSEGV, SIGABRT, SIGFPE, SIGILL,
// SIGBUS) writes a report, the signal and a symbolised stack, to "crash-<seconds>-<pid>.txt" in the
// report directory, says where on standard error, and ends the process with the same signal (so
// its exit status still tells what happened). The next start lists the reports that are waiting;
// they stay until someone removes them.
//
// The handlers are process-wide (signals are); the directory they write to is the one of the
// last Start. A directory that cannot be made or written is logged and the game goes on without
// reports.
#include <string>
#include <vector>

namespace eng::sdk {

class CrashReports {
 public:
  // "<state directory>/crash_reports".
  static std::string DefaultFolder();
  // Makes the folder, logs each report waiting there, and installs the handlers. False (logged)
  // when the folder cannot be written; no handler is installed then.
  static bool Start(const std::string& folder);
  static bool started();
  static std::string folder();
  // The reports in `folder`, oldest first.
  static std::vector<std::string> Waiting(const std::string& folder);
  // Raises `signal` on purpose (for the tests of the reports).
  [[noreturn]] static void CrashOnPurpose(int signal);
};

// The script command `crash [segv|abort|fpe|ill|bus]` and the "crash" dump section.
void RegisterCrashCommands();

}  // namespace eng::sdk
