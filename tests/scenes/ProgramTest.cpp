// The game's flag and script commands, through the real program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Result {
  int status;
  std::string output;
};

class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("sniper-scenes-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  Result Run(const std::string& args, const std::string& script = "") {
    std::string cmd = std::string(SNIPER_BINARY_DIR) + "/sniper --headless --data-dir " + (dir / "data").string() + " " + args;
    if (!script.empty()) {
      std::ofstream(dir / "s.script") << script;
      cmd += " --script " + (dir / "s.script").string();
    }
    cmd += " 2>&1";
    Result r{0, ""};
    FILE* p = ::popen(cmd.c_str(), "r");
    std::array<char, 4096> buf;
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
    int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
  }
  fs::path dir;
};

TEST_F(Program, LevelFlagOutsideTheCampaignFailsWithStatusTwo) {
  for (const char* bad : {"0", "21", "-3", "two", "4.5"}) {
    Result r = Run(std::string("--level ") + bad);
    EXPECT_EQ(r.status, 2) << bad << ": " << r.output;
    EXPECT_THAT(r.output, ::testing::HasSubstr("--level")) << bad;
  }
}

TEST_F(Program, LevelFlagStartsThatMissionDirectly) {
  Result r = Run("--level 12",
                 "wait 1\n"
                 "expect scene.name == \"City01_Baking 1\"\n"
                 "expect StaticVariables.iCurrentLevel == 12\n"
                 "expect LevelData.object == Level_12\n"
                 "expect LevelData.isOnlyHeadSot == true\n"
                 "expect CityScene.rigToFiringPoint < 0.001\n"
                 "expect StaticVariables.mGameState == GamePlay\n");
  EXPECT_EQ(r.status, 0) << r.output;
}

TEST_F(Program, WithoutTheFlagStartUpPlaysTheStoredLevel) {
  Result r = Run("", "pref int AS_CurrentSelectedLevel 7\nwait 1\nexpect scene.name == City02_Final\n"
                     "expect LevelData.object == Level_07\n");
  // The start-up scene reads the stored level when it hands over, after the script has set it.
  EXPECT_EQ(r.status, 0) << r.output;
}

TEST_F(Program, ScriptCommandsFailWithTheLineAndTheReason) {
  struct Case {
    const char* script;
    const char* message;
  };
  const Case cases[] = {
      {"level 21\n", "s.script:1: level: there is no level 21"},
      {"level\n", "s.script:1: level: expected N"},
      {"level 2\naim Nobody head\n", "s.script:2: aim: no active object named 'Nobody'"},
      {"level 2\naim Dealer chest\n", "s.script:2: aim: expected NAME [head|body]"},
      {"fire now\n", "s.script:1: fire: takes no arguments"},
  };
  for (auto& c : cases) {
    Result r = Run("", c.script);
    EXPECT_EQ(r.status, 1) << c.script << r.output;
    EXPECT_THAT(r.output, ::testing::HasSubstr(c.message)) << c.script;
  }
}

TEST_F(Program, FirePressesTheHudButtonOnlyWhenItCanBePressed) {
  // The start-up scene has no HUD; in a mission the task pop-up covers it until Play.
  const std::pair<const char*, const char*> refused[] = {
      {"fire\n", "s.script:1: fire: "},
      {"level 5\nfire\n", "is covered by 'MissionCanvas/TaskPopup"},
  };
  for (auto [script, message] : refused) {
    Result r = Run("", script);
    EXPECT_EQ(r.status, 1) << script << r.output;
    EXPECT_THAT(r.output, ::testing::HasSubstr(message)) << script;
  }
  Result r = Run("", "level 5\nclick MissionCanvas/TaskPopup/Play\nfire\nwait 0.5\n"
                     "expect genericShooter.currentammo == 4\n");
  EXPECT_EQ(r.status, 0) << r.output;
}

TEST_F(Program, ALowRatedDeviceDrawsLessOfTheSameView) {
  // The same opening view of level 2, on a device rated low and on one rated high end.
  auto view = [&](int megabytes) {
    const fs::path out = dir / ("render-" + std::to_string(megabytes) + ".json");
    Result r = Run("--graphics-memory " + std::to_string(megabytes),
                   "level 2\nclick MissionCanvas/TaskPopup/Play\nwait 0.5\ndump " + out.string() + "\n");
    EXPECT_EQ(r.status, 0) << r.output;
    return nlohmann::json::parse(std::ifstream(out), nullptr, false)["render"];
  };
  nlohmann::json low = view(256), high = view(4096);
  ASSERT_TRUE(low.is_object() && high.is_object());
  EXPECT_EQ(low["quality"]["level"], 0);
  EXPECT_EQ(high["quality"]["level"], 3);
  EXPECT_GT(low["quality"]["drawDistance"].get<double>(), 0.0);
  EXPECT_EQ(high["quality"]["drawDistance"], 0.0);
  const auto& lowView = low["cameras"][0];
  const auto& highView = high["cameras"][0];
  ASSERT_EQ(lowView["object"], "LookCamera");
  EXPECT_LT(lowView["renderers"].get<int>(), highView["renderers"].get<int>());
  // At least a fifth fewer triangles.
  EXPECT_LT(lowView["triangles"].get<double>(), highView["triangles"].get<double>() * 0.8);
}

}  // namespace
