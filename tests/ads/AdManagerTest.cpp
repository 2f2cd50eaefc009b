/*
 * Drives AdManager through a real engine loop, with an in-memory preferences store and a fake
 * network layer, and checks when ads, rewarded videos, pop-ups and funnel markers happen. The
 * fixture resets shared statics around each test; Create then attaches the manager and runs its
 * first frame. Tests set the manager's public fields, move the game clock with Frames or RunUntil,
 * and judge the result by recorded network calls, captured log lines, pending delayed calls and
 * stored keys. The order of steps matters, because the rotation indexes, the clock and the store
 * carry over within a test.
 */
#include "ads/AdManager.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Engine.h"
#include "core/Log.h"
#include "prefs/Preferences.h"
#include "state/GameStatics.h"
#include "state/PersistAcrossScenes.h"

using eng::Log;
using eng::Preferences;

namespace {

// Records what the pacing asks of the networks; a rewarded show reports the outcome it is told to.
struct FakeNetworks : AdNetworks {
  // One string for each request in order of arrival: the action, then its code where it has one.
  std::vector<std::string> calls;
  bool watchToEnd = true;
  // When false, a rewarded show is only recorded, so its continuation stays pending until the test
  // reports an outcome itself.
  bool reportOutcome = true;

  void InitAdTypes() override { calls.push_back("init"); }
  void SetEngineAdsFallbacks(bool i, bool r) override {
    // The two flags are joined as digits, so true and false give "engineAds 10".
    calls.push_back(std::string("engineAds ") + (i ? "1" : "0") + (r ? "1" : "0"));
  }
  void RearmInterstitialFallback() override { calls.push_back("rearm"); }
  void RequestInterstitial(int code) override { calls.push_back("requestInterstitial " + std::to_string(code)); }
  void ShowInterstitial(int code) override { calls.push_back("showInterstitial " + std::to_string(code)); }
  void RequestRewardedVideo(int code) override { calls.push_back("requestVideo " + std::to_string(code)); }
  void ShowRewardedVideo(int code) override {
    calls.push_back("showVideo " + std::to_string(code));
    // Reports from inside the show call, so the outcome arrives before the manager's own call
    // returns. It goes through the static instance, which must be set by then.
    if (reportOutcome) AdManager::instance->VideoWatchedSuccessfully(watchToEnd);
  }
  // Compares whole strings, so the code has to match as well as the action.
  size_t Count(const std::string& call) const { return std::count(calls.begin(), calls.end(), call); }
};

class AdManagerTest : public ::testing::Test {
 protected:
  // The engine member is already built when this body runs. The fresh store holds no keys, which
  // is why a first Create counts session 1.
  AdManagerTest() {
    Log::SetQuiet(true);
    Preferences::OpenInMemory();
    ResetStatics();
    AdManager::instance = nullptr;
  }
  // This body runs before the members are destroyed, so the engine goes last, after the statics
  // are reset and the store is closed.
  ~AdManagerTest() override {
    Log::SetQuiet(false);
    AdManager::instance = nullptr;
    ResetStatics();
    Preferences::Close();
  }

  // The start-up scene's service object; started by the first frame.
  AdManager* Create(FakeNetworks* net = nullptr) {
    auto* go = engine.CreateObject("AdManagerObject");
    go->AddComponent<PersistAcrossScenes>();
    ads = go->AddComponent<AdManager>();
    // Must be set before the frame below, because that frame starts the component and starting may
    // already use the networks.
    ads->networks = net;
    Frames(1);
    return ads;
  }
  void Frames(int n) {
    // At 60 steps a second, 55 frames stay just under one second (0.92 s) and 65 go just over it
    // (1.08 s); the pop-up tests use this to bracket a 1 s delay.
    for (int i = 0; i < n; ++i) engine.Step(1.0 / 60);
  }
  // Runs frames until the game clock reaches `t` seconds.
  void RunUntil(double t) {
    while (engine.time() + 1e-9 < t) engine.Step(1.0 / 60);
  }

  eng::Engine engine;
  // The component from the latest Create; a test that creates again gets this pointer replaced.
  AdManager* ads = nullptr;
};

TEST_F(AdManagerTest, CreationSetsInstanceCountsTheSessionAndStartsBothRotations) {
  Create();
  EXPECT_EQ(AdManager::instance, ads);
  // Create names the object "AdManagerObject", so this shows that start-up renames it.
  EXPECT_EQ(ads->sceneObject().name, "AdManager");
  EXPECT_TRUE(ads->sceneObject().keptAlive());
  EXPECT_EQ(Preferences::GetInt("SessionCount"), 1);
  EXPECT_EQ(ads->SessionCount, 1);
  // Puts the last ad 90 s before clock zero, so the spacing between ads does not hold back the
  // first one.
  EXPECT_FLOAT_EQ(ads->LastAdShownTime, -90.f);
  // Built-in lists 1, 2, 3 start on their first entry.
  EXPECT_EQ(ads->AdIndexAtRAdsList, 0);
  EXPECT_EQ(ads->AdIndexAtVideoRAdsList, 0);
  EXPECT_EQ(ads->CurrentMenuAdIndex, -1);

  // The frame after Destroy lets the removal take effect before the instance is checked.
  engine.Destroy(&ads->sceneObject());
  Frames(1);
  EXPECT_EQ(AdManager::instance, nullptr);
  // The preferences store is still the same, so a second manager acts as the next launch and the
  // stored count goes from 1 to 2.
  Create();
  EXPECT_EQ(ads->SessionCount, 2);
}

// Without any pop-up or network, the rate check and the rifle offer continue at once, once.
TEST_F(AdManagerTest, BuiltInChecksContinueAtOnce) {
  Create();
  int rate = 0, upgrade = 0;
  ads->ShowRatePopWithCallback(3, [&] { ++rate; });
  ads->CheckUpgradeUnlockPopup(3, [&] { ++upgrade; });
  EXPECT_EQ(rate, 1);
  EXPECT_EQ(upgrade, 1);
  // The stored continuation must be empty once it has run; otherwise the late close reports below
  // would call it again.
  EXPECT_FALSE(ads->RateSuccessEvent);
  EXPECT_FALSE(ads->UpgradeSuccessEvent);
  // A late "closed" from a pop-up finds nothing left to call.
  ads->RatePopupCheckDone();
  ads->UpgradeUnlockPopupCheckDone();
  // Two seconds of frames, enough for a wrongly scheduled 1 s pop-up call to show up in the
  // counts.
  Frames(120);
  EXPECT_EQ(rate, 1);
  EXPECT_EQ(upgrade, 1);
}

TEST_F(AdManagerTest, WithoutANetworkEveryVideoEndsNotWatchedAndTheRotationStillAdvances) {
  Create();
  Log::Capture log;
  struct Case {
    int indexBefore;
    const char* toast;  // what the turn's network says; null for the inactive code 1
  };
  // The rows follow one rotation in order, 0, 1, 2 and back to 0, so each depends on the turn
  // spent by the row before.
  const Case cases[] = {{0, nullptr}, {1, "--------- Video not ready to display"}, {2, "Video not ready to display"},
                        {0, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.indexBefore);
    // Drops the previous turn's lines, which would otherwise satisfy or spoil the toast checks.
    log.Clear();
    EXPECT_EQ(ads->AdIndexAtVideoRAdsList, c.indexBefore);
    std::vector<bool> results;
    ads->ShowRewardVideoWithCallback([&](bool r) { results.push_back(r); });
    // Exactly one answer, false, and it must have arrived by the time the call returned.
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_FALSE(ads->RewardSuccessEvent);
    EXPECT_TRUE(log.Contains("------------ ShowRewardVideoWithCallback Ad ----------- AdIndexAtVideoRAdsList=" +
                             std::to_string(c.indexBefore)));
    EXPECT_EQ(log.Contains("Toast: --------- Video not ready to display"),
              c.toast && std::string(c.toast) == "--------- Video not ready to display");
    // The "Toast: " prefix keeps the two texts apart: the dashed message contains the plain words,
    // but not directly after the prefix.
    EXPECT_EQ(log.Contains("Toast: Video not ready to display"),
              c.toast && std::string(c.toast) == "Video not ready to display");
  }
  // A coin video pays nothing.
  ads->ShowRewardVideo(1000, RewardType::Coins);
  EXPECT_EQ(ads->VideoRewardCoins, 1000);
  EXPECT_EQ(ads->VideoRewardType, RewardType::Coins);
  EXPECT_FALSE(log.Contains("A coin video was watched"));
}

TEST_F(AdManagerTest, WithANetworkTheOutcomeGoesToTheLatestContinuationOnly) {
  FakeNetworks net;
  // Keeps the first video's outcome open while the second is requested.
  net.reportOutcome = false;
  Create(&net);
  ads->AdIndexAtVideoRAdsList = 1;  // AdMob's turn
  int first = 0;
  std::vector<bool> second;
  ads->ShowRewardVideoWithCallback([&](bool) { ++first; });
  ads->ShowRewardVideoWithCallback([&](bool r) { second.push_back(r); });
  // The first request spends the turn at index 1, which holds code 2, so the second goes to code
  // 3.
  EXPECT_EQ(net.Count("showVideo 2"), 1u);
  EXPECT_EQ(net.Count("showVideo 3"), 1u);
  ads->VideoWatchedSuccessfully(true);
  ads->VideoWatchedSuccessfully(true);  // reported twice: nothing pending the second time
  // The second request replaced the first continuation, which is dropped and never told an
  // outcome.
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, std::vector<bool>{true});

  // A coin video without a continuation goes to the reward handler.
  std::vector<bool> paid;
  ads->links.videoRewardCallback = [&](bool r) { paid.push_back(r); };
  ads->ShowRewardVideo(1000, RewardType::Coins);
  // The handler is told about an unwatched video too, so it has to look at the flag before paying.
  ads->VideoWatchedSuccessfully(false);
  EXPECT_EQ(paid, std::vector<bool>{false});
}

// Funnel markers: stored once per install with the value 1; the event passes once.
TEST_F(AdManagerTest, OneTimeMarkersPassOnce) {
  Create();
  struct Case {
    PageType page;
    int level;
    const char* key;
    const char* event;
  };
  // Levels 9 and 10 stand on either side of a switch: the lower ones get a key with their number,
  // the higher ones share one. No key appears in two rows, because the store is kept between them
  // and each row expects its key to be absent at first.
  const Case cases[] = {
      {PageType::Menu, 0, "MenuEvent", "Menu"},
      {PageType::LvlSelection, 0, "LevelSelectionEvent", "LevelSelection"},
      {PageType::Upgrade, 0, "UpgradeEvent", "Upgrade"},
      {PageType::InGame, 1, "1_Start", "1_Start"},
      {PageType::InGame, 9, "9_Start", "9_Start"},
      {PageType::InGame, 10, "StartEvent", "Start"},
      {PageType::LCPage, 3, "3_Complete", "3_Complete"},
      {PageType::LCPage, 10, "CompleteEvent", "Complete"},
      {PageType::LFPage, 9, "9_Fail", "9_Fail"},
      {PageType::LFPage, 12, "FailEvent", "Fail"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // A new capture for each row, so the count below covers only this row's two reports.
    Log::Capture log;
    EXPECT_FALSE(Preferences::HasKey(c.key));
    ads->RunActions(c.page, c.level, 0);
    ads->RunActions(c.page, c.level, 0);
    // The fallback of -1 tells a missing key from a stored value.
    EXPECT_EQ(Preferences::GetInt(c.key, -1), 1);
    EXPECT_EQ(log.Count(std::string("---- PassEvent Buttonref=") + c.event), 1u);
  }
  // Pages that record no marker.
  const size_t before = Preferences::All().size();
  for (PageType p : {PageType::LC, PageType::LF, PageType::PreLF, PageType::PLFToLF, PageType::PauseReset})
    ads->RunActions(p, 3, 0);
  // Compares the number of stored keys, so a marker under a new key would be noticed.
  EXPECT_EQ(Preferences::All().size(), before);
}

TEST_F(AdManagerTest, RunActionsLogsThePageAndSetsThePageName) {
  Create();
  Log::Capture log;
  ads->RunActions(PageType::LC, 3, 0);
  EXPECT_TRUE(log.Contains("----- RunActions pageType=LC Currentlevelnumber3::CurrentPageName"));
  EXPECT_EQ(ads->CurrentPageName, "Complete");
  ads->RunActions(PageType::Upgrade, 3, 0);  // leaves the name alone
  EXPECT_EQ(ads->CurrentPageName, "Complete");
  ads->RunActions(PageType::LF, 3, 0);
  EXPECT_EQ(ads->CurrentPageName, "Fail");
  ads->RunActions(PageType::LvlSelection, 0, 0);
  EXPECT_EQ(ads->CurrentPageName, "LevelSelection");
  // The line still carries "Fail", the earlier page's name, although the name is now
  // "LevelSelection": the log is written before the name changes.
  EXPECT_TRUE(log.Contains("----- RunActions pageType=LvlSelection Currentlevelnumber0::CurrentPageNameFail"));
}

// The interstitial gates, with built-in settings and the inactive first rotation code.
TEST_F(AdManagerTest, InterstitialGates) {
  FakeNetworks net;
  Create(&net);
  Log::Capture log;

  // Clock 30 s: refused by the 60 s start delay; the turn is not spent.
  RunUntil(30);
  ads->RunActions(PageType::LC, 3, 0);
  // The report only schedules the ad; this frame lets the scheduled call run.
  Frames(1);
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "------- Wait for addelay or Ads Not Activated"));
  // A refused attempt must leave both the index and the time alone, or waiting would use up turns.
  EXPECT_EQ(ads->AdIndexAtRAdsList, 0);
  EXPECT_FLOAT_EQ(ads->LastAdShownTime, -90.f);

  // Clock 61 s: code 1 spends the turn showing nothing.
  RunUntil(61);
  log.Clear();
  ads->RunActions(PageType::LF, 3, 0);
  Frames(1);
  EXPECT_TRUE(log.Contains("----------- Ads Not Activated"));
  EXPECT_EQ(net.Count("showInterstitial 2"), 0u);
  EXPECT_EQ(ads->AdIndexAtRAdsList, 1);
  // Takes the time from the manager, because the frame steps make the attempt land slightly after
  // 61 s. The later waits are measured from it.
  const float shownAt = ads->LastAdShownTime;
  EXPECT_NEAR(shownAt, 61.f, 0.05f);

  // Within AdDelay of that attempt: refused.
  RunUntil(shownAt + 60);
  log.Clear();
  ads->RunActions(PageType::LC, 3, 0);
  Frames(1);
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "------- Wait for addelay or Ads Not Activated"));
  // Only about 60 s have passed since the last attempt, so code 2 keeps its turn.
  EXPECT_EQ(ads->AdIndexAtRAdsList, 1);

  // After it: AdMob's turn.
  RunUntil(shownAt + 91);
  ads->RunActions(PageType::LC, 3, 0);
  Frames(1);
  // At 91 s after the attempt the wait is over, and index 1 gives code 2.
  EXPECT_EQ(net.Count("showInterstitial 2"), 1u);
  EXPECT_EQ(ads->AdIndexAtRAdsList, 2);
}

TEST_F(AdManagerTest, PageSwitchesDecideWhichReportsScheduleAnAd) {
  Create();
  struct Case {
    std::vector<int32_t> pages;
    PageType page;
    bool scheduled;
  };
  // The mixed rows have non-zero entries that belong to other pages, so a page has to look at its
  // own entry and not at whether the list has any. One row has only four entries and must still
  // give a plain no.
  const Case cases[] = {
      {{1, 2, 3, 4, 5, 6}, PageType::LvlSelection, true}, {{1, 2, 3, 4, 5, 6}, PageType::Upgrade, true},
      {{1, 2, 3, 4, 5, 6}, PageType::LC, true},           {{1, 2, 3, 4, 5, 6}, PageType::PreLF, true},
      {{1, 2, 3, 4, 5, 6}, PageType::LF, true},           {{0, 0, 0, 0, 0, 0}, PageType::LC, false},
      {{0, 0, 0, 0, 0, 0}, PageType::LF, false},          {{1, 0, 0, 2, 0, 6}, PageType::LC, false},
      {{1, 0, 0, 4, 0, 6}, PageType::LvlSelection, false}, {{1, 0, 0, 4}, PageType::LF, false},
      {{1, 2, 3, 4, 5, 6}, PageType::Menu, false},        {{1, 2, 3, 4, 5, 6}, PageType::InGame, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(PageTypeName(c.page)));
    // No frame runs in this loop, so a call scheduled by one row would still be pending in the
    // next and make it look scheduled.
    ads->CancelCall("ShowAd");
    ads->AdInPages = c.pages;
    ads->RunActions(c.page, 3, 0);
    EXPECT_EQ(ads->HasPendingCall("ShowAd"), c.scheduled);
  }
}

TEST_F(AdManagerTest, RotationSkipsZeroEntries) {
  FakeNetworks net;
  Create(&net);
  // Codes sit at indexes 1 and 3 only, so the start must skip index 0 and each advance must skip a
  // zero.
  ads->RotationAdsList = {0, 2, 0, 4};
  ads->SetInitialAdIndex(false);
  std::vector<int> seen;
  for (int i = 0; i < 3; ++i) {
    seen.push_back(ads->AdIndexAtRAdsList);
    ads->RotationAdCheckCount = 0;
    ads->setNextInterstitialAdIndex();
  }
  // From 1 the search passes the zero at 2 and stops at 3, then wraps around past 0 back to 1.
  EXPECT_EQ(seen, (std::vector<int>{1, 3, 1}));

  ads->RotationAdsList = {0, 0};
  ads->SetInitialAdIndex(false);
  // With nothing but zeros the search has to give up after a bounded number of steps instead of
  // looping for ever.
  EXPECT_EQ(ads->AdIndexAtRAdsList, 1);  // ends on a zero after count steps
  ads->RotationAdsList.clear();
  ads->SetInitialAdIndex(true);
  EXPECT_EQ(ads->AdIndexAtRAdsList, 0);
  // Counted over the whole test: Create and the three SetInitialAdIndex calls lead to a single
  // init.
  EXPECT_EQ(net.Count("init"), 1u);
}

TEST_F(AdManagerTest, RequestAdWaitsHalfTheRemainingInterval) {
  FakeNetworks net;
  Create(&net);
  ads->AdIndexAtRAdsList = 1;  // AdMob
  RunUntil(100);
  // The next ad is due 90 s after this, at 190. At clock 150 that leaves 40 s, and half of it puts
  // the request at 170, which the checks at 169.9 and 170.1 enclose.
  ads->LastAdShownTime = 100.f;
  RunUntil(150);
  ads->RequestAd();
  EXPECT_TRUE(ads->HasPendingCall("RequestAdWithDelay"));
  RunUntil(169.9);
  EXPECT_EQ(net.Count("requestInterstitial 2"), 0u);
  RunUntil(170.1);
  EXPECT_EQ(net.Count("requestInterstitial 2"), 1u);
  EXPECT_EQ(net.Count("rearm"), 1u);

  // Unreachable: nothing is requested at all.
  ads->links.internetReachable = [] { return false; };
  // Makes the spacing long over, so the missing connection is what stops the request.
  ads->LastAdShownTime = -90.f;
  ads->RequestAd();
  // Still the one request from the first half of the test.
  EXPECT_EQ(net.Count("requestInterstitial 2"), 1u);
}

TEST_F(AdManagerTest, LaterStartSessionStillPreloadsVideos) {
  FakeNetworks net;
  Preferences::SetInt("SessionCount", 1);  // this start is session 2
  Create(&net);
  // Set after the start counted session 2, which leaves this session one short of the limit.
  ads->AdsStartFromSession = 3;
  ads->AdIndexAtRAdsList = 1;
  // Gets past the 60 s start delay, so the session number is what holds back the interstitials.
  RunUntil(61);
  ads->RunActions(PageType::InGame, 1, 0);
  ads->RunActions(PageType::LC, 1, 0);
  Frames(1);
  EXPECT_EQ(net.Count("requestInterstitial 2"), 0u);
  EXPECT_EQ(net.Count("showInterstitial 2"), 0u);
  // Videos are not bound by the session limit, so their preload still goes out, and only once for
  // the two page reports.
  EXPECT_EQ(net.Count("requestVideo 2"), 1u);
}

TEST_F(AdManagerTest, RatePopUpOnAListedLevelHoldsTheContinuationUntilItCloses) {
  Create();
  int opened = 0, done = 0;
  ads->links.openRatePopUp = [&] { ++opened; };
  ads->RatingPopInLevels = {3};

  struct Case {
    int level;
    const char* isRated;  // null: absent
    bool reachable;
    bool waits;
  };
  // An absent flag and "false" both mean not rated yet, so the first two rows wait. The other
  // three each break one condition: already rated, level not listed, no connection.
  const Case cases[] = {{3, nullptr, true, true}, {3, "false", true, true}, {3, "true", true, false},
                        {4, nullptr, true, false}, {3, nullptr, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    opened = done = 0;
    if (c.isRated)
      Preferences::SetString("IsRated", c.isRated);
    else
      Preferences::DeleteKey("IsRated");
    // The value is copied into the lambda, because the link stays set after this row's case is
    // gone.
    ads->links.internetReachable = [r = c.reachable] { return r; };
    ads->ShowRatePopWithCallback(c.level, [&] { ++done; });
    if (!c.waits) {
      // When no pop-up is due, the continuation has already run inside the call, without a frame.
      EXPECT_EQ(done, 1);
      continue;
    }
    EXPECT_EQ(done, 0);
    Frames(55);  // PopUpDelayTime 1 s
    EXPECT_EQ(opened, 0);
    Frames(10);
    EXPECT_EQ(opened, 1);
    // Opening the pop-up must not continue the page; only its close does.
    EXPECT_EQ(done, 0);
    ads->RatePopupCheckDone();  // the pop-up closed
    EXPECT_EQ(done, 1);
  }

  // A due pop-up that cannot open does not hold the page for ever.
  ads->links.openRatePopUp = nullptr;
  Preferences::DeleteKey("IsRated");
  ads->links.internetReachable = nullptr;
  done = 0;
  ads->ShowRatePopWithCallback(3, [&] { ++done; });
  // Just over the 1 s delay: the pop-up that finds no way to open has to release the continuation
  // by then.
  Frames(65);
  EXPECT_EQ(done, 1);
}

TEST_F(AdManagerTest, UpgradeOfferOnAListedLevelWaitsForItsClose) {
  Create();
  ads->Watchvideoupgradelevelcomplete = {5};
  bool opens = true;
  // Reads the flag by reference, so changing it further down alters the answer without setting the
  // link again.
  ads->links.openUpgradeUnlockPopup = [&](int) { return opens; };
  int done = 0;
  ads->CheckUpgradeUnlockPopup(5, [&] { ++done; });
  // The offer reported that it opened, so the page waits for the close report.
  EXPECT_EQ(done, 0);
  ads->UpgradeUnlockPopupCheckDone();
  EXPECT_EQ(done, 1);
  opens = false;  // listed, but the offer declines to open
  ads->CheckUpgradeUnlockPopup(5, [&] { ++done; });
  // A declined offer sends no close report, so the continuation has to run at once, taking the
  // total from 1 to 2.
  EXPECT_EQ(done, 2);
}

TEST_F(AdManagerTest, SessionPopUpOpensFromItsSessionOnce) {
  for (int session : {1, 2}) {
    SCOPED_TRACE(session);
    // Create adds one to the stored count, so this makes the new manager start in exactly the
    // session being tried.
    Preferences::SetInt("SessionCount", session - 1);
    Create();
    ads->DailyRewardStartFromSessionCount = 2;
    int opened = 0;
    ads->links.enableDailyrewardpopup = [&] { ++opened; };
    ads->RunActions(PageType::Menu, 0, 0);
    Frames(55);
    EXPECT_EQ(opened, 0);
    Frames(10);
    // The second report comes after the pop-up has opened in session 2, and the frames below would
    // expose a second opening.
    ads->RunActions(PageType::Menu, 0, 0);
    Frames(65);
    EXPECT_EQ(opened, session == 2 ? 1 : 0);
    EXPECT_EQ(ads->LastSessionPopUp, session == 2 ? "opened already" : "before session 2");
    // The manager's link refers to the local counter, so it has to be gone before this pass ends.
    // It also clears the way for the next Create.
    engine.Destroy(&ads->sceneObject());
    Frames(1);
  }
}

TEST_F(AdManagerTest, MenuAdOpensByItsSwitchAndOnceFlag) {
  Create();
  std::vector<int> openedSlots;
  ads->links.openMenuAd = [&](int slot) { openedSlots.push_back(slot); };
  ads->RunActions(PageType::Menu, 0, 0);  // no picture yet
  EXPECT_TRUE(openedSlots.empty());

  ads->MenuAdTextures = {nullptr, nullptr, nullptr};
  ads->SetCurrentMenuAdIndex();  // no picture: unchanged
  EXPECT_EQ(ads->CurrentMenuAdIndex, -1);
  // Any non-null pointer stands for a downloaded picture.
  auto picture = std::shared_ptr<eng::ui::Texture2D>(reinterpret_cast<eng::ui::Texture2D*>(&openedSlots),
                                                      [](eng::ui::Texture2D*) {});
  // The picture borrows the address of the slot list and has a deleter that does nothing, so
  // releasing it leaves the vector alone. It may only be compared with null, never read.
  ads->MenuAdTextures = {nullptr, picture, nullptr};
  ads->SetCurrentMenuAdIndex();
  // The picture is in the middle slot, so the search has to pass over the empty one at 0.
  EXPECT_EQ(ads->CurrentMenuAdIndex, 1);

  ads->RunActions(PageType::Menu, 0, 0);
  ads->RunActions(PageType::Menu, 0, 0);  // once per process
  EXPECT_EQ(openedSlots, std::vector<int>{1});
  ads->IsMenuAdOnlyOnce = 0;
  // The first opening already used up the once flag, so it is cleared by hand along with the
  // setting.
  ads->IsMenuAdOpenedInMenu = false;
  ads->RunActions(PageType::Menu, 0, 0);
  ads->RunActions(PageType::Menu, 0, 0);
  // One opening from before plus one for each of the two reports, since the once setting is off.
  EXPECT_EQ(openedSlots.size(), 3u);
  // The result page opens once regardless.
  ads->MenuAdInPages = {1, 0, 0, 1, 0};
  ads->RunActions(PageType::LCPage, 3, 0);
  ads->RunActions(PageType::LCPage, 3, 0);
  // Two result-page reports add only one opening, even though the menu's once setting is still 0.
  EXPECT_EQ(openedSlots.size(), 4u);
}

}  // namespace
