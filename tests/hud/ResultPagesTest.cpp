// The two result pages: what they pay, how their count-up runs, and what their buttons do.
#include <string>
#include <vector>

#include "HudFixture.h"

namespace hud_test {
namespace {

class ResultPagesTest : public HudFixture {};

// The amount is checked twice: on the coin balance as soon as the page opens, and in the page's
// texts once the count-up has run.
TEST_F(ResultPagesTest, CompleteRewardByLevelBand) {
  struct Case {
    int level, headShots, paid;
  };
  // Each row is the level times a rate for its band, plus 500 a head shot. The rates are 1170 for
  // levels 1 and 3, 1800 for 4 and 6, 2700 for 7 and 10, 4500 for 11 and 15, and 5400 for 16 and
  // 20. So level 15 with 2 head shots pays 15 * 4500 + 1000 = 68500.
  const Case cases[] = {
      {1, 0, 1170},   {3, 2, 4510},   {4, 0, 7200},    {6, 1, 11300},   {7, 0, 18900},
      {10, 0, 27000}, {11, 0, 49500}, {15, 2, 68500},  {16, 0, 86400},  {20, 3, 109500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    NewWorld();
    // A balance that does not start at zero shows that the reward is added to the coins and does
    // not replace them.
    SV::iTotalCoins(100);
    StartMission({.level = c.level});
    ClosePopup();
    for (int i = 0; i < c.headShots; ++i) ui->OnHeadShot();
    ui->ShowLevelComplete();
    // Paid when the page opens, before its animation.
    EXPECT_EQ(SV::iTotalCoins(), 100 + c.paid);
    EXPECT_EQ(ui->TotalScore, c.paid);
    EXPECT_EQ(ui->headshotScore, c.headShots * 500);
    // Two seconds are 120 frames, more than the 88 the count-up takes, so the texts have reached
    // their final values.
    Seconds(2);
    EXPECT_EQ(TextOf("LC/TotalReward"), std::to_string(c.paid));
    EXPECT_EQ(TextOf("LC/LevelReward"), std::to_string(c.paid - c.headShots * 500));
    EXPECT_EQ(TextOf("LC/HeadshotReward"), std::to_string(c.headShots * 500));
    EXPECT_EQ(TextOf("LC/Mission"), "Mission " + std::to_string(c.level) + " Completed..!!");
    EXPECT_EQ(TextOf("LC/Praise"), "Excellent..!!");
  }
}

TEST_F(ResultPagesTest, FailRewardByLevelBand) {
  struct Case {
    int level, headShots, paid;
  };
  // Head shots add 100 each here, not 500: level 3 with two pays 450 + 200 = 650. Without them
  // level 2 pays twice the 180 of level 1, but level 20 pays the same 450 as level 3, so the
  // amount does not keep growing with the level.
  const Case cases[] = {{1, 1, 280}, {1, 0, 180}, {2, 0, 360}, {3, 0, 450}, {3, 2, 650}, {20, 1, 550}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    NewWorld();
    StartMission({.level = c.level});
    ClosePopup();
    for (int i = 0; i < c.headShots; ++i) ui->OnHeadShot();
    SV::str_DeathReason = std::string(SV::kDeathKilledCivilians);
    ui->ShowLevelFail();
    EXPECT_EQ(SV::iTotalCoins(), 0);  // the pre-fail page pays nothing
    Press("PreFail/Skip");
    EXPECT_EQ(SV::iTotalCoins(), c.paid);
    Seconds(2);
    EXPECT_EQ(TextOf("LF/TotalReward"), std::to_string(c.paid));
    EXPECT_EQ(TextOf("LF/HeadshotReward"), std::to_string(c.headShots * 100));
    EXPECT_EQ(TextOf("LF/Reason"), "You Killed Civilians..!!");
  }
}

// Frame by frame: next frame, fade and a 0.35 s wait, count-ups and a 1.1 s wait; the buttons
// wake only then.
TEST_F(ResultPagesTest, CountUpSequenceTiming) {
  struct Case {
    const char* page;
    eGameState end;
  };
  // 1 frame + 0.35 s (21 frames) + 1.1 s (66 frames).
  constexpr int kFramesToState = 88;
  for (const Case& c : {Case{"LC", eGameState::LevelWin}, Case{"LF", eGameState::LevelFail}}) {
    SCOPED_TRACE(c.page);
    NewWorld();
    StartMission({.level = 4});
    ClosePopup();
    ui->OnHeadShot();
    if (c.end == eGameState::LevelWin)
      ui->ShowLevelComplete();
    else
      ui->Levelfailpage();
    const bool lc = c.end == eGameState::LevelWin;
    eng::ui::CanvasGroup* bg = lc ? ui->_LCBg : ui->_LFBg;
    eng::ui::Text* total = lc ? ui->_LC_TReward : ui->_LF_TReward;
    EXPECT_TRUE(Shown(c.page));
    // The state stays None while the page counts, and None is a state in which Home does nothing,
    // as ButtonTableByGameState shows.
    EXPECT_EQ(SV::mGameState, eGameState::None);
    EXPECT_FLOAT_EQ(bg->alpha, 0.f);
    EXPECT_EQ(total->text, "0");

    int last = 0;
    for (int frame = 1; frame <= kFramesToState; ++frame) {
      Frames(1);
      SCOPED_TRACE(frame);
      const int shown = std::stoi(total->text);
      EXPECT_GE(shown, last);  // whole numbers, never going back
      last = shown;
      // The counting starts 0.35 s after the fade, the total 0.5 s later still.
      if (frame <= 1 + 21 + 30) {
        EXPECT_EQ(total->text, "0");
      }
      // Frame 88 is exact: an earlier change of state fails here, a later one fails the check
      // after the loop.
      if (frame < kFramesToState) {
        EXPECT_EQ(SV::mGameState, eGameState::None);
      }
    }
    EXPECT_EQ(SV::mGameState, c.end);
    EXPECT_FLOAT_EQ(bg->alpha, 1.f);
    EXPECT_EQ(total->text, std::to_string(ui->TotalScore));
  }
}

// During the count-up no result button acts; afterwards each does its job.
TEST_F(ResultPagesTest, ButtonsWaitForTheSequence) {
  StartMission({.level = 3});
  ClosePopup();
  ui->ShowLevelComplete();
  // The reward is already in this balance, so the comparison below catches a press that pays
  // again.
  const int paid = SV::iTotalCoins();
  for (const char* b : {"LC/Home", "LC/Next", "LC/freecoins"}) Press(b);
  // One second is 60 of the 88 frames, so the second round of presses still falls inside the
  // sequence. The further half second makes 90 and passes its end.
  Seconds(1);
  for (const char* b : {"LC/Home", "LC/Next", "LC/freecoins"}) Press(b);
  EXPECT_EQ(SceneAfterFrame(), "");
  EXPECT_FALSE(SV::isShowGuns);
  EXPECT_EQ(SV::iTotalCoins(), paid);
  Seconds(0.5);
  ASSERT_EQ(SV::mGameState, eGameState::LevelWin);
  Press("LC/Next");
  EXPECT_EQ(SceneAfterFrame(), "MenuScene");
  EXPECT_TRUE(SV::isShowGuns);
}

// What each result button does by the game state; anything else only plays the button sound.
TEST_F(ResultPagesTest, ButtonTableByGameState) {
  struct Case {
    eGameState state;
    const char* button;
    const char* scene;   // "" when none loads
    bool showGuns;
    const char* report;  // the RunActions line, or null
  };
  // Next acts only after a win and Retry only after a failure, and both ask for the guns page
  // through isShowGuns. Home also leaves from GamePlay, but without a RunActions report.
  const Case cases[] = {
      {eGameState::LevelWin, "Home", "MenuScene", false, "----- RunActions pageType=LC Currentlevelnumber5"},
      {eGameState::LevelWin, "Next", "MenuScene", true, "----- RunActions pageType=LC Currentlevelnumber5"},
      {eGameState::LevelWin, "freecoins", "", false, "Free Coins"},
      {eGameState::LevelWin, "Retry", "", false, nullptr},
      {eGameState::LevelFail, "Retry", "MenuScene", true, "----- RunActions pageType=LF Currentlevelnumber5"},
      {eGameState::LevelFail, "Home", "MenuScene", false, "----- RunActions pageType=LF Currentlevelnumber5"},
      {eGameState::LevelFail, "freecoins", "", false, "------------ ShowRewardVideo Ad"},
      {eGameState::LevelFail, "Next", "", false, nullptr},
      {eGameState::GamePlay, "Home", "MenuScene", false, nullptr},
      {eGameState::GamePlay, "Next", "", false, nullptr},
      {eGameState::None, "Home", "", false, nullptr},
      {eGameState::Menu, "Retry", "", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(eGameStateName(c.state)) + " " + c.button);
    NewWorld();
    AddAdManager();
    StartMission({.level = 5});
    ClosePopup();
    // The state is forced without opening a result page, so each row tests OnButtonClick alone and
    // needs no wait for the count-up.
    SV::mGameState = c.state;
    // The capture starts after the mission is set up, so a RunActions line logged during the setup
    // cannot spoil the rows that expect none.
    eng::Log::Capture log;
    ui->OnButtonClick(c.button);
    EXPECT_EQ(SceneAfterFrame(), c.scene);
    EXPECT_EQ(SV::isShowGuns, c.showGuns);
    if (c.report) {
      EXPECT_TRUE(log.Contains(c.report));
    } else {
      EXPECT_FALSE(log.Contains("RunActions"));
    }
    if (std::string(c.button) == "Next" && c.state == eGameState::LevelWin) {
      EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "---- Checkanyupgradepopupinlevelcomplete Finished"));
    }
  }
}

TEST_F(ResultPagesTest, CompletingTheHighestOpenLevelOpensTheNext) {
  struct Case {
    int unlocked, level, after;
  };
  // Only finishing the highest open level opens another: 3 of 3 gives 4, while replaying 3 of 5
  // leaves 5. Level 20 is the last, so 20 of 20 stays at 20.
  const Case cases[] = {{20, 20, 20}, {5, 3, 5}, {3, 3, 4}, {19, 19, 20}, {1, 1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + " of " + std::to_string(c.unlocked));
    NewWorld();
    SV::iUnlockLevels(c.unlocked);
    StartMission({.level = c.level});
    ClosePopup();
    ui->ShowLevelComplete();
    EXPECT_EQ(SV::iUnlockLevels(), c.after);
    Seconds(2);
    EXPECT_EQ(SV::iUnlockLevels(), c.after);  // once
  }
}

// The complete page waits for the rate pop-up when one is due, and pays only once it closed.
TEST_F(ResultPagesTest, CompletePageWaitsForTheRatePopUp) {
  AddAdManager();
  int rateOpened = 0;
  ads->links.openRatePopUp = [&] { ++rateOpened; };
  ads->RatingPopInLevels = {2};
  int submitted = -1;
  ads->links.submitScoreToLB = [&](int s) { submitted = s; };
  StartMission({.level = 2});
  ClosePopup();
  ui->ShowLevelComplete();
  // These 90 frames would be enough for the whole count-up, so a page that did not wait for the
  // pop-up would be seen here.
  Seconds(1.5);
  EXPECT_EQ(rateOpened, 1);
  EXPECT_FALSE(Shown("LC"));
  EXPECT_EQ(SV::iTotalCoins(), 0);
  // Closing the pop-up opens the page within this call, with no frame in between, and pays 2 *
  // 1170 = 2340.
  ads->RatePopupCheckDone();
  EXPECT_TRUE(Shown("LC"));
  EXPECT_EQ(SV::iTotalCoins(), 2340);
  EXPECT_EQ(submitted, 2340);
}

// The first ending wins; nothing is paid twice.
TEST_F(ResultPagesTest, AMissionEndsOnce) {
  StartMission({.level = 3});
  ClosePopup();
  ui->ShowLevelFail();
  ui->ShowLevelComplete();
  ui->ShowLevelFail();
  Frames(260);  // the ring runs out
  // The fail page has already opened by itself when the ring ran out; opening it again must not
  // pay a second 450.
  ui->Levelfailpage();
  Seconds(2);
  EXPECT_EQ(SV::iTotalCoins(), 450);
  EXPECT_TRUE(Shown("LF"));
  EXPECT_FALSE(Shown("LC"));
  EXPECT_EQ(SV::mGameState, eGameState::LevelFail);

  NewWorld();
  StartMission({.level = 3});
  ClosePopup();
  ui->ShowLevelComplete();
  ui->ShowLevelFail();
  // This call goes around the pre-fail page, so the fail page itself has to refuse once the
  // mission is won.
  ui->Levelfailpage();
  Seconds(2);
  EXPECT_EQ(SV::iTotalCoins(), 3510);
  EXPECT_FALSE(Shown("PreFail"));
  EXPECT_FALSE(Shown("LF"));
}

}  // namespace
}  // namespace hud_test
