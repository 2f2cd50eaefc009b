// The game's flag and script commands, through the real program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/ProgramRunner.h"

namespace {

// Runs the real program with command-line flags and short scripts and judges it by exit status and
// output. Run starts it without a script when the script text is empty and through RunScript
// otherwise. Checks on game state sit inside the scripts as expect lines, so the C++ side mostly
// sees status 0 for a script that held, 1 for a script command that failed and 2 for a refused
// flag. Runs within one test share a runner, while each test gets a fresh one.
class Program : public ::testing::Test {
 protected:
  support::ProgramResult Run(const std::vector<std::string>& args, const std::string& script = "") {
    return script.empty() ? sniper.Run(args) : sniper.RunScript(script, args);
  }
  support::ProgramRunner sniper;
};

TEST_F(Program, LevelFlagOutsideTheCampaignFailsWithStatusTwo) {
  // 0 and 21 lie outside the campaign at either end. "4.5", " 3" and "+3" are texts a lenient
  // parser such as strtol would turn into a number, so the flag has to insist on plain digits and
  // not on whatever prefix converts.
  for (const char* bad : {"0", "21", "-3", "two", "4.5", "0x3", " 3", "+3", ""}) {
    support::ProgramResult r = Run({"--level", bad});
    EXPECT_EQ(r.exitCode, 2) << bad << ": " << r.output;
    EXPECT_THAT(r.output, ::testing::HasSubstr("--level")) << bad;
  }
}

TEST_F(Program, LevelFlagStartsThatMissionDirectly) {
  // The script has no level command, so the scene and level it finds after a second can only come
  // from the flag.
  support::ProgramResult r = Run({"--level", "12"},
                 "wait 1\n"
                 "expect scene.name == \"City01_Baking 1\"\n"
                 "expect StaticVariables.iCurrentLevel == 12\n"
                 "expect LevelData.object == Level_12\n"
                 "expect LevelData.isOnlyHeadSot == true\n"
                 "expect CityScene.rigToFiringPoint < 0.001\n"
                 "expect StaticVariables.mGameState == GamePlay\n");
  EXPECT_EQ(r.exitCode, 0) << r.output;
}

TEST_F(Program, WithoutTheFlagTheGameStartsOnTheMainMenu) {
  // The waits add up: at 0.1 + 10.8 = 10.9 s the start-up scene is still there, and at 11.25 s the
  // menu has replaced it, so the change must fall between the two. The preferences are set before
  // the first wait so that they are in place when the frames begin, and the stored level 7 comes
  // back as iCurrentLevel.
  support::ProgramResult r = Run({}, "pref int AS_CurrentSelectedLevel 7\npref string IsGotWelcomeGift true\n"
                                     "wait 0.1\nexpect scene.name == StartUp\n"
                                     "wait 10.8\nexpect scene.name == StartUp\n"
                                     "wait 0.35\nexpect scene.name == MenuScene\n"
                                     "wait 2.5\nexpect MenuHandler.pages.menu == true\n"
                                     "expect StaticVariables.mGameState == Menu\n"
                                     "expect CommonUIHandler.alphaVal == 0\n"
                                     "expect StaticVariables.iCurrentLevel == 7\n");
  EXPECT_EQ(r.exitCode, 0) << r.output;
}

TEST_F(Program, ConfigHostFlagTakesAnHttpOrHttpsHostAndRefusesTheRestWithStatusTwo) {
  // One kind of mistake each: no text, a wrong scheme twice, no scheme, no host, a port without a
  // host, a port above 65535, a space in the host and a query.
  for (const char* bad : {"", "ftp://host.example", "file:///tmp/remote", "host.example", "http://", "https://:80/x",
                          "http://host.example:99999", "http://host .example", "https://host.example/?q=1"}) {
    support::ProgramResult r = Run({"--config-host", bad});
    EXPECT_EQ(r.exitCode, 2) << bad << ": " << r.output;
    EXPECT_THAT(r.output, ::testing::HasSubstr("--config-host")) << bad;
  }
  // An upper-case scheme, a port and a path are all accepted and kept as typed. The trailing slash
  // of the host is not doubled when the file's path is joined on.
  support::ProgramResult r = Run({"--config-host", "HTTPS://config.example:8443/games/"},
                                 "wait 0.1\n"
                                 "expect AdManager.AllCommonUrl == \"HTTPS://config.example:8443/games/ads2018/allcomman.xml\"\n"
                                 "expect AdManager.MenuAdUrl == \"HTTPS://config.example:8443/games/ads2018/Action.xml\"\n");
  EXPECT_EQ(r.exitCode, 0) << r.output;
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
    support::ProgramResult r = Run({}, c.script);
    EXPECT_EQ(r.exitCode, 1) << c.script << r.output;
    EXPECT_THAT(r.output, ::testing::HasSubstr(c.message)) << c.script;
  }
}

TEST_F(Program, FirePressesTheHudButtonOnlyWhenItCanBePressed) {
  // The start-up scene has no HUD; in a mission the task pop-up covers it until Play.
  const std::pair<const char*, const char*> refused[] = {
      {"fire\n", "s.script:1: fire: "},
      {"level 5\nfire\n", "is covered by 'MissionCanvas/TaskPopup"},
  };
  // The messages are matched as fragments. The first pins only the line and the command, the
  // second stops after TaskPopup so that a control inside the pop-up may be the one named.
  for (auto [script, message] : refused) {
    support::ProgramResult r = Run({}, script);
    EXPECT_EQ(r.exitCode, 1) << script << r.output;
    EXPECT_THAT(r.output, ::testing::HasSubstr(message)) << script;
  }
  // The same level as in the refused case, so the click on Play is what makes the button
  // pressable.
  support::ProgramResult r = Run({}, "level 5\nclick MissionCanvas/TaskPopup/Play\nfire\nwait 0.5\n"
                     "expect genericShooter.currentammo == 4\n");
  EXPECT_EQ(r.exitCode, 0) << r.output;
}

TEST_F(Program, ALowRatedDeviceDrawsLessOfTheSameView) {
  // The same opening view of level 2, on a device rated low and on one rated high end.
  auto view = [&](int megabytes) {
    // Each memory size gets its own dump file, as both runs share the runner's folder.
    const std::filesystem::path out = sniper.folder() / ("render-" + std::to_string(megabytes) + ".json");
    sniper.ClearData();
    support::ProgramResult r = Run({"--graphics-memory", std::to_string(megabytes)},
                                   "level 2\nclick MissionCanvas/TaskPopup/Play\nwait 0.5\ndump " + out.string() + "\n");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // The lambda returns by value, so the section is copied out before the parsed document goes
    // away. An absent section comes back as null and is caught by the is_object check below.
    return nlohmann::json::parse(std::ifstream(out), nullptr, false)["render"];
  };
  nlohmann::json low = view(256), high = view(4096);
  ASSERT_TRUE(low.is_object() && high.is_object());
  EXPECT_EQ(low["quality"]["level"], 0);
  EXPECT_EQ(high["quality"]["level"], 3);
  EXPECT_GT(low["quality"]["drawDistance"].get<double>(), 0.0);
  EXPECT_EQ(high["quality"]["drawDistance"], 0.0);
  // The main camera's view of the world.
  auto mainView = [](const nlohmann::json& render) {
    // With no matching camera the result is an empty object, which the check for "renderers" turns
    // into a failure.
    for (const auto& c : render["cameras"])
      if (c["object"] == render["mainCamera"]) return c;
    return nlohmann::json::object();
  };
  const nlohmann::json lowView = mainView(low), highView = mainView(high);
  // These views are const, and operator[] on a const json needs the key to exist, so its presence
  // is checked before the count is read.
  ASSERT_TRUE(lowView.contains("renderers") && highView.contains("renderers"));
  EXPECT_LT(lowView["renderers"].get<int>(), highView["renderers"].get<int>());
  // At least a fifth fewer triangles.
  EXPECT_LT(lowView["triangles"].get<double>(), highView["triangles"].get<double>() * 0.8);
}

}  // namespace
