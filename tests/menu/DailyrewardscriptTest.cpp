// The daily reward pop-up: hidden until the pacing engine opens it, a new look each time (the
// index stored), buttons 3 s after opening (the timer paused while a menu ad is open), 1000 coins
// for Claim and 2000 for a video watched to the end.
#include "menu/Dailyrewardscript.h"

#include <algorithm>
#include <string>
#include <vector>

#include "MenuFixture.h"
#include "ads/AdManager.h"
#include "ads/AdNetworks.h"
#include "core/SceneObject.h"
#include "prefs/Preferences.h"
#include "state/StaticVariables.h"
#include "support/VideoNetworks.h"
#include "tween/Tween.h"

namespace {

using eng::Preferences;
using eng::SceneObject;


class DailyrewardscriptTest : public MenuFixture {
 protected:
  // The start-up scene's AdManager, started; then the pop-up as a scene builds it.
  Dailyrewardscript* Make(int variants = 3) {
    // A test may call Make several times. The AdManager of the first call is kept and reused, and
    // the frame after its creation lets it start before the pop-up is built.
    if (!AdManager::instance) {
      Build([this] { engine.CreateObject("AdManager")->AddComponent<AdManager>(); });
      Frames(1);
    }
    Dailyrewardscript* d = nullptr;
    // The lists are filled after AddComponent but inside the batch, so the pop-up wakes with its
    // looks and buttons in place. The range check of the stored look depends on that: it compares
    // the index with the number of looks.
    Build([&] {
      SceneObject* page = engine.CreateObject("DailyReward");
      d = page->AddComponent<Dailyrewardscript>();
      for (int i = 0; i < variants; ++i)
        d->Rewardpopuptypes.push_back(engine.CreateObject("Variant" + std::to_string(i), &page->transform()));
      for (const char* b : {"Claim", "WatchVideo"})
        d->Allclaimsbuttons.push_back(engine.CreateObject(b, &page->transform()));
    });
    return d;
  }
  // Lists the indexes of the objects whose own active flag is set, in rising order, so a test can
  // compare the whole result with a vector. A hidden parent does not change the answer.
  static std::vector<int> Shown(const std::vector<SceneObject*>& objects) {
    std::vector<int> shown;
    for (size_t i = 0; i < objects.size(); ++i)
      if (objects[i]->selfActive()) shown.push_back(int(i));
    return shown;
  }
  static bool ButtonsShown(const Dailyrewardscript& d) {
    return std::all_of(d.Allclaimsbuttons.begin(), d.Allclaimsbuttons.end(), [](SceneObject* b) { return b->selfActive(); });
  }
};

TEST_F(DailyrewardscriptTest, StartsHiddenAndOffersItselfToThePacingEngineWhileItExists) {
  Dailyrewardscript* d = Make();
  EXPECT_EQ(Dailyrewardscript::Obj, d);
  EXPECT_FALSE(d->sceneObject().selfActive());
  EXPECT_FALSE(d->Popupopened);
  EXPECT_TRUE(Shown(d->Rewardpopuptypes).empty());
  ASSERT_TRUE(AdManager::instance->links.enableDailyrewardpopup);

  AdManager::instance->Opensessionbasedpopups();
  EXPECT_TRUE(d->sceneObject().selfActive());
  EXPECT_TRUE(d->Popupopened);
  EXPECT_TRUE(AdManager::instance->Sessionpopupopened);

  // Destroy takes effect with the next frame, hence the step before the pointer and the link are
  // checked.
  eng::Destroy(&d->sceneObject());
  Frames(1);
  EXPECT_EQ(Dailyrewardscript::Obj, nullptr);
  EXPECT_FALSE(AdManager::instance->links.enableDailyrewardpopup);
}

TEST_F(DailyrewardscriptTest, EachOpeningShowsTheNextLookAndStoresTheOneAfter) {
  Dailyrewardscript* d = Make();
  eng::Log::Capture log;
  // Opening n, counted from 0, shows look n % 3 and stores (n % 3 + 1) % 3: opening 2 shows 2 and
  // stores 0, opening 3 shows 0 and stores 1, which is why the fifth opening below finds look 1.
  const std::vector<int> stored = {1, 2, 0, 1};
  for (int open = 0; open < 4; ++open) {
    SCOPED_TRACE(open);
    d->EnableDailyrewardpopup();
    EXPECT_TRUE(log.Contains("DailyReward popuptype=" + std::to_string(open % 3)));
    EXPECT_TRUE(d->Rewardpopuptypes[size_t(open % 3)]->selfActive());
    EXPECT_TRUE(Shown(d->Allclaimsbuttons).empty());
    EXPECT_EQ(Preferences::GetInt(Dailyrewardscript::kPopupTypeKey, -1), stored[size_t(open)]);
    d->ClaimRewardbuttonfunction();
  }
  // It comes down from 1000 above its place and settles there in 0.4 s.
  d->EnableDailyrewardpopup();
  SceneObject* v = d->Rewardpopuptypes[1];
  EXPECT_NEAR(v->transform().localPosition().y, 1000.f, 1e-3f);
  Seconds(0.45);
  EXPECT_NEAR(v->transform().localPosition().y, 0.f, 1e-3f);
}

TEST_F(DailyrewardscriptTest, AStoredLookOutOfRangeStartsAgainAtTheFirst) {
  struct Case {
    int stored;
    int first;
    bool warned;
  };
  // With three looks the valid indexes are 0 to 2, so 2 and 3 sit on either side of the limit. The
  // large value tells a reset from a remainder: 1 << 30 leaves 1 when divided by 3, yet look 0 is
  // expected.
  for (const Case& c : {Case{2, 2, false}, Case{3, 0, true}, Case{-3, 0, true}, Case{1 << 30, 0, true}}) {
    SCOPED_TRACE(c.stored);
    // The index is read while the pop-up is built, so the store is set and the log captured before
    // Make.
    Preferences::SetInt(Dailyrewardscript::kPopupTypeKey, c.stored);
    eng::Log::Capture log;
    Dailyrewardscript* d = Make();
    EXPECT_EQ(d->Popuptype, c.first);
    EXPECT_EQ(log.Contains(eng::LogLevel::Warning, "under \"Dailyrewardpopup\" is not one of the 3"), c.warned);
    d->Open();
    EXPECT_EQ(Shown(d->Rewardpopuptypes), std::vector<int>{c.first});
    eng::Destroy(&d->sceneObject());
    Frames(1);
  }
  // No looks at all: it still opens and pays.
  Dailyrewardscript* bare = Make(0);
  bare->Open();
  EXPECT_TRUE(bare->sceneObject().selfActive());
  bare->ClaimRewardbuttonfunction();
  EXPECT_EQ(StaticVariables::iTotalCoins(), 1000);
}

TEST_F(DailyrewardscriptTest, ButtonsComeThreeSecondsAfterOpeningWithTheTimerPausedUnderAMenuAd) {
  Dailyrewardscript* d = Make();
  d->Open();
  Seconds(2.9);
  EXPECT_FALSE(ButtonsShown(*d));
  Seconds(0.15);
  EXPECT_TRUE(ButtonsShown(*d));
  // They pop in from nothing to their size.
  EXPECT_LT(d->Allclaimsbuttons[0]->transform().localScale().x, 0.5f);
  Seconds(0.45);
  EXPECT_NEAR(d->Allclaimsbuttons[0]->transform().localScale().x, 1.f, 1e-4f);
  d->ClaimRewardbuttonfunction();

  d->timervalue = 0.f;
  d->Open();
  Seconds(2);
  // Two seconds count before the ad and the five under it do not. The 0.9 and 0.2 after it bring
  // the count to 2.9 and then 3.1, on either side of the limit.
  AdManager::instance->IsMenuadloaded = true;
  Seconds(5);
  EXPECT_FALSE(ButtonsShown(*d));
  AdManager::instance->IsMenuadloaded = false;
  Seconds(0.9);
  EXPECT_FALSE(ButtonsShown(*d));
  Seconds(0.2);
  EXPECT_TRUE(ButtonsShown(*d));
}

TEST_F(DailyrewardscriptTest, ClaimPays1000AndAVideoWatchedToTheEnd2000) {
  VideoNetworks videos;  // the test reports each outcome
  videos.reportOutcome = false;
  Dailyrewardscript* d = Make();
  // The AdManager belongs to the engine and outlives this local object, so the pointer is cleared
  // at the end of the test.
  AdManager::instance->networks = &videos;
  AdManager::instance->RotationVideoAdsList = {AdNetworkCode::AdMob};
  StaticVariables::iTotalCoins(50);

  d->Open();
  d->ClaimRewardbuttonfunction();
  EXPECT_EQ(StaticVariables::iTotalCoins(), 1050);
  EXPECT_FALSE(d->sceneObject().selfActive());

  struct Case {
    bool watched;
    int coins;
    bool open;
  };
  // An unwatched video leaves 1050 coins and the pop-up open, so the second round calls Open on
  // one already showing. A watched video adds 2000, giving 3050, and closes it.
  for (const Case& c : {Case{false, 1050, true}, Case{true, 3050, false}}) {
    SCOPED_TRACE(c.watched);
    d->Open();
    AdManager::instance->AdIndexAtVideoRAdsList = 0;
    const int before = videos.shown;
    d->Watchvideorewardbuttonfunction();
    EXPECT_EQ(videos.shown, before + 1);
    EXPECT_EQ(StaticVariables::iTotalCoins(), 1050) << "nothing until the video ends";
    AdManager::instance->VideoWatchedSuccessfully(c.watched);
    EXPECT_EQ(StaticVariables::iTotalCoins(), c.coins);
    EXPECT_EQ(d->sceneObject().selfActive(), c.open);
  }

  // A video that ends after its pop-up went with the scene still pays.
  d->Open();
  AdManager::instance->AdIndexAtVideoRAdsList = 0;
  d->Watchvideorewardbuttonfunction();
  // From here d must not be used, as the object is gone after the frame. The reward still arrives
  // through the AdManager: 3050 + 2000 = 5050.
  eng::Destroy(&d->sceneObject());
  Frames(1);
  AdManager::instance->VideoWatchedSuccessfully(true);
  EXPECT_EQ(StaticVariables::iTotalCoins(), 5050);
  AdManager::instance->networks = nullptr;
}

}  // namespace
