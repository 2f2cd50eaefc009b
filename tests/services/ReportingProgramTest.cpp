// The real program: a crash on purpose leaves a report that the next start names, a folder for
// the reports that cannot be written leaves the game running, and --notifications lists the
// reminders the first launch scheduled.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/ProgramRunner.h"

namespace fs = std::filesystem;

namespace {

// A missing or unreadable folder gives an empty list, because the error code stops the loop
// instead of an exception leaving it. Names count only when they begin with the prefix, and the
// order is whatever the directory yields.
std::vector<fs::path> Reports(const fs::path& folder) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename().string().rfind("crash-", 0) == 0) out.push_back(it->path());
  return out;
}

// A file that cannot be opened reads as an empty string, so the caller's searches fail and print
// it.
std::string Read(const fs::path& p) {
  std::ifstream f(p);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// Until the crash reports have started (the second frame), then crash.
const char* kCrashScript = "frames 6\nexpect crash.started == true\ncrash %s\n";

TEST(ReportingProgram, AFatalSignalWritesASymbolisedReportThatTheNextStartNames) {
  struct Case {
    const char* word;
    int signal;
  };
  for (const Case& c : {Case{"segv", SIGSEGV}, Case{"abort", SIGABRT}, Case{"fpe", SIGFPE}, Case{"ill", SIGILL},
                        Case{"bus", SIGBUS}}) {
    SCOPED_TRACE(c.word);
    // A new runner for each signal keeps the reports apart, so exactly one is expected below.
    support::ProgramRunner sniper;
    char script[128];
    std::snprintf(script, sizeof script, kCrashScript, c.word);
    support::ProgramResult r = sniper.RunScript(script);
    // The process must still die of the original signal: writing the report may not turn the crash
    // into a normal exit.
    EXPECT_EQ(r.signal, c.signal) << r.output;
    const auto reports = Reports(sniper.dataDir() / "crash_reports");
    // Asserted, since reports[0] is used from here on.
    ASSERT_EQ(reports.size(), 1u) << r.output;
    EXPECT_NE(r.output.find("crash report written to " + reports[0].string()), std::string::npos) << r.output;
    const std::string report = Read(reports[0]);
    EXPECT_NE(report.find("signal: " + std::to_string(c.signal)), std::string::npos) << report;
    // Symbolised: the frames name the functions that led to the signal.
    EXPECT_NE(report.find("CrashOnPurpose"), std::string::npos) << report;

    // The same runner starts the program again over the same data folder, and the script itself
    // compares the path of the waiting report.
    support::ProgramResult next = sniper.RunScript("frames 6\nexpect crash.waiting.0 == \"" + reports[0].string() + "\"\n");
    EXPECT_EQ(next.exitCode, 0) << next.output;
    EXPECT_NE(next.output.find("crash reports: a report is waiting: " + reports[0].string()), std::string::npos)
        << next.output;
  }
}

TEST(ReportingProgram, AReportFolderThatCannotBeWrittenIsLoggedAndTheGameGoesOn) {
  support::ProgramRunner sniper;
  // The program has not run yet, so its data folder has to be made by hand.
  fs::create_directories(sniper.dataDir());
  // A plain file under the folder's name blocks it even for a user whom permissions would not
  // stop. The temporary stream closes at the end of the statement, before the program starts.
  std::ofstream(sniper.dataDir() / "crash_reports") << "a file where the folder belongs";
  // The frames after the check show that the game keeps running without crash reports.
  support::ProgramResult r = sniper.RunScript("frames 6\nexpect crash.started == false\nframes 30\n");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("crash reports: cannot write " + (sniper.dataDir() / "crash_reports").string()),
            std::string::npos)
      << r.output;
}

TEST(ReportingProgram, NotificationsListsTheFirstLaunchsRemindersAndExits) {
  support::ProgramRunner sniper;
  // Listing before any launch must find nothing, which also shows that the option itself schedules
  // nothing.
  support::ProgramResult none = sniper.Run({"--notifications"});
  EXPECT_EQ(none.exitCode, 0);
  EXPECT_NE(none.output.find("none scheduled\n"), std::string::npos) << none.output;

  // A short ordinary run counts as the first launch and schedules the series.
  ASSERT_EQ(sniper.RunScript("frames 3\n").exitCode, 0);
  support::ProgramResult list = sniper.Run({"--notifications"});
  EXPECT_EQ(list.exitCode, 0) << list.output;
  std::istringstream lines(list.output);
  std::vector<std::string> rows;
  for (std::string l; std::getline(lines, l);)
    if (l.find("  Sniper: ") != std::string::npos) rows.push_back(l);
  // The rows are indexed below, so a wrong count has to stop the test here.
  ASSERT_EQ(rows.size(), 9u) << list.output;
  // Three hours after the pinned start date, first.
  EXPECT_NE(rows[0].find("2026-06-15T15:00:00  Sniper: "), std::string::npos) << rows[0];
  // The last reminder falls 720 hours, or 30 days, after the start at noon, hence the same time of
  // day.
  EXPECT_NE(rows[8].find("2026-07-15T12:00:00  Sniper: "), std::string::npos) << rows[8];
}

}  // namespace
