// The game's flag and script commands, through the real program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ProgramRunner.h"

namespace {

class Program : public ::testing::Test {
 protected:
  support::ProgramResult Run(const std::vector<std::string>& args, const std::string& script = "") {
    return script.empty() ? sniper.Run(args) : sniper.RunScript(script, args);
  }
  support::ProgramRunner sniper;
};

TEST_F(Program, LevelFlagOutsideTheCampaignFailsWithStatusTwo) {
  for (const char* bad : {"0", "21", "-3", "two", "4.5", "0x3", " 3", "+3", ""}) {
    support::ProgramResult r = Run({"--level", bad});
    EXPECT_EQ(r.exitCode, 2) << bad << ": " << r.output;
    EXPECT_THAT(r.output, ::testing::HasSubstr("--level")) << bad;
  }
}

TEST_F(Program, LevelFlagStartsThatMissionDirectly) {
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

TEST_F(Program, WithoutTheFlagStartUpPlaysTheStoredLevel) {
  support::ProgramResult r = Run({}, "pref int AS_CurrentSelectedLevel 7\nwait 1\nexpect scene.name == City02_Final\n"
                     "expect LevelData.object == Level_07\n");
  // The start-up scene reads the stored level when it hands over, after the script has set it.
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
  for (auto [script, message] : refused) {
    support::ProgramResult r = Run({}, script);
    EXPECT_EQ(r.exitCode, 1) << script << r.output;
    EXPECT_THAT(r.output, ::testing::HasSubstr(message)) << script;
  }
  support::ProgramResult r = Run({}, "level 5\nclick MissionCanvas/TaskPopup/Play\nfire\nwait 0.5\n"
                     "expect genericShooter.currentammo == 4\n");
  EXPECT_EQ(r.exitCode, 0) << r.output;
}

}  // namespace
