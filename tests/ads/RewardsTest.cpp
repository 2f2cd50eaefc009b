// Rewarded videos, the coin-claim, rate and share pop-ups and their payments, on the start-up
// scene's real pop-up canvas with a stand-in waterfall whose outcomes each case reports itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "../menu/MenuFixture.h"
#include "VideoNetworks.h"
#include "ads/AdManager.h"
#include "ads/CoinsClaimPopHandler.h"
#include "ads/FBShareHandler.h"
#include "ads/KeepAliveOnLoad.h"
#include "ads/LevelFailSample.h"
#include "ads/PreLFPage.h"
#include "ads/RateBtnHandler.h"
#include "ads/RatePopHandler.h"
#include "ads/RewardCallbacksHandler.h"
#include "ads/SharePopHandler.h"
#include "ads/ShowAchHandler.h"
#include "ads/ShowLBHandler.h"
#include "bridge/NativeBridge.h"
#include "core/SceneObject.h"
#include "input/Input.h"
#include "scenes/StartUpScenes.h"
#include "state/StaticVariables.h"
#include "support/LayoutCheck.h"
#include "support/LayoutWindows.h"
#include "scenes/MenuLook.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/Graphic.h"
#include "ui/LayoutRect.h"
#include "ui/Text.h"
#include "ui/UISystem.h"
#include "ui/UiCommands.h"

using eng::Log;
using eng::Preferences;
namespace bridge = eng::bridge;

namespace {

// The share plug-in's stand-in: records each call.
struct FakePlugIn : bridge::NativeClass {
  std::vector<std::string> calls;
  bridge::Value CallStatic(std::string_view method, const bridge::Arguments& args) override {
    std::string c(method);
    for (const auto& a : args) c += " " + bridge::ValueText(a);
    calls.push_back(c);
    // The empty value is enough for the caller to count the call as a success: with this class
    // registered, FacebookShare returns true and the payment follows.
    return {};
  }
};

// Builds the manager and the pop-up canvas together, then leaves the outcome of each video to the
// case, which reports it through VideoWatchedSuccessfully. Payments are read from the coin total,
// mostly as a difference from a value taken just before the step under test.
class RewardsTest : public MenuFixture {
 protected:
  RewardsTest() {
    // Has to be stored before the manager exists, so that the start-up finds the welcome gift
    // marked as given. Some cases compare the total itself with 0, 50 or 100, and a payment at
    // start-up would shift those.
    Preferences::SetString(AdManager::kWelcomeGiftKey, "true");
    Build([this] {
      eng::SceneObject* go = engine.CreateObject("AdManager");
      // The manager's object has to outlive a scene change, because a payment started in MenuScene
      // is expected to arrive in City.
      go->AddComponent<KeepAliveOnLoad>();
      ads = go->AddComponent<AdManager>();
      scenes::CreatePopUpCanvas();
    });
    ads->SkipStartUp();
    net.reportOutcome = false;
    ads->networks = &net;
    ads->links.showToast = [this](const std::string& m) { toasts.push_back(m); };
    ads->links.openURL = [this](const std::string& url) { opened.push_back(url); };
    // With a single code in the rotation, each video goes to the same network, whatever turns came
    // before it.
    ads->RotationVideoAdsList = {2};
    Frames(1);
    // Set after the first frame, so that it replaces whatever index the start-up left. 0 is the
    // one valid position in a rotation of one entry.
    ads->AdIndexAtVideoRAdsList = 0;
  }

  int Coins() const { return StaticVariables::iTotalCoins(); }
  // These accessors read the static instance at each call and dereference it unchecked, so they
  // hold only while the canvas built by the constructor is there.
  CoinsClaimPopHandler& claim() { return *CoinsClaimPopHandler::instance; }
  RatePopHandler& rate() { return *RatePopHandler::instance; }
  SharePopHandler& share() { return *SharePopHandler::instance; }
  std::shared_ptr<FakePlugIn> RegisterPlugIn() {
    auto p = std::make_shared<FakePlugIn>();
    bridge::NativeBridge::Get().RegisterClass(AdManager::kPlugInClass, p);
    return p;
  }

  VideoNetworks net;
  AdManager* ads = nullptr;
  std::vector<std::string> toasts, opened;
};

TEST_F(RewardsTest, TheStartUpCanvasWiresEveryPopUpAndTheyStartHidden) {
  ASSERT_NE(RewardCallbacksHandler::instance, nullptr);
  // The reward handler shares the manager's object although the set-up above adds only two
  // components to it, so it lives and is kept alive together with the manager.
  EXPECT_EQ(&RewardCallbacksHandler::instance->sceneObject(), &ads->sceneObject());
  for (eng::Component* c : std::vector<eng::Component*>{CoinsClaimPopHandler::instance, RatePopHandler::instance,
                                                         SharePopHandler::instance, PreLFPage::instance,
                                                         LevelFailSample::instance}) {
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->sceneObject().selfActive()) << c->sceneObject().name;
    EXPECT_TRUE(c->sceneObject().transform().root()->sceneObject().keptAlive());
  }
  // The manager reaches the pop-ups through these links, not through the classes themselves; an
  // empty one would leave a due pop-up or a video reward with nowhere to go.
  EXPECT_TRUE(ads->links.openRatePopUp && ads->links.openSharePopUp && ads->links.videoRewardCallback);
  EXPECT_EQ(rate().FillStars.size(), 5u);
  EXPECT_EQ(rate().StoreLink, "market://details?id=com.sniperstrike.city");
  // The welcome page and the three reward pop-ups are the canvas's pop-ups; the pre-fail and
  // level-fail pages stay with the loading overlay among its last three children.
  ASSERT_EQ(ads->Allpopups.size(), 4u);
  EXPECT_EQ(ads->Allpopups[1], &claim().sceneObject());
  EXPECT_EQ(ads->Allpopups[2], &rate().sceneObject());
  EXPECT_EQ(ads->Allpopups[3], &share().sceneObject());
}

// ShowRewardVideo notes the amount and the type, and the later report decides whether they are
// paid. Payment needs all three: a watched video, the type Coins and no waiting continuation.
TEST_F(RewardsTest, ACoinVideoPaysOnlyWhenWatchedToItsReward) {
  struct Case {
    const char* name;
    RewardType type;
    bool watched;
    bool continuationPending;
    int paid;
  };
  const Case cases[] = {
      {"watched", RewardType::Coins, true, false, 1000},
      {"closed early", RewardType::Coins, false, false, 0},
      {"watched, not a coin reward", RewardType::DoubleCoins, true, false, 0},
      // The pending continuation takes the outcome; the coin path pays nothing.
      {"watched while a continuation waits", RewardType::Coins, true, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The paying case leaves the pop-up open, and the next one expects it closed unless it pays as
    // well.
    claim().Close();
    std::vector<bool> continuation;
    // A waiting continuation is called once with the outcome and takes precedence over the coin
    // path, so the 1000 coins of that case stay unpaid although the video was watched.
    if (c.continuationPending) ads->RewardSuccessEvent = [&](bool r) { continuation.push_back(r); };
    const int before = Coins();
    ads->ShowRewardVideo(1000, c.type);
    ads->VideoWatchedSuccessfully(c.watched);
    Frames(1);
    EXPECT_EQ(Coins() - before, c.paid);
    EXPECT_EQ(claim().isOpen(), c.paid > 0);
    if (c.paid > 0) {
      EXPECT_EQ(claim().Desc->text, "Thank you for Watching!");
      EXPECT_EQ(claim().RewardDesc->text, "Your reward 1000 Coins");
    }
    EXPECT_EQ(continuation.size(), c.continuationPending ? 1u : 0u);
  }
}

// The reason picks the text and the type decides whether the pop-up opens. Three reasons have a
// sentence of their own, Notification and Other clear the text, and the rest leave it alone. An
// amount of zero or less is refused before anything else changes.
TEST_F(RewardsTest, AddCoinsPicksTheThankYouByReasonAndSkipsThePopUpForGiftAndExtraVideo) {
  struct Case {
    int coins;
    RewardDescType reason;
    RewardType type;
    bool opens;
    const char* desc;  // after the pop-up had "before"
    int paid;
  };
  const Case cases[] = {
      {300, RewardDescType::WatchVideo, RewardType::Coins, true, "Thank you for Watching!", 300},
      {300, RewardDescType::Sharing, RewardType::Coins, true, "Thank you for Sharing!", 300},
      {300, RewardDescType::Rating, RewardType::Coins, true, "Thank you for Rating!", 300},
      {300, RewardDescType::Notification, RewardType::Coins, true, "", 300},
      {300, RewardDescType::Other, RewardType::Coins, true, "", 300},
      {300, RewardDescType::WelcomeGift, RewardType::Coins, true, "before", 300},
      {300, static_cast<RewardDescType>(42), RewardType::Coins, true, "before", 300},
      {300, RewardDescType::WelcomeGift, RewardType::WelcomeGift, false, "before", 300},
      {300, RewardDescType::WatchVideo, RewardType::WatchVideoAgain, false, "before", 300},
      {0, RewardDescType::WatchVideo, RewardType::Coins, false, "before", 0},
      {-50, RewardDescType::WatchVideo, RewardType::Coins, false, "before", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.coins) + " " + std::string(RewardDescTypeName(c.reason)) + " " +
                 std::string(RewardTypeName(c.type)));
    claim().Close();
    // A marker text tells a description that was cleared from one that was never touched: the
    // first reads "", the second still "before".
    claim().Desc->text = "before";
    const int before = Coins();
    RewardCallbacksHandler::instance->AddCoins(c.coins, c.reason, c.type);
    EXPECT_EQ(Coins() - before, c.paid);
    EXPECT_EQ(claim().isOpen(), c.opens);
    EXPECT_EQ(claim().Desc->text, c.desc);
  }
}

TEST_F(RewardsTest, ATotalNearTheLargestIsCappedNotWrapped) {
  // The total starts at 2147483637, so adding 1000 would pass the largest 32-bit value by 990. The
  // sum has to stop at 2147483647, where a plain 32-bit addition would overflow.
  StaticVariables::iTotalCoins(std::numeric_limits<int32_t>::max() - 10);
  RewardCallbacksHandler::instance->AddCoins(1000, RewardDescType::WatchVideo, RewardType::Coins);
  EXPECT_EQ(Coins(), std::numeric_limits<int32_t>::max());
}

TEST_F(RewardsTest, TheClaimPopUpSlidesInAndItsCloseButtonPopsInAfterTwoAndAHalfSeconds) {
  RewardCallbacksHandler::instance->AddCoins(100, RewardDescType::WatchVideo, RewardType::Coins);
  Frames(1);
  EXPECT_GT(claim().PopUp->transform().localPosition().y, 100.f);
  EXPECT_FLOAT_EQ(claim().CloseBtn->transform().localScale().x, 0.f);
  Seconds(0.5);
  EXPECT_NEAR(claim().PopUp->transform().localPosition().y, 0.f, 1.f);
  // This brings the clock to about 2.4 s after the opening, just short of the pop-in. The next
  // wait ends at about 3.1 s, so the growth from 0 to 1 has to finish within 0.6 s.
  Seconds(1.9);
  EXPECT_FLOAT_EQ(claim().CloseBtn->transform().localScale().x, 0.f);
  Seconds(0.7);
  EXPECT_NEAR(claim().CloseBtn->transform().localScale().x, 1.f, 1e-3);
  // A second opening while the first pop-in runs starts it again.
  claim().Open(100, RewardDescType::WatchVideo);
  Frames(1);
  EXPECT_FLOAT_EQ(claim().CloseBtn->transform().localScale().x, 0.f);
}

// The click alone leaves the pop-up open; the watched outcome is what closes it. The extra reward
// then goes out under a type that does not open the pop-up again.
TEST_F(RewardsTest, TheExtraVideoPaysWithTwoToastsAndNoNewPopUpOnlyWhenWatched) {
  for (bool watched : {false, true}) {
    SCOPED_TRACE(watched ? "watched" : "closed early");
    toasts.clear();
    claim().Open(1000, RewardDescType::WatchVideo);
    const int before = Coins();
    claim().WatchVideoClick();
    ads->VideoWatchedSuccessfully(watched);
    EXPECT_EQ(Coins() - before, watched ? ads->RewardToWatchAnotherVideo : 0);
    // The pop-up stays up after a video closed early, so the offer can be taken again.
    EXPECT_EQ(claim().isOpen(), !watched);
    // Two separate messages announce the same 200 coins and differ only in the capital C, so the
    // exact list shows that each was sent once and in which order.
    const std::vector<std::string> expected =
        watched ? std::vector<std::string>{"200 coins added successfully", "200 Coins added successfully"}
                : std::vector<std::string>{};
    EXPECT_EQ(toasts, expected);
  }
}

TEST_F(RewardsTest, TheRatePopUpHoldsTheCompletePageAndPaysTwoSecondsAfterRate) {
  ads->RatingPopInLevels = {3};
  ads->RateCoins = 100;
  ads->RateDesc = "Rate us!";
  int released = 0, told = 0;
  // The event is static and outlives this case, while the listener refers to a local counter. The
  // id is kept so that the listener can be removed at the end.
  const int id = RatePopHandler::RateSuccessCallBack.AddListener([&] { ++told; });
  ads->ShowRatePopWithCallback(3, [&] { ++released; });
  // The pop-up opens one second after the request: still closed at 0.9 s, open at 1.1 s. The
  // page's continuation is held until the pop-up closes.
  Seconds(0.9);
  EXPECT_FALSE(rate().isOpen());
  Seconds(0.2);
  ASSERT_TRUE(rate().isOpen());
  EXPECT_EQ(rate().Desc->text, "Rate us!");
  EXPECT_EQ(rate().litStars(), 0);
  EXPECT_FALSE(rate().RateBtn->selfActive() || rate().ThankYouBtn->selfActive());
  EXPECT_EQ(released, 0);
  rate().StarClick(4);
  ASSERT_TRUE(rate().RateBtn->selfActive());
  const int before = Coins();
  // One click releases the page, tells the listeners, closes the pop-up, stores the rating and
  // opens the store link, all before returning. Only the coins are left for later.
  rate().RateClick();
  EXPECT_EQ(released, 1);
  EXPECT_EQ(told, 1);
  EXPECT_FALSE(rate().isOpen());
  EXPECT_EQ(Preferences::GetString("IsRated", ""), "true");
  EXPECT_EQ(opened, std::vector<std::string>{"market://details?id=com.sniperstrike.city"});
  // The payment is due 2 s after the click, so nothing may have arrived at 1.9 s, and the 100
  // coins must be there at 2.1 s.
  Seconds(1.9);
  EXPECT_EQ(Coins(), before);
  Seconds(0.2);
  EXPECT_EQ(Coins() - before, 100);
  EXPECT_TRUE(claim().isOpen());
  EXPECT_EQ(claim().Desc->text, "Thank you for Rating!");
  // Rated: the check no longer opens it, and the next page goes on at once.
  ads->ShowRatePopWithCallback(3, [&] { ++released; });
  // No frame has run since the request, so the release happens inside the call. The wait that
  // follows outlasts the one-second opening delay and shows that no second release comes.
  EXPECT_EQ(released, 2);
  Seconds(2);
  EXPECT_EQ(released, 2);
  RatePopHandler::RateSuccessCallBack.RemoveListener(id);
}

// Four stars is where the choice turns from the thank-you button to the rate button. The lit count
// only grows while the pop-up is open, so after 5 then 2 it stays at 5 although the button follows
// the 2.
TEST_F(RewardsTest, StarsLightUpToTheChoiceAndPickRateOrThankYou) {
  struct Case {
    std::vector<int> clicks;
    int lit;
    bool rateShown;
  };
  const Case cases[] = {
      {{3}, 3, false}, {{4}, 4, true}, {{5}, 5, true}, {{1}, 1, false},
      {{5, 2}, 5, false},  // lit stars stay lit; the last choice decides the button
      {{2, 4}, 4, true},   {{0}, 1, false},  {{9}, 5, true},  // outside 1..5: clamped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.clicks));
    // Opening puts all stars out again; without that, the single star of the fourth case would
    // still show the five of the case before.
    rate().Open();
    for (int n : c.clicks) rate().StarClick(n);
    EXPECT_EQ(rate().litStars(), c.lit);
    EXPECT_EQ(rate().RateBtn->selfActive(), c.rateShown);
    EXPECT_EQ(rate().ThankYouBtn->selfActive(), !c.rateShown);
    rate().Close();
  }
}

TEST_F(RewardsTest, EveryWayOfClosingTheRatePopUpReleasesThePageOnceAndOnlyRatePays) {
  ads->RatingPopInLevels = {7};
  ads->RateCoins = 100;
  struct Case {
    const char* name;
    void (RatePopHandler::*close)();
    const char* isRated;
    int paid;
  };
  const Case cases[] = {
      {"rate", &RatePopHandler::RateClick, "true", 100},
      {"thank you", &RatePopHandler::ThankYouClick, "true", 0},
      {"close button", &RatePopHandler::Close, "false", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first two cases store "true", and with that in place the next request would release the
    // page at once without opening the pop-up.
    Preferences::DeleteKey("IsRated");
    int released = 0;
    ads->ShowRatePopWithCallback(7, [&] { ++released; });
    Seconds(1.1);
    ASSERT_TRUE(rate().isOpen());
    rate().StarClick(c.paid > 0 ? 5 : 2);
    const int before = Coins();
    (rate().*c.close)();
    rate().Close();  // a second close releases nothing more
    // Goes past the 2 s payment delay, so the cases that expect 0 would also notice a late
    // payment.
    Seconds(2.1);
    EXPECT_EQ(released, 1);
    EXPECT_EQ(Preferences::GetString("IsRated", "false"), c.isRated);
    EXPECT_EQ(Coins() - before, c.paid);
    claim().Close();
  }
}

TEST_F(RewardsTest, ClosingAllPopUpsHidesThemAndReleasesAPageWaitingForTheRatePopUp) {
  EXPECT_FALSE(AdManager::Checkanyactivepopupmethod());
  ads->RatingPopInLevels = {7};
  Preferences::DeleteKey("IsRated");
  int released = 0;
  ads->ShowRatePopWithCallback(7, [&] { ++released; });
  Seconds(1.1);
  // Two pop-ups are showing at the same time, so closing them must go through the whole list and
  // not stop at the first.
  share().Open();
  ASSERT_TRUE(rate().isOpen());
  EXPECT_TRUE(AdManager::Checkanyactivepopupmethod());
  AdManager::CloseAllactivepopups();
  EXPECT_FALSE(AdManager::Checkanyactivepopupmethod());
  EXPECT_FALSE(rate().sceneObject().selfActive());
  EXPECT_FALSE(share().sceneObject().selfActive());
  EXPECT_EQ(released, 1);
  AdManager::CloseAllactivepopups();  // nothing showing: nothing more is released
  EXPECT_EQ(released, 1);
  // Being closed along with the others does not count as a rating, so the rate pop-up can still be
  // offered later.
  EXPECT_EQ(Preferences::GetString("IsRated", "false"), "false");
}

TEST_F(RewardsTest, ShareSendsTheLinkThroughThePlugInAndPaysTwoSecondsLater) {
  auto plugIn = RegisterPlugIn();
  ads->ShareUrl = "https://example.org/game";
  ads->ShareCoins = 300;
  ads->ShareDesc = "Share it!";
  ads->SharingPopInLevels = {5};
  EXPECT_TRUE(ads->CheckAndDisplayPopUp(5));
  Seconds(1.1);
  ASSERT_TRUE(share().isOpen());
  EXPECT_EQ(share().Desc->text, "Share it!");
  // The pop-up opened about 1 s after the request, so it has now been up for 2.4 s. Its close
  // button keeps the same 2.5 s wait as the one of the coin claim.
  Seconds(2.3);
  EXPECT_FLOAT_EQ(share().CloseBtn->transform().localScale().x, 0.f);
  Seconds(0.8);
  EXPECT_NEAR(share().CloseBtn->transform().localScale().x, 1.f, 1e-3);
  const int before = Coins();
  share().ShareClick();
  EXPECT_FALSE(share().isOpen());
  EXPECT_EQ(plugIn->calls, std::vector<std::string>{"FBShare https://example.org/game"});
  EXPECT_EQ(Preferences::GetString("IsFBShared", ""), "true");
  Seconds(2.1);
  EXPECT_EQ(Coins() - before, 300);
  EXPECT_EQ(claim().Desc->text, "Thank you for Sharing!");
  // The level is still in the list; the stored share is what now keeps the pop-up from being due.
  EXPECT_FALSE(ads->CheckAndDisplayPopUp(5));
}

// No plug-in is registered here. The pop-up still closes on the click, but neither the payment nor
// the stored mark may follow, because the mark would stop the pop-up from coming back.
TEST_F(RewardsTest, AShareThePlugInCannotTakePaysNothingAndOffersItselfAgain) {
  ads->ShareCoins = 300;
  Log::Capture log;
  share().Open();
  share().ShareClick();
  ads->FacebookShare(500);
  ads->ShareIT();
  Seconds(3);
  EXPECT_EQ(Coins(), 0);
  EXPECT_FALSE(claim().isOpen());
  EXPECT_FALSE(share().isOpen());
  EXPECT_FALSE(Preferences::HasKey("IsFBShared"));
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "------ FBShare failed: "));
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "------ shareIt failed: "));
}

TEST_F(RewardsTest, FacebookShareAndShareITCallThePlugIn) {
  auto plugIn = RegisterPlugIn();
  ads->ShareUrl = "https://example.org/g";
  const int before = Coins();
  // An amount of 0 still shares and reports success but adds no coins, so only the 250 of the
  // second call reach the total.
  EXPECT_TRUE(ads->FacebookShare(0));
  EXPECT_TRUE(ads->FacebookShare(250));
  ads->ShareIT();
  Seconds(2.1);
  EXPECT_EQ(plugIn->calls, (std::vector<std::string>{"FBShare https://example.org/g", "FBShare https://example.org/g",
                                                     "shareIt 2"}));
  EXPECT_EQ(Coins() - before, 250);
}

TEST_F(RewardsTest, PaymentsAfterTheirPageHasGoneArePaidOnce) {
  engine.RegisterScene("MenuScene", 1, [] {});
  engine.RegisterScene("City", 2, [] {});
  engine.LoadScene("MenuScene");
  Frames(1);
  // A coin video from the menu and a rating's delayed payment, both ending in the city.
  ads->ShowRewardVideo(1000, RewardType::Coins);
  // The delay runs on the manager, so it goes on through the scene change. Two frames in the city
  // are far less than 2 s, which is why the total read after them includes neither the 100 nor the
  // 1000.
  ads->StartAddCoinsWithDelay(2.f, 100, RewardDescType::Rating);
  engine.LoadScene("City");
  Frames(2);
  const int before = Coins();
  ads->VideoWatchedSuccessfully(true);
  Seconds(2.1);
  EXPECT_EQ(Coins() - before, 1100);
  EXPECT_TRUE(claim().isOpen());
  // The waterfall reports once; a stray second report of a false outcome pays nothing.
  ads->VideoWatchedSuccessfully(false);
  Seconds(3);
  EXPECT_EQ(Coins() - before, 1100);
}

TEST_F(RewardsTest, WithoutTheRewardHandlerADelayedPaymentStillReachesTheTotal) {
  // The frame after this lets the removal take effect, and the static instance must then be null;
  // the manager has to check for that when the payment falls due.
  engine.Destroy(RewardCallbacksHandler::instance);
  Frames(1);
  ASSERT_EQ(RewardCallbacksHandler::instance, nullptr);
  ads->StartAddCoinsWithDelay(2.f, 100, RewardDescType::Sharing);
  Seconds(2.1);
  // The manager adds the coins to the total itself here. What is lost without the handler is the
  // pop-up, not the payment.
  EXPECT_EQ(Coins(), 100);
  EXPECT_FALSE(claim().isOpen());
}

TEST_F(RewardsTest, ThePreFailPageReportsOffersContinueAndClosesIntoTheLevelFailPage) {
  PreLFPage& p = *PreLFPage::instance;
  Log::Capture log;
  p.Open();
  EXPECT_TRUE(log.Contains("----- RunActions pageType=PreLF Currentlevelnumber1"));
  EXPECT_EQ(p.Desc->text, "Click To Continue To Resume.");
  EXPECT_TRUE(p.ContinueBtn->selfActive());
  EXPECT_FALSE(p.WatchToContinueBtn->selfActive() || p.ResumeAlwaysBtn->selfActive());
  // This close button comes much sooner than those of the reward pop-ups: still hidden at 0.45 s
  // and at full size by 1.15 s.
  Seconds(0.45);
  EXPECT_FLOAT_EQ(p.CloseBtn->transform().localScale().x, 0.f);
  Seconds(0.7);
  EXPECT_NEAR(p.CloseBtn->transform().localScale().x, 1.f, 1e-3);
  // The two ways out differ: continuing just closes the page, while Close also opens the
  // level-fail page. Continue comes first, so the level-fail page can be seen still closed.
  p.ContinueBtnClick();
  EXPECT_FALSE(p.isOpen());
  EXPECT_FALSE(LevelFailSample::instance->isOpen());
  p.Open();
  p.Close();
  EXPECT_FALSE(p.isOpen());
  EXPECT_TRUE(LevelFailSample::instance->isOpen());
}

TEST_F(RewardsTest, EveryPopUpIsReadableAndPressableOnEveryWindow) {
  // The configured texts, the longest the pop-ups show.
  ads->RateDesc = "Enjoying City Sniper Strike? Rate us 5 stars and get 500 coins!";
  ads->ShareDesc = "Share City Sniper Strike with your friends and get 300 coins!";
  struct State {
    const char* name;
    std::function<eng::SceneObject*()> open;
  };
  const State states[] = {
      {"coin claim", [&] { claim().Open(123456, RewardDescType::WatchVideo); return &claim().sceneObject(); }},
      {"rate, four stars", [&] { rate().Open(); rate().StarClick(4); return &rate().sceneObject(); }},
      {"rate, two stars", [&] { rate().Open(); rate().StarClick(2); return &rate().sceneObject(); }},
      {"share", [&] { share().Open(); return &share().sceneObject(); }},
      {"pre-fail", [&] { PreLFPage::instance->Open(); return &PreLFPage::instance->sceneObject(); }},
      {"level fail", [&] { LevelFailSample::instance->Open(); return &LevelFailSample::instance->sceneObject(); }},
  };
  auto* ui = eng::ui::UISystem::Current();
  // One canvas holds all the pages, so its scale factor, read again for each window, serves the
  // check of each state.
  auto* canvas = claim().sceneObject().transform().root()->sceneObject().GetComponent<eng::ui::Canvas>();
  for (const State& st : states) {
    eng::SceneObject* page = st.open();
    Seconds(3.5);  // the slide-in and the close button's pop-in are over
    for (const WindowSize& w : kLayoutWindows) {
      SCOPED_TRACE(std::string(st.name) + " " + std::to_string(w.width) + "x" + std::to_string(w.height));
      const float W = float(w.screen.width), H = float(w.screen.height);
      // The screen and the UI system each keep a size and have to agree; the frame after them lets
      // the layout settle before anything is measured.
      eng::Screen::SetSize(w.screen.width, w.screen.height);
      ui->SetScreenSize({W, H});
      Frames(1);
      // A caption or a title must fit on one line; a description may wrap.
      support::CheckReadable({page}, W, H, canvas->scaleFactor(), scenes::menu::kMinTouch, 30, {"Desc"});
    }
    // The window size outlasts the state, so it is put back before the next page opens and slides
    // in.
    eng::Screen::SetSize(1280, 720);
    ui->SetScreenSize({1280.f, 720.f});
    // Hidden directly and not through Close, because closing the pre-fail page would open the
    // level-fail page on top of the state that follows.
    page->SetActive(false);
  }
}

class ButtonsTest : public RewardsTest {
 protected:
  // Puts a handler on an object that already has its Button, then runs a frame so that the
  // handler's start-up is over before a case presses it. The returned pointer belongs to the
  // engine's object.
  template <class C>
  C* OnButton(const std::string& name) {
    C* c = nullptr;
    Build([&] {
      eng::SceneObject* go = engine.CreateObject(name);
      go->AddComponent<eng::ui::Button>();
      c = go->AddComponent<C>();
    });
    Frames(1);
    return c;
  }
  static eng::ui::Button& ButtonOf(eng::Component* c) { return *c->sceneObject().GetComponent<eng::ui::Button>(); }
};

TEST_F(ButtonsTest, TheRateButtonOpensThePopUpAndTurnsOffOnceRated) {
  auto* b = OnButton<RateBtnHandler>("RateBtn");
  EXPECT_TRUE(ButtonOf(b).interactable);
  EXPECT_EQ(RatePopHandler::RateSuccessCallBack.listenerCount(), 1u);
  // Despite its name, this runs the listeners before it returns: the pop-up is expected open on
  // the next line with no frame in between.
  ButtonOf(b).onClick.CallLater();
  ASSERT_TRUE(rate().isOpen());
  rate().StarClick(2);
  rate().ThankYouClick();
  // The thank-you choice counts as a rating too, so the button hears the success event and turns
  // off although no store page was opened.
  EXPECT_FALSE(ButtonOf(b).interactable);
  b->FailCallBack();
  EXPECT_TRUE(ButtonOf(b).interactable);
  // Inactive, it hears nothing.
  b->sceneObject().SetActive(false);
  // The handler listens only while its object is active; a listener left on the static event would
  // keep being called for a button that is out of use.
  EXPECT_EQ(RatePopHandler::RateSuccessCallBack.listenerCount(), 0u);
  // A later start after rating: off from the first frame.
  auto* later = OnButton<RateBtnHandler>("RateBtn2");
  // This button never heard the event. It reads the rating stored by the thank-you click when it
  // starts.
  EXPECT_FALSE(ButtonOf(later).interactable);
}

TEST_F(ButtonsTest, TheSocialButtonsCallTheirOperation) {
  auto plugIn = RegisterPlugIn();
  int lb = 0, ach = 0;
  ads->links.showLeaderBoards = [&] { ++lb; };
  ads->links.showAchievements = [&] { ++ach; };
  ads->ShareUrl = "https://example.org/s";
  auto* share = OnButton<FBShareHandler>("Share");
  share->RewardCoins = 50;
  ButtonOf(share).onClick.CallLater();
  ButtonOf(OnButton<ShowLBHandler>("LB")).onClick.CallLater();
  ButtonOf(OnButton<ShowAchHandler>("Ach")).onClick.CallLater();
  // Waits out the 2 s payment delay of the share; the leaderboard and achievement calls need no
  // such wait.
  Seconds(2.1);
  EXPECT_EQ(plugIn->calls, std::vector<std::string>{"FBShare https://example.org/s"});
  EXPECT_EQ(Coins(), 50);
  EXPECT_EQ(lb, 1);
  EXPECT_EQ(ach, 1);
}

}  // namespace
