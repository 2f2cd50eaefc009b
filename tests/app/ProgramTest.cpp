// Runs the real program the way a player or CI would, checking exit status and messages.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

using namespace std::string_literals;

struct Result {
  int status;
  std::string output;
};

Result RunSniper(const std::string& args, const std::string& input = "") {
  std::string cmd = std::string(SNIPER_BINARY_DIR) + "/sniper " + args + " 2>&1";
  if (!input.empty()) {
    fs::path f = fs::temp_directory_path() / ("sniper-input-" + std::to_string(::getpid()));
    std::ofstream(f) << input;
    cmd += " < " + f.string();
  }
  Result r{0, ""};
  FILE* p = ::popen(cmd.c_str(), "r");
  std::array<char, 4096> buf;
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
  int st = ::pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

class Program : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("sniper-prog-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string Base() { return "--headless --data-dir " + dir.string(); }
};

TEST_F(Program, BadFlagsExitWithStatusTwoNamingTheFlag) {
  fs::create_directories(dir / "adir");
  const std::string adir = (dir / "adir").string();
  struct Case {
    std::string args;
    std::string message;
  };
  for (const Case& c : {
           Case{"--bogus", "--bogus"},
           Case{"--dt 0", "--dt: '0' is out of range (0.0001 to 1)"},
           Case{"--dt nope", "--dt: 'nope' is not a number"},
           Case{"--dt nan", "--dt: 'nan' is not a number"},
           Case{"--dt ' 0.01'", "--dt: ' 0.01' is not a number"},
           Case{"--seed -x", "--seed: '-x' is not a whole number"},
           Case{"--seed 18446744073709551616", "--seed: '18446744073709551616' is out of range"},
           Case{"--seed -1", "--seed: '-1' is out of range"},
           Case{"--seed ''", "--seed: expected a number, got an empty word"},
           Case{"--seed 0x10", "--seed: '0x10' is not a whole number"},
           Case{"--graphics-memory 1e3", "--graphics-memory: '1e3' is not a whole number"},
           Case{"--graphics-memory ''", "--graphics-memory: expected a number"},
           Case{"--size 12", "--size: expected WxH"},
           Case{"--size 100x100", "--size: expected WxH"},
           Case{"--size ' 1280x720'", "--size: expected WxH"},
           Case{"--size +1280x+720", "--size: expected WxH"},
           Case{"--script " + adir, "--script: '" + adir + "' is a directory, not a file"},
           Case{"--script ''", "--script: expected a path, got an empty word"},
           Case{"--log " + adir, "--log: '" + adir + "' is a directory, not a file"},
           Case{"--log ''", "--log: expected a path"},
           Case{"--screenshot-after 1 shot.png", "--screenshot-after: needs a window"},
           Case{"--screenshot-after soon shot.png", "--screenshot-after: SECONDS: 'soon' is not a number"},
           Case{"--screenshot-after nan shot.png", "--screenshot-after: SECONDS: 'nan' is not a number"},
           Case{"--screenshot-after 1junk shot.png", "--screenshot-after: SECONDS: '1junk' is not a number"},
       }) {
    Result r = RunSniper(c.args + " --headless --data-dir " + dir.string());
    EXPECT_EQ(r.status, 2) << c.args << ": " << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << ": " << r.output;
    EXPECT_NE(r.output.find("see --help"), std::string::npos) << r.output;
  }
  // An empty data directory would mean the player's own; it is refused before anything is opened.
  Result r = RunSniper("--headless --data-dir '' --script -", "quit\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("--data-dir: expected a path, got an empty word"), std::string::npos) << r.output;
}

TEST_F(Program, ABadNumberInAScriptFailsItsLineWithStatusTwo) {
  for (const std::string& line : {"pref float K 1e39"s, "wait 1e-310"s, "wait 1e20"s, "wait 1\0junk"s}) {
    Result r = RunSniper(Base() + " --script -", line + "\nquit\n");
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("sniper: stdin:1: "), std::string::npos) << r.output;
  }
}

TEST_F(Program, AnEndlessScriptWithoutLinesIsRefused) {
  Result r = RunSniper(Base() + " --script /dev/zero");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("sniper: /dev/zero:1: line is longer than 65536 bytes"), std::string::npos) << r.output;
}

TEST_F(Program, StoreRowsThatAreNotUtf8StillDumpAsJson) {
  // Another writer (or a damaged page) left text that is not UTF-8 in a key and a value.
  Result first = RunSniper(Base() + " --script -", "pref int AS_TotalCoins 5\nquit\n");
  ASSERT_EQ(first.status, 0) << first.output;
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir / "prefs.sqlite3").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "INSERT INTO prefs VALUES (CAST(X'6B6579FF' AS TEXT), 'string', CAST(X'76C0AF' AS TEXT))",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  fs::path out = dir / "dump.json";
  Result r = RunSniper(Base() + " --script -", "dump " + out.string() + "\nexpect prefs.AS_TotalCoins == 5\nquit\n");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("dump: prefs.key\\xFF is not valid UTF-8"), std::string::npos) << r.output;
  std::ifstream in(out);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  nlohmann::json d = nlohmann::json::parse(text, nullptr, false);
  ASSERT_FALSE(d.is_discarded()) << text.substr(0, 300);
  EXPECT_EQ(d["prefs"]["key\\xFF"], "v\\xC0\\xAF");
  EXPECT_EQ(d["prefs"]["AS_TotalCoins"], 5);
}

TEST_F(Program, ScriptRunsAndProgressSurvivesARestart) {
  Result a = RunSniper(Base() + " --script -", "pref int AS_TotalCoins 120\nwait 0.1\n");
  ASSERT_EQ(a.status, 0) << a.output;
  Result b = RunSniper(Base() + " --script -", "expect prefs.AS_TotalCoins == 120\nquit\n");
  EXPECT_EQ(b.status, 0) << b.output;
}

TEST_F(Program, ScriptErrorsNameTheLine) {
  Result bad = RunSniper(Base() + " --script -", "wait 1\nteleport\n");
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.output.find("stdin:2: unknown command 'teleport'"), std::string::npos) << bad.output;
  Result failed = RunSniper(Base() + " --script -", "expect scene.name == Nowhere\n");
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.output.find("stdin:1: expect scene.name == Nowhere failed"), std::string::npos) << failed.output;
  Result missing = RunSniper(Base() + " --script " + (dir / "absent.txt").string());
  EXPECT_EQ(missing.status, 2);
}

TEST_F(Program, UnusableDataDirectoryFailsWithOneLine) {
  fs::path file = dir / "file.txt";
  std::ofstream(file) << "x";
  Result r = RunSniper("--headless --data-dir " + (file / "sub").string() + " --script -", "quit\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
  EXPECT_EQ(r.output.rfind("sniper: ", 0), 0u) << r.output;
}

TEST_F(Program, SecondInstanceOnTheSameDataIsRefused) {
  // The first instance signals that it holds the store by writing a dump, then idles.
  fs::path script = dir / "hold.txt";
  fs::path ready = dir / "ready.json";
  std::ofstream(script) << "dump " << ready.string() << "\nwait 100000\n";
  FILE* p = ::popen((std::string(SNIPER_BINARY_DIR) + "/sniper " + Base() + " --script " + script.string() +
                     " > /dev/null 2>&1 & echo $!")
                        .c_str(),
                    "r");
  char pidText[32] = {0};
  ASSERT_NE(std::fgets(pidText, sizeof pidText, p), nullptr);
  ::pclose(p);
  int pid = std::atoi(pidText);
  for (int i = 0; i < 1000 && !fs::exists(ready); ++i) ::usleep(10000);
  ASSERT_TRUE(fs::exists(ready));
  Result r = RunSniper(Base() + " --script -", "quit\n");
  ::kill(pid, SIGTERM);
  // Not our child (the shell started it): wait until it is gone so its files are closed.
  for (int i = 0; i < 1000 && ::kill(pid, 0) == 0; ++i) ::usleep(10000);
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("another instance"), std::string::npos) << r.output;
}

}  // namespace
