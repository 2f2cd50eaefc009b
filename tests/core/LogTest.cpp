// Folding of repeated log lines: what reaches the ring and the output, on a clock the test moves.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/Log.h"

using namespace eng;

namespace {

// Log keeps its settings and recent lines for the whole process, so whatever SetUp changes must be
// put back in TearDown or it would leak into later tests.
class LogRepeatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock captures this fixture, so TearDown has to remove it before the fixture is gone.
    Log::SetClock([this] { return now; });
    Log::SetRepeatWindow(5.0);
    Log::SetQuiet(true);
    Log::ClearRecent();
  }
  void TearDown() override {
    Log::SetClock(nullptr);
    Log::SetRepeatWindow(Log::kDefaultRepeatWindow);
    Log::SetQuiet(false);
  }
  // Turns the recent lines into "level: text" for comparison with the tables. The limit of 500 is
  // far above what a test here leaves in the ring.
  static std::vector<std::string> Ring() {
    std::vector<std::string> out;
    for (const LogLine& l : Log::Recent(500)) out.push_back(std::string(Log::LevelName(l.level)) + ": " + l.text);
    return out;
  }
  double now = 100.0;
};

// One step of a case: at time `at`, log `text` (empty: only let the summaries that are due out).
struct Step {
  double at;
  LogLevel level;
  std::string text;
};

// In the fourth case the "a" at 0 is written and opens a window up to 5, and the one at 1 is
// counted. The "a" at exactly 5 finds the window over, so the summary goes out first and the line
// is written afresh. The one at 6 is counted again, and the step at 20 lets the second summary
// out.
TEST_F(LogRepeatTest, RepeatsWithinTheWindowAreCountedAndSummarisedOnce) {
  const LogLevel E = LogLevel::Error, W = LogLevel::Warning, I = LogLevel::Info;
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> ring;
  };
  const Case cases[] = {
      {"a line once", {{0, E, "a"}, {9, I, ""}}, {"error: a"}},
      {"repeated every frame for a second",
       [] {
         std::vector<Step> s;
         // Sixty writes between 0 and 59/60 s: the first is written and the other 59 are counted.
         for (int i = 0; i < 60; ++i) s.push_back({i / 60.0, LogLevel::Error, "agent off the mesh"});
         // The window opened at time 0 and lasts 5 s, so at 5.5 the summary is due.
         s.push_back({5.5, LogLevel::Info, ""});
         return s;
       }(),
       {"error: agent off the mesh", "error: agent off the mesh (repeated 59 times)"}},
      {"summary comes before the next line once the window has passed",
       {{0, E, "a"}, {1, E, "a"}, {2, I, "b"}, {6, I, "c"}},
       {"error: a", "info: b", "error: a (repeated 1 time)", "info: c"}},
      {"after the summary the line is written again",
       {{0, W, "a"}, {1, W, "a"}, {5, W, "a"}, {6, W, "a"}, {20, I, ""}},
       {"warning: a", "warning: a (repeated 1 time)", "warning: a", "warning: a (repeated 1 time)"}},
      {"the same text at another level is another line",
       {{0, E, "x"}, {0, W, "x"}, {0, E, "x"}, {9, I, ""}},
       {"error: x", "warning: x", "error: x (repeated 1 time)"}},
      {"interleaved lines are followed apart",
       {{0, E, "a"}, {0.1, E, "b"}, {0.2, E, "a"}, {0.3, E, "b"}, {0.4, E, "b"}, {9, I, ""}},
       {"error: a", "error: b", "error: a (repeated 1 time)", "error: b (repeated 2 times)"}},
      {"lines that differ only in a number are not folded",
       {{0, E, "agent 1"}, {0, E, "agent 2"}, {9, I, ""}},
       {"error: agent 1", "error: agent 2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Flush before clearing: a count left over from the previous case is written now and then
    // wiped, instead of surfacing in this case's ring.
    Log::FlushRepeats();
    Log::ClearRecent();
    // Step times are relative to this, because the clock keeps running forward over the cases.
    const double start = now;
    Log::Capture cap;
    size_t logged = 0;
    for (const Step& s : c.steps) {
      now = start + s.at;
      if (s.text.empty()) {
        Log::WriteDueSummaries();
      } else {
        Log::Write(s.level, s.text);
        ++logged;
      }
    }
    EXPECT_EQ(Ring(), c.ring);
    // Folding does not touch captures, and summaries do not reach them. The one-second case logs
    // 60 lines, so the capture holds 60 while the ring holds 2.
    EXPECT_EQ(cap.lines().size(), logged) << "captures see every line as logged";
    // Moves far past the 5 s window, so that a text used again by the next case, such as "a",
    // starts afresh.
    now += 100;
  }
}

TEST_F(LogRepeatTest, PendingSummariesAreWrittenAtExitAndFoldingCanBeTurnedOff) {
  Log::Error("x");
  Log::Error("x");
  Log::Error("x");
  EXPECT_EQ(Ring(), (std::vector<std::string>{"error: x"}));
  // The clock has not moved since the first "x", so its window is still open and this writes
  // nothing. FlushRepeats below does not wait for the window.
  Log::WriteDueSummaries();
  EXPECT_EQ(Ring().size(), 1u) << "not due yet";
  Log::FlushRepeats();
  EXPECT_EQ(Ring(), (std::vector<std::string>{"error: x", "error: x (repeated 2 times)"}));

  Log::ClearRecent();
  // A window of 0 turns folding off: three equal lines at the same instant are all written.
  Log::SetRepeatWindow(0);
  for (int i = 0; i < 3; ++i) Log::Error("x");
  EXPECT_EQ(Ring(), (std::vector<std::string>{"error: x", "error: x", "error: x"}));
}

TEST_F(LogRepeatTest, TheLogFileGetsTheLineAndItsSummaryOnly) {
  const std::string path = ::testing::TempDir() + "log-repeat-test.txt";
  // Removes what an earlier run may have left, so that old lines cannot enter the count.
  std::remove(path.c_str());
  Log::SetQuiet(false);
  ASSERT_TRUE(Log::SetFile(path));
  for (int frame = 0; frame < 6000; ++frame) {
    now = 100.0 + frame / 60.0;
    Log::Error("\"GetRemainingDistance\" can only be called on an active agent that has been placed on a NavMesh.");
  }
  // The last window opens at frame 5700 and no later line closes it, so its summary has to be
  // flushed to reach 40 lines.
  Log::FlushRepeats();
  // Takes the log off the file before the test reads and deletes it.
  Log::UseStderr();
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  std::remove(path.c_str());
  // 100 seconds at 60 frames a second: one line and one summary per 5-second window.
  ASSERT_EQ(lines.size(), 40u);
  EXPECT_EQ(lines[0],
            "[error] \"GetRemainingDistance\" can only be called on an active agent that has been placed on a NavMesh.");
  EXPECT_EQ(lines[1],
            "[error] \"GetRemainingDistance\" can only be called on an active agent that has been placed on a NavMesh. "
            "(repeated 299 times)");
}

}  // namespace
