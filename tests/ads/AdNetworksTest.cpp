// The waterfall of AllAdsHandler and FacebookAdHandler over the desktop ad networks: the show
// and fallback orders, the retries, the latch, the markers, and one outcome a video.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ads/AdManager.h"
#include "ads/AdNetworkObjects.h"
#include "ads/AllAdsHandler.h"
#include "ads/FacebookAdHandler.h"
#include "app/ScriptDriver.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "core/ScriptCommands.h"
#include "input/InputCommands.h"
#include "prefs/Preferences.h"
#include "runtime/StandardServices.h"
#include "sdk/ads/AdCommands.h"
#include "sdk/ads/AdService.h"
#include "sdk/ads/EngineAds.h"
#include "state/GameStatics.h"
#include "state/PersistAcrossScenes.h"
#include "state/StaticVariables.h"

using eng::Log;
using eng::Preferences;
using eng::sdk::AdPageAction;

namespace {

// Every network answers at once; Audience Network's videos play to their end (as bundled).
const std::string kInstant = R"({"AdMob": {"loadSeconds": 0}, "EngineAds": {"loadSeconds": 0},
                                 "Audience Network": {"loadSeconds": 0, "videoClosableEarly": false}})";

// The start-up scene's service objects over the standard services, in a world of their own.
struct AdWorld {
  // The settings go in before the handlers are created, so AdMob, which is already started when
  // the constructor returns, follows them from its first load. CurrentPageName is set last; it
  // ends the interstitial markers, as in Admob_Normal_Complete.
  explicit AdWorld(const std::string& settings = kInstant) {
    Log::SetQuiet(true);
    Preferences::OpenInMemory();
    ResetStatics();
    engine = std::make_unique<eng::Engine>();
    services = eng::AddStandardServices(*engine);
    sdk = services.ads;
    Use(settings);
    eng::SceneObject* go = engine->CreateObject("AdManager");
    go->AddComponent<PersistAcrossScenes>();
    ads = go->AddComponent<AdManager>();
    all = CreateAdNetworkObjects();
    fb = FacebookAdHandler::instance;
    // The lambda holds this, so a world has to stay where it was built. The unique_ptr member and
    // the declared destructor rule out copies and moves.
    ads->links.showToast = [this](const std::string& m) { toasts.push_back(m); };
    ads->RewardSuccessEvent = nullptr;
    Frames(1);
    ads->CurrentPageName = "Complete";
  }
  // The engine goes first, so whatever its components do while being destroyed still finds the
  // statics and the preferences in place.
  ~AdWorld() {
    engine.reset();
    ResetStatics();
    Preferences::Close();
    Log::SetQuiet(false);
  }

  // Can be called again in mid-test: the retry test switches AdMob from filling nothing to filling
  // its loads in the same world.
  void Use(const std::string& json) { sdk->UseSettings(eng::sdk::ParseAdNetworkSettings(json, {}, "test")); }
  void Frames(int n = 1) {
    for (int i = 0; i < n; ++i) engine->Step(1.0 / 60);
  }
  // Adding 0.5 rounds to the nearest frame, so a product that lands a hair under a whole number
  // does not lose one: Seconds(1) is 60 frames.
  void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }

  // --- Getting each network ready
  void StartAudienceNetwork() {
    // The flag stands at 0 in a fresh world. It is set directly here, where the first test goes
    // through AdNetworkConfigLinks.
    all->IsFBAdsOn = 1;
    fb->InitAdTypes();
  }
  // No load is requested for this network: with a load time of 0, starting it and stepping two
  // frames is enough for the show tests to find it ready.
  void StartEngineAds() {
    eng::sdk::EngineAds::Start(all->EngineAdsGameID);
    Frames(2);
  }
  // Audience Network has to be started before its load, which otherwise fails with "Audience
  // Network is not started". The two frames are the one in which the network answers and the one
  // in which the main thread runs the handler.
  void LoadPages(bool admob, bool audience) {
    if (audience) StartAudienceNetwork();
    if (admob) all->RequestAdmobInterstitial();
    if (audience) fb->LoadFBInterstitial();
    Frames(2);
  }
  void LoadVideos(bool admob, bool audience) {
    if (audience) StartAudienceNetwork();
    if (admob) all->RequestAdmobRewardBasedVideo();
    if (audience) fb->LoadFBRewardedVideo();
    Frames(2);
  }
  // Each outcome reported to AdManager, in order.
  void RecordOutcomes() {
    // The recorder installs itself again after each report, so a second report for the same video
    // would add an entry and break the comparisons, instead of meeting an empty event unnoticed.
    ads->RewardSuccessEvent = [this](bool r) {
      outcomes.push_back(r);
      RecordOutcomes();  // every video reports here
    };
  }

  // Gives an empty string when no page is up, so the case tables can write "nothing shown" as ""
  // and compare directly.
  std::string Showing() const { return sdk->page() ? sdk->page()->network : ""; }
  // The pointer to member lets one helper read loads, shows or completions. A network that has no
  // entry yet counts as 0, and the lookup adds none.
  long Count(const char* network, long eng::sdk::AdCounts::*field) const {
    auto it = sdk->counts().find(network);
    return it == sdk->counts().end() ? 0 : it->second.*field;
  }

  std::unique_ptr<eng::Engine> engine;
  eng::StandardServices services;
  // These four are borrowed. The components belong to scene objects of the engine, so they dangle
  // once their object is destroyed; the first test does not touch all or fb after that point.
  eng::sdk::AdService* sdk = nullptr;
  AdManager* ads = nullptr;
  AllAdsHandler* all = nullptr;
  FacebookAdHandler* fb = nullptr;
  std::vector<std::string> toasts;
  std::vector<bool> outcomes;
};

TEST(AdNetworks, TheObjectsBecomeAdManagersNetworksAndStartAdMob) {
  AdWorld w;
  EXPECT_EQ(w.ads->networks, w.all);
  EXPECT_EQ(AllAdsHandler::instance, w.all);
  EXPECT_EQ(&w.fb->sceneObject(), &w.all->sceneObject());
  EXPECT_TRUE(w.all->sceneObject().keptAlive());
  // A second call hands back the existing handler instead of building another pair.
  EXPECT_EQ(CreateAdNetworkObjects(), w.all);
  EXPECT_TRUE(eng::sdk::AdMob::started());
  EXPECT_EQ(w.all->AdmobRewardBasedVideo, eng::sdk::AdMob::VideoSlot());
  // The built-in rotations (1, 2, 3) hold EngineAds' code; nothing else starts before the
  // configuration has been read.
  EXPECT_TRUE(w.all->IsEnableEngineAdsInterstital);
  EXPECT_TRUE(w.all->IsEnableEngineAdsReward);
  EXPECT_FALSE(eng::sdk::EngineAds::started());
  EXPECT_FALSE(eng::sdk::AudienceNetwork::started());
  EXPECT_EQ(w.all->IsFBAdsOn, 0);

  // The setters write straight through to the live handler, but the networks start later, in
  // InitAdTypes, after the switch and the ids are in place.
  auto config = AdNetworkConfigLinks();
  config.setIsFBAdsOn(1);
  config.setFBInterstitialID("1_2");
  config.setFBRewardedID("3_4");
  EXPECT_EQ(w.all->IsFBAdsOn, 1);
  EXPECT_EQ(w.all->FBInterstitialID, "1_2");
  EXPECT_EQ(w.all->FBRewardedID, "3_4");
  w.all->InitAdTypes();
  EXPECT_TRUE(eng::sdk::EngineAds::started());
  EXPECT_TRUE(eng::sdk::AudienceNetwork::started());

  // Destruction takes effect during the next frame, which is why the log capture can be opened
  // after this call. The handlers then have to clear AdManager's pointer and both instance
  // pointers, or later calls would reach freed components.
  w.engine->Destroy(&w.all->sceneObject());
  Log::Capture log;
  w.Frames(1);
  EXPECT_EQ(w.ads->networks, nullptr);
  EXPECT_EQ(AllAdsHandler::instance, nullptr);
  EXPECT_EQ(FacebookAdHandler::instance, nullptr);
  EXPECT_TRUE(log.Contains("FacebookAdHandler was destroyed!"));
}

TEST(AdNetworks, EachInterstitialTurnFallsThroughInItsOrder) {
  struct Case {
    const char* name;
    // The network whose turn it is: 2 is AdMob, 3 is EngineAds, 4 is Audience Network.
    int code;
    // The first two flags say which networks have an interstitial loaded, engineAds whether that
    // network was started, and engineAdsInRotation whether it may stand in for another. With
    // engineAdsFails it is ready, but its show ends in an error.
    bool admob, audience, engineAds, engineAdsInRotation, engineAdsFails;
    const char* shown;   // "" for nothing
    const char* marker;  // null for none
    const char* logged;  // null for nothing in particular
  };
  // Turn 2 tries AdMob, Audience Network, EngineAds; turn 4 tries Audience Network, AdMob,
  // EngineAds. On turn 3 an EngineAds that is not ready ends the turn with nothing even though
  // AdMob is loaded, while one that fails its show passes the turn to AdMob and then Audience
  // Network. AdMob leaves its marker just on its own turn, Audience Network also when it stands
  // in.
  const Case cases[] = {
      {"AdMob", 2, true, true, true, true, false, "AdMob", "Admob_Normal_Complete", nullptr},
      {"AdMob missing: Audience Network", 2, false, true, true, true, false, "Audience Network", "FB_Normal_Complete",
       "---------- Show Facebook Interstitial Ad call.. as Admob not ready"},
      {"AdMob, Audience Network missing: EngineAds", 2, false, false, true, true, false, "EngineAds", nullptr,
       "------ ShowEngineAdsAd IsEngineAdsAdRequested=false ready=true"},
      {"AdMob: nothing, EngineAds not in the rotation", 2, false, false, true, false, false, "", nullptr, nullptr},
      {"EngineAds", 3, true, true, true, true, false, "EngineAds", nullptr, nullptr},
      {"EngineAds not ready: nothing", 3, true, true, false, true, false, "", nullptr,
       "------ ShowEngineAdsAd IsEngineAdsAdRequested=false ready=false"},
      {"EngineAds fails: AdMob", 3, true, true, true, true, true, "AdMob", nullptr,
       "------ EngineAds interstitial result=Failed"},
      {"EngineAds fails, AdMob missing: Audience Network", 3, false, true, true, true, true, "Audience Network",
       "FB_Normal_Complete", nullptr},
      {"EngineAds fails, nothing else", 3, false, false, true, true, true, "", nullptr,
       "------ EngineAds interstitial failed and no other network has one loaded"},
      {"Audience Network", 4, true, true, true, true, false, "Audience Network", "FB_Normal_Complete",
       "--------- ShowFBInterstitial isloaded=true"},
      {"Audience Network missing: AdMob", 4, true, false, true, true, false, "AdMob", nullptr,
       "FB Interstitial Ad not loaded!"},
      {"Audience Network, AdMob missing: EngineAds", 4, false, false, true, true, false, "EngineAds", nullptr, nullptr},
      {"Audience Network: nothing, EngineAds not in the rotation", 4, false, false, true, false, false, "", nullptr,
       "------ No ads to show"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdWorld w(c.engineAdsFails ? R"({"AdMob": {"loadSeconds": 0}, "EngineAds": {"loadSeconds": 0, "showError": "x"},
                                     "Audience Network": {"loadSeconds": 0}})"
                               : kInstant);
    w.LoadPages(c.admob, c.audience);
    if (c.engineAds) w.StartEngineAds();
    // The first argument governs the interstitial fallback and the second the video fallback. The
    // one not under test stays true, so a mix-up of the two would show an ad where the table
    // expects none.
    w.all->SetEngineAdsFallbacks(c.engineAdsInRotation, true);
    // Opened after the loading, so the expected line has to come from the show itself.
    Log::Capture log;
    w.all->ShowInterstitial(c.code);
    w.Frames(2);  // a failed EngineAds show answers a frame later
    EXPECT_EQ(w.Showing(), c.shown);
    // The pacing's record names the network that showed.
    EXPECT_EQ(w.ads->LastInterstitial.shownBy, c.shown);
    EXPECT_EQ(w.ads->InterstitialsShown, *c.shown ? 1 : 0);
    // Summed over the networks to catch a second ad started behind the visible one. A failed
    // EngineAds show does not count: when it fails and AdMob stands in, the total is still 1.
    long shows = 0;
    for (const char* n : {"AdMob", "EngineAds", "Audience Network"}) shows += w.Count(n, &eng::sdk::AdCounts::shows);
    EXPECT_EQ(shows, *c.shown ? 1 : 0);
    // Both keys are checked in each case, so a marker written for the wrong network fails too. A
    // null marker expects neither key, and the test for null comes first because a std::string
    // cannot be built from it.
    for (const char* key : {"Admob_Normal_Complete", "FB_Normal_Complete"})
      EXPECT_EQ(Preferences::HasKey(key), c.marker && std::string(c.marker) == key) << key;
    if (c.logged) EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
    // Closing it leaves every flag for the next turn.
    if (*c.shown) {
      w.sdk->Press(AdPageAction::Close);
      w.Frames(2);
      EXPECT_FALSE(w.all->IsEngineAdsAdRequested);
      EXPECT_EQ(w.Showing(), "");
    }
  }
}

TEST(AdNetworks, EachRewardedTurnFallsThroughInItsOrderAndReportsOnce) {
  struct Case {
    const char* name;
    int code;
    bool admob, audience, engineAds, engineAdsInRotation, engineAdsFails;
    const char* shown;
    const char* marker;  // null for none
    const char* toast;   // null for none
  };
  // The orders are those of the interstitials. A turn that ends with nothing shows one toast, and
  // its text depends on the turn: AdMob's has the leading dashes, the other two do not.
  const Case cases[] = {
      {"AdMob", 2, true, true, true, true, false, "AdMob", "Admob_Reward", nullptr},
      {"AdMob missing: Audience Network", 2, false, true, true, true, false, "Audience Network", "FB_Reward", nullptr},
      {"AdMob, Audience Network missing: EngineAds", 2, false, false, true, true, false, "EngineAds", nullptr, nullptr},
      {"nothing from AdMob's turn", 2, false, false, true, false, false, "", nullptr,
       "--------- Video not ready to display"},
      {"EngineAds", 3, true, true, true, true, false, "EngineAds", nullptr, nullptr},
      {"EngineAds fails: AdMob", 3, true, true, true, true, true, "AdMob", nullptr, nullptr},
      {"EngineAds fails, AdMob missing: Audience Network", 3, false, true, true, true, true, "Audience Network",
       "FB_Reward", nullptr},
      {"EngineAds fails, nothing else", 3, false, false, true, true, true, "", nullptr, "Video not ready to display"},
      {"Audience Network", 4, true, true, true, true, false, "Audience Network", "FB_Reward", nullptr},
      {"Audience Network missing: AdMob", 4, true, false, true, true, false, "AdMob", nullptr, nullptr},
      {"Audience Network, AdMob missing: EngineAds", 4, false, false, true, true, false, "EngineAds", nullptr, nullptr},
      {"nothing from Audience Network's turn", 4, false, false, true, false, false, "", nullptr,
       "Video not ready to display"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdWorld w(c.engineAdsFails ? R"({"AdMob": {"loadSeconds": 0}, "EngineAds": {"loadSeconds": 0, "showError": "x"},
                                     "Audience Network": {"loadSeconds": 0}})"
                               : kInstant);
    w.LoadVideos(c.admob, c.audience);
    if (c.engineAds) w.StartEngineAds();
    w.all->SetEngineAdsFallbacks(true, c.engineAdsInRotation);
    w.RecordOutcomes();
    w.all->ShowRewardedVideo(c.code);
    w.Frames(2);
    EXPECT_EQ(w.Showing(), c.shown);
    // This is the latch that makes further videos be refused. A turn that showed nothing has to
    // leave it clear, or later requests would be turned away with no video on screen.
    EXPECT_EQ(w.all->IsRewardVideoRequested, *c.shown != '\0');
    for (const char* key : {"Admob_Reward", "FB_Reward"})
      EXPECT_EQ(Preferences::HasKey(key), c.marker && std::string(c.marker) == key) << key;
    // The whole list is compared, so a turn that falls through several networks may not raise a
    // toast for each one it tries.
    EXPECT_EQ(w.toasts, c.toast ? std::vector<std::string>{c.toast} : std::vector<std::string>{});
    if (!*c.shown) {
      // Nothing shown: nothing is reported, and the continuation waits for the next video.
      w.Frames(30);
      EXPECT_TRUE(w.outcomes.empty());
      continue;
    }
    w.sdk->Press(AdPageAction::Finish);
    w.Frames(30);
    // The 30 frames leave time for a repeated report, which would turn the list into {true, true}.
    EXPECT_EQ(w.outcomes, std::vector<bool>{true});
    EXPECT_FALSE(w.all->IsRewardVideoRequested);
    EXPECT_FALSE(w.all->IsEngineAdsVideoRequested);
  }
}

TEST(AdNetworks, EveryNetworksVideoReportsOneOutcomeHoweverItEnds) {
  struct Case {
    const char* name;
    int code;
    AdPageAction ending;
    // Written into Audience Network's settings alone. The AdMob and EngineAds rows load no video
    // of that network, so the value has no bearing on them.
    bool earlyClose;  // the network lets its videos close early
    std::vector<bool> outcomes;
  };
  // Skip reports false on AdMob and EngineAds but true on Audience Network, so the last row
  // differs from the other early closes on purpose.
  const Case cases[] = {
      {"AdMob watched", 2, AdPageAction::Finish, true, {true}},
      {"AdMob closed early", 2, AdPageAction::Skip, true, {false}},
      {"EngineAds watched", 3, AdPageAction::Finish, true, {true}},
      {"EngineAds skipped", 3, AdPageAction::Skip, true, {false}},
      {"Audience Network watched", 4, AdPageAction::Finish, false, {true}},
      // Any video of this network that closes counts as watched.
      {"Audience Network closed early", 4, AdPageAction::Skip, true, {true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string early = c.earlyClose ? "true" : "false";
    AdWorld w(R"({"AdMob": {"loadSeconds": 0}, "EngineAds": {"loadSeconds": 0},
                  "Audience Network": {"loadSeconds": 0, "videoClosableEarly": )" +
              early + "}}");
    w.LoadVideos(c.code == 2, c.code == 4);
    if (c.code == 3) w.StartEngineAds();
    w.RecordOutcomes();
    w.all->ShowRewardedVideo(c.code);
    // Lets the video run for a second, so that Skip meets one in progress and not one that has
    // just opened.
    w.Seconds(1);
    ASSERT_NE(w.Showing(), "");
    // Press returns an empty string when the page accepts the action and a non-empty one when it
    // does not; the check for a page that is gone relies on the latter.
    EXPECT_EQ(w.sdk->Press(c.ending), "");
    w.Seconds(2);
    EXPECT_EQ(w.outcomes, c.outcomes);
    EXPECT_FALSE(w.all->IsRewardVideoRequested);
    // The page is gone: there is nothing left to close, and nothing more is reported.
    EXPECT_NE(w.sdk->Press(AdPageAction::Close), "");
    w.Seconds(10);
    EXPECT_EQ(w.outcomes, c.outcomes);
  }
}

TEST(AdNetworks, AVideoInProgressIsTheOnlyOneEveryNetworkRefusesAnother) {
  struct Case {
    int code;
    const char* refusal;
  };
  const Case cases[] = {
      {2, "-------- ShowAdmobRewardBasedVideo is returning IsRewardVideoRequested true"},
      {3, "-------- ShowEngineAdsRewardedVideoAd is returning IsRewardVideoRequested true"},
      {4, "-------- ShowFBRewardBasedVideo is returning ISRewardVideoRequested true"},
  };
  // Each network goes first once, and then all three are asked, the one already showing included,
  // which makes nine refusals.
  for (int first : {2, 3, 4}) {
    SCOPED_TRACE("first on " + std::to_string(first));
    AdWorld w(R"({"AdMob": {"loadSeconds": 0}, "EngineAds": {"loadSeconds": 0},
                  "Audience Network": {"loadSeconds": 0, "videoClosableEarly": true}})");
    // Every network has a video ready, so a refusal can come from the latch and not from a missing
    // video.
    w.LoadVideos(true, true);
    w.StartEngineAds();
    w.RecordOutcomes();
    w.all->ShowRewardedVideo(first);
    w.Frames(1);
    const std::string network = w.Showing();
    ASSERT_NE(network, "");
    for (const Case& c : cases) {
      // A fresh capture for each attempt, so a refusal logged by an earlier one cannot satisfy
      // this check.
      Log::Capture log;
      w.all->ShowRewardedVideo(c.code);
      w.Frames(1);
      EXPECT_TRUE(log.Contains(c.refusal)) << c.code;
    }
    long shows = 0;
    for (const char* n : {"AdMob", "EngineAds", "Audience Network"}) shows += w.Count(n, &eng::sdk::AdCounts::shows);
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(w.Showing(), network);
    w.sdk->Press(AdPageAction::Skip);
    w.Frames(2);
    EXPECT_FALSE(w.all->IsRewardVideoRequested);
    // The number is checked and not the value, since a skipped video reports true on Audience
    // Network and false on the other two.
    EXPECT_EQ(w.outcomes.size(), 1u);
  }
}

TEST(AdNetworks, AFailedInterstitialLoadAsksTheOtherNetworkOncePerRequestCycle) {
  struct Case {
    const char* name;
    // The other network is asked when its code is in this list. In {2, 1} there is no 4, so
    // Audience Network gets no load after AdMob fails.
    std::vector<int32_t> rotation;
    long admobLoads, audienceLoads;  // after one request cycle
  };
  const Case cases[] = {
      {"AdMob fails, then Audience Network", {2, 4}, 1, 1},
      {"Audience Network fails, then AdMob", {4, 2}, 1, 1},
      {"AdMob fails, no Audience Network in the rotation", {2, 1}, 1, 0},
      {"Audience Network fails, no AdMob in the rotation", {4, 3}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fill rate of 0 fails the loads of both networks. Without a limit they would go on asking
    // each other for ever.
    AdWorld w(R"({"AdMob": {"loadSeconds": 0, "fillRate": 0}, "Audience Network": {"loadSeconds": 0, "fillRate": 0}})");
    w.StartAudienceNetwork();
    w.ads->RotationAdsList = c.rotation;
    w.ads->AdIndexAtRAdsList = 0;
    // The second cycle shows that the allowance is renewed. For {2, 4}, AdMob fails and Audience
    // Network is asked, fails, and does not ask back: one load each, so 2 and 2 after two cycles.
    for (int cycle = 1; cycle <= 2; ++cycle) {
      w.ads->RequestAdWithDelay();
      w.Frames(8);
      EXPECT_EQ(w.Count("AdMob", &eng::sdk::AdCounts::loads), c.admobLoads * cycle);
      EXPECT_EQ(w.Count("Audience Network", &eng::sdk::AdCounts::loads), c.audienceLoads * cycle);
      // The allowance is used up even in the rows where no other network could be asked.
      EXPECT_EQ(w.all->RequestNextAdInFail, 1);
    }
    EXPECT_EQ(w.all->AdmobInterstitial, nullptr);  // a failed one is destroyed
    EXPECT_FALSE(w.fb->IsInterstitialLoaded);
  }
}

TEST(AdNetworks, AFailedAdMobVideoLoadIsRetriedOnceUntilAVideoHasEnded) {
  AdWorld w(R"({"AdMob": {"loadSeconds": 0, "fillRate": 0}})");
  Log::Capture log;
  w.all->RequestAdmobRewardBasedVideo();
  w.Frames(6);
  EXPECT_EQ(w.Count("AdMob", &eng::sdk::AdCounts::loads), 2);  // the request and its one retry
  EXPECT_EQ(w.all->RequestCount, 1);
  // A failure leaves no request outstanding, so the next call is accepted and reaches the network,
  // as the third load shows.
  EXPECT_FALSE(w.all->IsRequestedAdmobRewardBasedVideo);
  EXPECT_TRUE(log.Contains("------- Admob rewarded video failed to load with message: No fill"));
  // RequestCount is still 1 from the earlier retry, so this failure is final and adds a single
  // load.
  w.all->RequestAdmobRewardBasedVideo();
  w.Frames(6);
  EXPECT_EQ(w.Count("AdMob", &eng::sdk::AdCounts::loads), 3);  // no retry now

  // A video that closes arms the retry again, and the next one is preloaded.
  w.Use(R"({"AdMob": {"loadSeconds": 0}})");
  w.all->RequestAdmobRewardBasedVideo();
  w.Frames(2);
  EXPECT_TRUE(w.all->AdmobRewardBasedVideo->fetched());
  w.all->RequestAdmobRewardBasedVideo();  // already requested
  EXPECT_TRUE(log.Contains("---- Request Admob Reward based video alreay loaded so returing"));
  w.RecordOutcomes();
  w.all->ShowAdmobRewardBasedVideo();
  w.sdk->Press(AdPageAction::Skip);
  w.Frames(5);
  EXPECT_EQ(w.outcomes, std::vector<bool>{false});
  // Closing the video resets the count, even though it was skipped and reported false.
  EXPECT_EQ(w.all->RequestCount, 0);
  // The loads add up as request, retry, request without retry, filled request and preload after
  // the close. The call made while a video was already loaded adds none.
  EXPECT_EQ(w.Count("AdMob", &eng::sdk::AdCounts::loads), 5);
  EXPECT_TRUE(w.all->AdmobRewardBasedVideo->fetched());
}

TEST(AdNetworks, EachAdShownMarkerIsWrittenOnceAndPassedOnce) {
  struct Case {
    const char* name;
    bool video, audience;
    // Ends the interstitial markers; the video markers ignore it. An empty page name still gives a
    // marker, "Admob_Normal_".
    const char* page;  // AdManager's CurrentPageName
    const char* marker;
  };
  const Case cases[] = {
      {"AdMob interstitial", false, false, "LevelSelection", "Admob_Normal_LevelSelection"},
      {"AdMob interstitial before any page", false, false, "", "Admob_Normal_"},
      {"Audience Network interstitial", false, true, "Fail", "FB_Normal_Fail"},
      {"AdMob video", true, false, "Complete", "Admob_Reward"},
      {"Audience Network video", true, true, "Complete", "FB_Reward"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdWorld w;
    w.ads->CurrentPageName = c.page;
    // Spans both rounds, so the count of 1 at the end proves that the second ad passed no event.
    Log::Capture log;
    // Both rounds really show an ad, loaded afresh each time; the first has written the marker, so
    // the second has to leave it alone.
    for (int i = 0; i < 2; ++i) {
      if (c.video) {
        w.LoadVideos(!c.audience, c.audience);
        w.all->ShowRewardedVideo(c.audience ? 4 : 2);
      } else {
        w.LoadPages(!c.audience, c.audience);
        w.all->ShowInterstitial(c.audience ? 4 : 2);
      }
      w.Frames(1);
      ASSERT_NE(w.Showing(), "");
      // Finish ends a video. Where the page does not accept it, the answer is not empty and Close
      // ends the page instead.
      if (!w.sdk->Press(AdPageAction::Finish).empty()) w.sdk->Press(AdPageAction::Close);
      w.Frames(3);
    }
    EXPECT_EQ(Preferences::GetInt(c.marker, 0), 1);
    EXPECT_EQ(log.Count(std::string("---- PassEvent Buttonref=") + c.marker), 1u);
  }
}

TEST(AdNetworks, HandlersRunOnTheMainThreadAFrameAfterTheNetworkAnswers) {
  AdWorld w;
  w.StartAudienceNetwork();
  w.fb->LoadFBInterstitial();
  // The load is answered on the worker in this frame; the answer waits in the main-thread queue.
  w.Frames(1);
  // The worker has already answered, but the state changes on the main thread, so game code cannot
  // see a half-delivered result during the frame. This gap is why the loading helpers step two
  // frames.
  EXPECT_EQ(w.sdk->state(w.fb->interstitialAd->id()), eng::sdk::AdState::Loading);
  EXPECT_GT(w.engine->mainThread().pending(), 0u);
  EXPECT_FALSE(w.fb->IsInterstitialLoaded);
  w.Frames(1);
  EXPECT_TRUE(w.fb->IsInterstitialLoaded);
  EXPECT_TRUE(w.fb->interstitialAd->fetched());
}

// A page of the menu scene that asked for a video and pays for it.
class RifleOffer : public eng::Component {
 public:
  // Raised by the video's continuation if the page still exists when the outcome arrives.
  int paid = 0;
};

TEST(AdNetworks, CoinsArePaidOncePerWatchedVideoAndNeverForAnUnwatchedOne) {
  struct Case {
    const char* name;
    int code;
    std::vector<AdPageAction> endings;  // one video each
    int coins;
  };
  const Case cases[] = {
      {"AdMob watched", 2, {AdPageAction::Finish}, 1000},
      {"AdMob closed early", 2, {AdPageAction::Skip}, 0},
      {"EngineAds watched twice", 3, {AdPageAction::Finish, AdPageAction::Finish}, 2000},
      {"EngineAds skipped, then watched", 3, {AdPageAction::Skip, AdPageAction::Finish}, 1000},
      {"Audience Network watched", 4, {AdPageAction::Finish}, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdWorld w;
    // What RewardCallbacksHandler does with a coin video's outcome.
    w.ads->links.videoRewardCallback = [](bool isRewarded) {
      if (isRewarded && AdManager::instance->VideoRewardType == RewardType::Coins)
        StaticVariables::iTotalCoins(StaticVariables::iTotalCoins() + AdManager::instance->VideoRewardCoins);
    };
    // A rotation of one code, started at index 0, makes the turn fall on the network under test.
    w.ads->RotationVideoAdsList = {c.code};
    w.ads->AdIndexAtVideoRAdsList = 0;
    // Started once even for two videos: LoadVideos then requests nothing and merely steps two
    // frames, so the second video depends on EngineAds loading its next one by itself.
    if (c.code == 3) w.StartEngineAds();
    // The difference is compared, so the test does not depend on the starting balance. Two watched
    // videos of 1000 give 2000.
    const int before = StaticVariables::iTotalCoins();
    for (AdPageAction ending : c.endings) {
      w.LoadVideos(c.code == 2, c.code == 4);
      w.ads->ShowRewardVideo(1000, RewardType::Coins);
      w.Frames(1);
      ASSERT_NE(w.Showing(), "");
      EXPECT_EQ(w.sdk->Press(ending), "");
      w.Seconds(1);
    }
    EXPECT_EQ(StaticVariables::iTotalCoins() - before, c.coins);
  }
}

TEST(AdNetworks, AnOutcomeThatArrivesAfterItsPageHasGoneIsPaidOnce) {
  AdWorld w;
  w.engine->RegisterScene("Menu", 1, [] { eng::Engine::Get().CreateObject("Offer")->AddComponent<RifleOffer>(); });
  w.engine->RegisterScene("City", 2, [] {});
  w.engine->LoadScene("Menu");
  w.Frames(1);
  // A Ref turns false when its component is destroyed, so the continuation can hold one past the
  // life of the page. A raw pointer would dangle after the scene change.
  eng::Ref<RifleOffer> offer(eng::FindFirst<RifleOffer>());
  ASSERT_TRUE(offer);
  w.LoadVideos(true, false);
  int calls = 0;
  w.ads->RotationVideoAdsList = {2};
  w.ads->AdIndexAtVideoRAdsList = 0;
  // The offer's continuation: coins for the player, a mark on the page if it is still there.
  w.ads->ShowRewardVideoWithCallback([offer, &calls](bool watched) {
    ++calls;
    if (!watched) return;
    StaticVariables::iTotalCoins(StaticVariables::iTotalCoins() + 500);
    if (offer) ++offer->paid;
  });
  w.Frames(1);
  ASSERT_EQ(w.Showing(), "AdMob");
  const int before = StaticVariables::iTotalCoins();
  // The scene changes under the video.
  w.engine->LoadScene("City");
  w.Frames(2);
  EXPECT_FALSE(offer);
  // The ad page does not belong to the scene, so loading City removes the offer and leaves the
  // video running.
  EXPECT_EQ(w.Showing(), "AdMob");
  w.sdk->Press(AdPageAction::Finish);
  w.Seconds(2);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(StaticVariables::iTotalCoins() - before, 500);
  // The page can be pressed no more; nothing is paid twice.
  EXPECT_NE(w.sdk->Press(AdPageAction::Close), "");
  w.Seconds(5);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(StaticVariables::iTotalCoins() - before, 500);
}

TEST(AdNetworks, WithoutTheConfigurationOnlyAdMobServes) {
  AdWorld w;
  w.LoadPages(true, false);
  w.LoadVideos(true, false);
  Log::Capture log;
  // Neither InitAdTypes nor a start helper has run, so this load fails, and the Audience Network
  // turn below falls back to AdMob's interstitial.
  w.fb->LoadFBInterstitial();
  w.Frames(2);
  EXPECT_TRUE(log.Contains("FBInterstitial ad failed to load with error: Audience Network is not started"));
  w.all->ShowInterstitial(4);
  w.Frames(1);
  EXPECT_EQ(w.Showing(), "AdMob");
  w.sdk->Press(AdPageAction::Close);
  w.Frames(2);
  // EngineAds, never started, fails its show, and AdMob's video stands in.
  w.RecordOutcomes();
  w.all->ShowRewardedVideo(3);
  w.Frames(2);
  EXPECT_EQ(w.Showing(), "AdMob");
  EXPECT_TRUE(log.Contains("------ EngineAds video result=Failed"));
  w.sdk->Press(AdPageAction::Finish);
  w.Frames(3);
  EXPECT_EQ(w.outcomes, std::vector<bool>{true});
}

TEST(AdNetworks, AScriptDrivesTheNetworksThroughTheDriver) {
  AdWorld w(R"({"AdMob": {"loadSeconds": 0.5, "videoSeconds": 3}})");
  // The scripts name commands and values as text, so these have to be registered before a driver
  // runs them.
  eng::sdk::RegisterAdCommands();
  eng::RegisterInputCommands();
  RegisterAdNetworkDumps();
  w.all->RequestAdmobRewardBasedVideo();
  w.RecordOutcomes();
  std::istringstream script(R"(
until AllAdsHandler.AdmobVideoLoaded == true max 2
expect ads.networks.AdMob.loads == 1
expect ads.networks.AdMob.videoLoaded == true
)");
  eng::ScriptDriver driver(script, "test");
  // Gives the script its turn before each frame, as a main loop would, and leaves as soon as it
  // ends, so no extra frame is stepped. The cap of 2000 frames, about 33 seconds of game time,
  // stops a script that never finishes.
  auto run = [&](eng::ScriptDriver& d) {
    d.SetUntilHoldsWallClock(false);
    for (int i = 0; i < 2000 && d.status() == eng::ScriptDriver::Status::Running; ++i) {
      d.BeforeFrame(*w.engine, 1.0 / 60);
      if (d.status() != eng::ScriptDriver::Status::Running) break;
      w.Frames(1);
    }
  };
  run(driver);
  ASSERT_EQ(driver.status(), eng::ScriptDriver::Status::Finished) << driver.message();
  w.all->ShowAdmobRewardBasedVideo();
  // The ad page holds the clock and the input, yet its own video goes on: it lasts 3 seconds,
  // inside the 4 the script allows. Closing it after the end counts as a completion and releases
  // the clock.
  std::istringstream watch(R"(
frames 1
expect ads.page.network == "AdMob"
expect clock.held == true
expect input.heldBy.0 == "ad page"
until ads.page.ended == true max 4
ad close
frames 2
expect ads.page == null
expect AllAdsHandler.IsRewardVideoRequested == false
expect ads.networks.AdMob.completions == 1
expect clock.held == false
)");
  eng::ScriptDriver second(watch, "watch");
  run(second);
  ASSERT_EQ(second.status(), eng::ScriptDriver::Status::Finished) << second.message();
  EXPECT_EQ(w.outcomes, std::vector<bool>{true});
}

}  // namespace
