// After a mission has been played, ResetStatics() puts every registered static of the game back
// to what a fresh process has: the fresh values come from the real program, started with a
// script whose first line dumps them before any frame runs.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "ProgramRunner.h"
#include "SceneFixture.h"
#include "app/ScriptDriver.h"
#include "input/InputCommands.h"
#include "render/RenderCommands.h"

namespace {

// The "statics" dump section of a sniper that has not run a frame yet.
nlohmann::json FreshStatics() {
  support::ProgramRunner sniper;
  const std::filesystem::path dump = sniper.folder() / "fresh.json";
  support::ProgramResult r = sniper.RunScript("dump " + dump.string() + "\n");
  nlohmann::json j = nlohmann::json::parse(std::ifstream(dump), nullptr, false);
  if (r.exitCode != 0 || j.is_discarded() || !j.contains("statics")) {
    ADD_FAILURE() << "no fresh dump from sniper (exit " << r.exitCode << "): " << r.output;
    return nlohmann::json::object();
  }
  return j["statics"];
}

class StaticsAfterMission : public SceneFixture, public ::testing::WithParamInterface<const char*> {
 protected:
  // Plays an end-to-end script in this process, with the program's script commands.
  void PlayScript(const std::string& file) {
    eng::RegisterInputCommands();
    eng::ui::RegisterUiCommands();
    eng::RegisterRenderCommands();
    hooks.registerCommands();
    std::ifstream in(file);
    ASSERT_TRUE(in) << file;
    eng::ScriptDriver driver(in, file);
    for (int frame = 0; driver.status() == eng::ScriptDriver::Status::Running && frame < 20000; ++frame) {
      driver.BeforeFrame(engine, kDt);
      if (driver.status() != eng::ScriptDriver::Status::Running) break;
      engine.Step(kDt);
    }
    ASSERT_EQ(driver.status(), eng::ScriptDriver::Status::Finished) << driver.message();
  }
};

TEST_P(StaticsAfterMission, ResetPutsEveryStaticBackToAFreshProcesssValue) {
  const nlohmann::json fresh = FreshStatics();
  ASSERT_FALSE(fresh.empty());
  PlayScript(std::string(SNIPER_SOURCE_DIR) + "/tests/e2e/" + GetParam());

  const nlohmann::json played = GameStatics::Describe();
  int changed = 0;
  for (auto& [name, value] : played.items())
    if (fresh.contains(name) && fresh[name] != value) ++changed;
  EXPECT_GT(changed, 5) << "the mission left the statics as they were: it cannot show the reset";
  EXPECT_NE(played["StaticVariables::mGameState"], fresh["StaticVariables::mGameState"]);

  ResetStatics();
  const nlohmann::json reset = GameStatics::Describe();
  for (auto& [name, value] : reset.items()) {
    if (!fresh.contains(name)) {
      ADD_FAILURE() << name << " is registered here but not in a fresh sniper";
      continue;
    }
    EXPECT_EQ(value, fresh[name]) << name << " after the mission (it was " << played[name] << ")";
  }
  for (auto& [name, value] : fresh.items())
    EXPECT_TRUE(reset.contains(name)) << name << " is registered in sniper but not here";
}

INSTANTIATE_TEST_SUITE_P(Scripts, StaticsAfterMission,
                         ::testing::Values("level_01_complete.script", "fail_civilian_killed.script"),
                         [](const auto& info) {
                           std::string n = info.param;
                           return n.substr(0, n.find('.'));
                         });

}  // namespace
