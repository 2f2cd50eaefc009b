// Leaving through the exit page's "Exit" or the in-game pop-up's Yes ends the program with status
// 0, and what the player had is there at the next start: the session the game counted itself and
// the coins.
#include <gtest/gtest.h>

#include <string>

#include "ProgramRunner.h"

namespace {

struct WayOut {
  const char* name;
  bool online;
  const char* steps;  // from the menu to the press that ends the program
};

const WayOut kWaysOut[] = {
    {"exit page", true,
     "until XMLLoadHandler.IsXmlDataLoaded == true max 2.5\n"
     "until scene.name == MenuScene max 6\n"
     "key Escape\nwait 0.2\nuntil webview.state == \"shown\" max 5\nwebview press zarvo://exit\n"},
    {"in-game pop-up", false, "key Escape\nwait 1\nclick ExitPopCanvas/ExitInNoNet/PopUp/Yes\n"},
};

class ExitKeepsProgress : public ::testing::TestWithParam<WayOut> {};

TEST_P(ExitKeepsProgress, EndsWithStatusZeroAndTheNextStartHasTheProgress) {
  support::ProgramRunner sniper;
  sniper.offline = !GetParam().online;
  const std::string first = std::string("pref string IsGotWelcomeGift true\nwait 0.1\n") +
                            "expect AdManager.SessionCount == 1\npref int iTotalCoins 4321\n" + GetParam().steps +
                            "wait 2\nexpect scene.name == \"never reached\"\n";
  support::ProgramResult r = sniper.RunScript(first);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("activity finished: the program ends"), std::string::npos) << r.output;

  r = sniper.RunScript("wait 0.1\nexpect AdManager.SessionCount == 2\nexpect prefs.iTotalCoins == 4321\n");
  EXPECT_EQ(r.exitCode, 0) << r.output;
}

INSTANTIATE_TEST_SUITE_P(WaysOut, ExitKeepsProgress, ::testing::ValuesIn(kWaysOut),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           for (char& c : n)
                             if (c == ' ' || c == '-') c = '_';
                           return n;
                         });

}  // namespace
