// Runs the real program the way a player or CI would, checking exit status and messages.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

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
  for (const char* args : {"--bogus", "--dt 0", "--dt nope", "--seed -x", "--size 12", "--size 100x100",
                           "--screenshot-after 1 shot.png", "--screenshot-after soon shot.png", "--fps 0", "--fps -5",
                           "--fps 1001", "--fps sixty", "--fps 2.5"}) {
    Result r = RunSniper(std::string(args) + " --headless --data-dir " + dir.string());
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_NE(r.output.find("see --help"), std::string::npos) << r.output;
    const std::string flag = std::string(args).substr(0, std::string(args).find(' '));
    EXPECT_NE(r.output.find(flag), std::string::npos) << r.output;
  }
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
