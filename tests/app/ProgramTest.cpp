// Runs the real program the way a player or CI would, checking exit status and messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <unistd.h>

#include "support/ProgramRunner.h"

namespace fs = std::filesystem;

namespace {

using support::ProgramResult;
using support::ProgramRunner;
using namespace std::string_literals;

// Gives each test a ProgramRunner of its own: gtest builds a new fixture object per test, so a
// test that sets sniper.offline or sniper.date changes nothing for the next one. The tests hold
// the program to one scheme of exit statuses: 2 for flags or scripts it can't use, 1 for a run
// that fails, 0 for success.
class Program : public ::testing::Test {
 protected:
  ProgramRunner sniper;
};

TEST_F(Program, BadFlagsExitWithStatusTwoNamingTheFlag) {
  const std::string adir = sniper.folder().string();
  struct Case {
    std::vector<std::string> flags;
    // A piece of the expected output, looked up with find, so an entry may stop before the range
    // or advice that follows it.
    std::string message;
  };
  // Several values are ones a lenient parser lets through: strtod skips leading blanks, reads nan
  // and stops quietly at trailing junk. 18446744073709551616 is 2^64, one more than an unsigned
  // 64-bit number holds. A well-formed --screenshot-after fails here because the loop adds
  // --headless; with a bad SECONDS, the number is what gets reported.
  const std::vector<Case> bad = {
      {{"--bogus"}, "--bogus"},
      {{"--dt", "0"}, "--dt: '0' is out of range (0.0001 to 1)"},
      {{"--dt", "nope"}, "--dt: 'nope' is not a number"},
      {{"--dt", "nan"}, "--dt: 'nan' is not a number"},
      {{"--dt", " 0.01"}, "--dt: ' 0.01' is not a number"},
      {{"--seed", "-x"}, "--seed: '-x' is not a whole number"},
      {{"--seed", "18446744073709551616"}, "--seed: '18446744073709551616' is out of range"},
      {{"--seed", "-1"}, "--seed: '-1' is out of range"},
      {{"--seed", ""}, "--seed: expected a number, got an empty word"},
      {{"--seed", "0x10"}, "--seed: '0x10' is not a whole number"},
      {{"--graphics-memory", "1e3"}, "--graphics-memory: '1e3' is not a whole number"},
      {{"--graphics-memory", ""}, "--graphics-memory: expected a number"},
      {{"--size", "12"}, "--size: expected WxH"},
      {{"--size", "100x100"}, "--size: expected WxH"},
      {{"--size", " 1280x720"}, "--size: expected WxH"},
      {{"--size", "+1280x+720"}, "--size: expected WxH"},
      {{"--script", adir}, "--script: '" + adir + "' is a directory, not a file"},
      {{"--script", ""}, "--script: expected a path, got an empty word"},
      {{"--log", adir}, "--log: '" + adir + "' is a directory, not a file"},
      {{"--log", ""}, "--log: expected a path"},
      {{"--screenshot-after", "1", "shot.png"}, "--screenshot-after: needs a window"},
      {{"--screenshot-after", "soon", "shot.png"}, "--screenshot-after: SECONDS: 'soon' is not a number"},
      {{"--screenshot-after", "nan", "shot.png"}, "--screenshot-after: SECONDS: 'nan' is not a number"},
      {{"--screenshot-after", "1junk", "shot.png"}, "--screenshot-after: SECONDS: '1junk' is not a number"},
      {{"--fps", "0"}, "--fps: '0' is out of range (1 to 1000)"},
      {{"--fps", "-5"}, "--fps: '-5' is out of range"},
      {{"--fps", "1001"}, "--fps: '1001' is out of range"},
      {{"--fps", "sixty"}, "--fps: 'sixty' is not a whole number"},
      {{"--fps", "2.5"}, "--fps: '2.5' is not a whole number"},
      {{"--date", "2026-12-24 17:00:00"}, "--date: '2026-12-24 17:00:00' is not a date and time"},
      {{"--date", "2026-02-30T00:00:00"}, "--date: '2026-02-30T00:00:00' is not a real date and time: day 30"},
      {{"--date", ""}, "--date: '' is not a date and time"},
  };
  for (const Case& c : bad) {
    std::vector<std::string> args = c.flags;
    // The list is put together by hand because Run passes flags of its own, such as --offline.
    // With --headless and the test's data directory added, a bad flag that got accepted would
    // still open no window.
    args.insert(args.end(), {"--headless", "--data-dir", sniper.dataDir().string()});
    ProgramResult r = support::RunProgram(sniper.program(), args);
    EXPECT_EQ(r.exitCode, 2) << c.flags[0] << ": " << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << c.flags[0] << ": " << r.output;
    EXPECT_NE(r.output.find("see --help"), std::string::npos) << r.output;
  }
  // An empty data directory would mean the player's own; it is refused before anything is opened.
  ProgramResult r = support::RunProgram(sniper.program(), {"--headless", "--data-dir", "", "--script", "-"}, "quit\n");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.output.find("--data-dir: expected a path, got an empty word"), std::string::npos) << r.output;
}

TEST_F(Program, ABadNumberInAScriptFailsItsLineWithStatusTwo) {
  // The s suffix matters for the last entry: a plain literal would end at its NUL and become "wait
  // 1", which is a good line. 1e39 is past the largest float, and 1e-310 is below the smallest
  // normal double.
  for (const std::string& line : {"pref float K 1e39"s, "wait 1e-310"s, "wait 1e20"s, "wait 1\0junk"s}) {
    ProgramResult r = sniper.Run({"--script", "-"}, line + "\nquit\n");
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find("sniper: stdin:1: "), std::string::npos) << r.output;
  }
}

TEST_F(Program, AnEndlessScriptWithoutLinesIsRefused) {
  // /dev/zero never gives a newline or an end of file, so a reader without a length limit would
  // collect bytes forever and this test would hang.
  ProgramResult r = sniper.Run({"--script", "/dev/zero"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.output.find("sniper: /dev/zero:1: line is longer than 65536 bytes"), std::string::npos) << r.output;
}

TEST_F(Program, StoreRowsThatAreNotUtf8StillDumpAsJson) {
  // Another writer (or a damaged page) left text that is not UTF-8 in a key and a value.
  ProgramResult first = sniper.Run({"--script", "-"}, "pref int AS_TotalCoins 5\nquit\n");
  // The rest depends on this run, which leaves behind the store file and the prefs table that the
  // INSERT below needs.
  ASSERT_EQ(first.exitCode, 0) << first.output;
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((sniper.dataDir() / "prefs.sqlite3").c_str(), &db), SQLITE_OK);
  // CAST of a blob to TEXT keeps its bytes without checking them, which is how text that is not
  // UTF-8 gets into a TEXT column.
  ASSERT_EQ(sqlite3_exec(db,
                         "INSERT INTO prefs VALUES (CAST(X'6B6579FF' AS TEXT), 'string', CAST(X'76C0AF' AS TEXT))",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  // The connection is closed before the program runs again, so the test holds nothing open on the
  // store that the program is about to use.
  sqlite3_close(db);
  fs::path out = sniper.folder() / "dump.json";
  ProgramResult r = sniper.Run({"--script", "-"}, "dump " + out.string() + "\nexpect prefs.AS_TotalCoins == 5\nquit\n");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("dump: prefs.key\\xFF is not valid UTF-8"), std::string::npos) << r.output;
  std::ifstream in(out);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // With exceptions turned off, a parse error comes back as a discarded value, so the ASSERT below
  // can show the start of the text.
  nlohmann::json d = nlohmann::json::parse(text, nullptr, false);
  ASSERT_FALSE(d.is_discarded()) << text.substr(0, 300);
  // The doubled backslash stands for one real backslash: the dump holds the four characters \xFF
  // where the row had a single byte.
  EXPECT_EQ(d["prefs"]["key\\xFF"], "v\\xC0\\xAF");
  EXPECT_EQ(d["prefs"]["AS_TotalCoins"], 5);
}

TEST_F(Program, ScriptRunsAndProgressSurvivesARestart) {
  // This script has no quit: running out of lines also ends the program with status 0. The second
  // run is a new process, so the value it sees must have come from the store.
  ProgramResult a = sniper.Run({"--script", "-"}, "pref int AS_TotalCoins 120\nwait 0.1\n");
  ASSERT_EQ(a.exitCode, 0) << a.output;
  ProgramResult b = sniper.Run({"--script", "-"}, "expect prefs.AS_TotalCoins == 120\nquit\n");
  EXPECT_EQ(b.exitCode, 0) << b.output;
}

TEST_F(Program, OfflineKeepsDownloadsOffTheNetworkAndHeadlessLinksAreOnlyRecorded) {
  // The fetch fails with the offline message, so nothing needs to listen on that port. Its error
  // is read only after web.running drops to 0. Both links are listed in the order they were
  // opened, the javascript one as refused.
  const std::string script =
      "fetch text http://127.0.0.1:9/allcomman.xml\nlink https://example.com/terms\nlink javascript:x\n"
      "until web.running == 0 max 10\nexpect web.requests.0.error == \"offline: the network is turned off "
      "(--offline)\"\nexpect web.links.0.outcome == recorded\nexpect web.links.1.outcome == refused\n"
      "expect web.offline == true\nquit\n";
  ProgramResult offline = sniper.Run({"--script", "-"}, script);  // the runner passes --offline
  EXPECT_EQ(offline.exitCode, 0) << offline.output;
  sniper.offline = false;
  // Only the setting is checked when online; a fetch here would make the test depend on a network.
  ProgramResult online = sniper.Run({"--script", "-"}, "expect web.offline == false\nquit\n");
  EXPECT_EQ(online.exitCode, 0) << online.output;
}

TEST_F(Program, TheDateFlagStartsTheCalendarWhichAdvancesWithTheFrames) {
  sniper.date = "2026-12-24T23:59:59";
  // The first expect runs before any frame, so the clock still shows the flag's value. One second
  // of frames then crosses midnight into the 25th, and date +1d moves on to the 26th.
  ProgramResult r = sniper.Run({"--script", "-"},
                               "expect calendar.now == \"2026-12-24T23:59:59\"\nwait 1\n"
                               "expect calendar.now == \"2026-12-25T00:00:00\"\ndate +1d\n"
                               "expect calendar.today == \"2026-12-26T00:00:00\"\nquit\n");
  EXPECT_EQ(r.exitCode, 0) << r.output;
}

TEST_F(Program, ScriptErrorsNameTheLine) {
  ProgramResult bad = sniper.Run({"--script", "-"}, "wait 1\nteleport\n");
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.output.find("stdin:2: unknown command 'teleport'"), std::string::npos) << bad.output;
  ProgramResult failed = sniper.Run({"--script", "-"}, "expect scene.name == Nowhere\n");
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_NE(failed.output.find("stdin:1: expect scene.name == Nowhere failed"), std::string::npos) << failed.output;
  ProgramResult missing = sniper.RunScriptFile(sniper.folder() / "absent.txt");
  EXPECT_EQ(missing.exitCode, 2);
}

TEST_F(Program, UnusableDataDirectoryFailsWithOneLine) {
  // A regular file can't have a subdirectory, so creating file.txt/sub fails even for a user whom
  // permissions would not stop.
  fs::path file = sniper.folder() / "file.txt";
  std::ofstream(file) << "x";
  ProgramResult r =
      support::RunProgram(sniper.program(), {"--headless", "--data-dir", (file / "sub").string(), "--script", "-"}, "quit\n");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
  // rfind with position 0 can match only at the very start, which makes it a prefix test.
  EXPECT_EQ(r.output.rfind("sniper: ", 0), 0u) << r.output;
}

TEST_F(Program, SecondInstanceOnTheSameDataIsRefused) {
  // The first instance signals that it holds the store by writing a dump, then idles.
  fs::path script = sniper.folder() / "hold.txt";
  fs::path ready = sniper.folder() / "ready.json";
  // The order of the two lines matters: the dump appears once the program is up and running its
  // script, and the long wait then keeps it there while the second instance tries.
  std::ofstream(script) << "dump " << ready.string() << "\nwait 100000\n";
  support::BackgroundProgram first(sniper.program(), sniper.Args({"--script", script.string()}));
  ASSERT_TRUE(first.started());
  // Polls every 10 ms, for about 10 s at most, and gives up early if the first instance has
  // exited.
  for (int i = 0; i < 1000 && !fs::exists(ready) && first.running(); ++i) ::usleep(10000);
  ASSERT_TRUE(fs::exists(ready));
  // Must come before Stop, since the refusal depends on the first instance still being alive.
  ProgramResult r = sniper.Run({"--script", "-"}, "quit\n");
  first.Stop();
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find("another instance"), std::string::npos) << r.output;
}

}  // namespace
