// Runs the real program the way a player or CI would, checking exit status and messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "support/ProgramRunner.h"

namespace fs = std::filesystem;

namespace {

using support::ProgramResult;
using support::ProgramRunner;

class Program : public ::testing::Test {
 protected:
  ProgramRunner sniper;
};

TEST_F(Program, BadFlagsExitWithStatusTwoNamingTheFlag) {
  const std::vector<std::vector<std::string>> bad = {
      {"--bogus"}, {"--dt", "0"}, {"--dt", "nope"}, {"--seed", "-x"}, {"--size", "12"}, {"--size", "100x100"},
      {"--screenshot-after", "1", "shot.png"}, {"--screenshot-after", "soon", "shot.png"}};
  for (const auto& flags : bad) {
    std::vector<std::string> args = flags;
    args.insert(args.end(), {"--headless", "--data-dir", sniper.dataDir().string()});
    ProgramResult r = support::RunProgram(sniper.program(), args);
    EXPECT_EQ(r.exitCode, 2) << flags[0];
    EXPECT_NE(r.output.find("see --help"), std::string::npos) << r.output;
  }
}

TEST_F(Program, ScriptRunsAndProgressSurvivesARestart) {
  ProgramResult a = sniper.Run({"--script", "-"}, "pref int AS_TotalCoins 120\nwait 0.1\n");
  ASSERT_EQ(a.exitCode, 0) << a.output;
  ProgramResult b = sniper.Run({"--script", "-"}, "expect prefs.AS_TotalCoins == 120\nquit\n");
  EXPECT_EQ(b.exitCode, 0) << b.output;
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
  fs::path file = sniper.folder() / "file.txt";
  std::ofstream(file) << "x";
  ProgramResult r =
      support::RunProgram(sniper.program(), {"--headless", "--data-dir", (file / "sub").string(), "--script", "-"}, "quit\n");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
  EXPECT_EQ(r.output.rfind("sniper: ", 0), 0u) << r.output;
}

TEST_F(Program, SecondInstanceOnTheSameDataIsRefused) {
  // The first instance signals that it holds the store by writing a dump, then idles.
  fs::path script = sniper.folder() / "hold.txt";
  fs::path ready = sniper.folder() / "ready.json";
  std::ofstream(script) << "dump " << ready.string() << "\nwait 100000\n";
  support::BackgroundProgram first(sniper.program(), sniper.Args({"--script", script.string()}));
  ASSERT_TRUE(first.started());
  for (int i = 0; i < 1000 && !fs::exists(ready) && first.running(); ++i) ::usleep(10000);
  ASSERT_TRUE(fs::exists(ready));
  ProgramResult r = sniper.Run({"--script", "-"}, "quit\n");
  first.Stop();
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find("another instance"), std::string::npos) << r.output;
}

}  // namespace
