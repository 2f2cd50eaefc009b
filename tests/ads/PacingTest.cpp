// The pacing as an operator configures it: the gates with the values of the common configuration
// file, every rotation code on its turn, and what each page report does, in its order, as the
// dump records it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/AdManager.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "prefs/Preferences.h"
#include "services/XMLLoadHandler.h"
#include "state/GameStatics.h"
#include "state/PersistAcrossScenes.h"

using eng::Log;
using eng::Preferences;

namespace {

using Edits = std::vector<std::pair<std::string, std::string>>;

std::string BundledCommonFile() {
  std::ifstream in(std::filesystem::path(SNIPER_DATA_DIR) / "remote" / "ads2018" / "allcomman.xml", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The bundled common file with a few attributes changed; each `from` must be in it.
std::string CommonFile(const Edits& edits) {
  std::string text = BundledCommonFile();
  for (const auto& [from, to] : edits) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
  }
  return text;
}

// Everything the pacing asks of the networks and the other services, in one list, in order.
struct Recorder : AdNetworks {
  std::vector<std::string> calls;
  void InitAdTypes() override { calls.push_back("init"); }
  void SetEngineAdsFallbacks(bool, bool) override {}
  void RearmInterstitialFallback() override { calls.push_back("rearm"); }
  void RequestInterstitial(int code) override { calls.push_back("requestInterstitial " + std::to_string(code)); }
  void ShowInterstitial(int code) override { calls.push_back("showInterstitial " + std::to_string(code)); }
  void RequestRewardedVideo(int code) override { calls.push_back("requestVideo " + std::to_string(code)); }
  void ShowRewardedVideo(int code) override { calls.push_back("showVideo " + std::to_string(code)); }
  size_t Count(const std::string& call) const { return std::count(calls.begin(), calls.end(), call); }
};

// The start-up scene's AdManager and XMLLoadHandler, for one session of an install.
class Pacing {
 public:
  explicit Pacing(int session = 1) {
    Log::SetQuiet(true);
    Preferences::OpenInMemory();
    ResetStatics();
    Preferences::SetInt("SessionCount", session - 1);
    engine = std::make_unique<eng::Engine>();
    {
      eng::Engine::Batch batch(*engine);
      auto* a = engine->CreateObject("AdManager");
      a->AddComponent<PersistAcrossScenes>();
      ads = a->AddComponent<AdManager>();
      ads->networks = &net;
      // Offline at the first frame: the reader fetches nothing; each case hands it its file.
      ads->links.internetReachable = [this] { return online; };
      auto* x = engine->CreateObject("XMLLoadHandler");
      x->AddComponent<PersistAcrossScenes>();
      xml = x->AddComponent<XMLLoadHandler>();
    }
    online = false;
    Frames(1);
    online = true;
    net.calls.clear();
  }
  ~Pacing() {
    engine.reset();
    ResetStatics();
    Preferences::Close();
    Log::SetQuiet(false);
  }

  void Configure(const Edits& edits) {
    xml->ApplyCommonConfig(CommonFile(edits));
    ASSERT_EQ(xml->commonStatus, "read");
    net.calls.clear();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Step(1.0 / 60);
  }
  void RunUntil(double t) {
    while (engine->time() + 1e-9 < t) engine->Step(1.0 / 60);
  }
  // A mission-complete report at `clock`, and the frames until its delayed interstitial has run.
  void CompleteAt(double clock) {
    RunUntil(clock);
    ads->RunActions(PageType::LC, 3, 0);
    RunUntil(clock + ads->LcAdDelay + 0.05);
  }
  nlohmann::json Dump() const { return AdManagerPacingDump(*ads); }

  std::unique_ptr<eng::Engine> engine;
  Recorder net;
  AdManager* ads = nullptr;
  XMLLoadHandler* xml = nullptr;
  bool online = true;
};

// The bundled file: interstitials from session 1, none before 45 s, 60 s apart, 1.5 s after the
// complete report, AdMob's turn first.
TEST(Pacing, TheGatesBySessionStartDelayAndIntervalTakeTheConfiguredValues) {
  struct Case {
    const char* name;
    Edits edits;
    int session;
    double earlierAt;  // a complete report that showed before, or < 0
    double reportAt;
    const char* closedBy;  // "" when the interstitial is shown
  };
  const Case cases[] = {
      {"first session past the quiet start", {}, 1, -1, 50, ""},
      {"first session in the quiet start", {}, 1, -1, 30, "startDelay"},
      // The gate runs when the 1.5 s delay ends, not at the report.
      {"delay ends just before the quiet start does", {}, 1, -1, 43.4, "startDelay"},
      {"delay ends just after it", {}, 1, -1, 43.6, ""},
      {"no quiet start", {{R"(AdStartdelay="45")", R"(AdStartdelay="0")"}}, 1, -1, 1, ""},
      {"from session 3, in session 2", {{R"(startFrom="1" moregames)", R"(startFrom="3" moregames)"}}, 2, -1, 50,
       "session"},
      {"from session 3, in session 3", {{R"(startFrom="1" moregames)", R"(startFrom="3" moregames)"}}, 3, -1, 50, ""},
      {"from session 0, in session 1", {{R"(startFrom="1" moregames)", R"(startFrom="0" moregames)"}}, 1, -1, 50, ""},
      // The earlier one ran its gates at 51.5: the next may come from 111.5.
      {"within the interval", {}, 1, 50, 100, "interval"},
      {"just within it", {}, 1, 50, 109.9, "interval"},
      {"just past it", {}, 1, 50, 110.1, ""},
      {"no interval", {{R"(Addelay="60")", R"(Addelay="0")"}}, 1, 50, 52, ""},
      {"a longer interval", {{R"(Addelay="60")", R"(Addelay="300")"}}, 1, 50, 200, "interval"},
      // Audience Network off drops its code: the rotation is empty.
      {"an empty rotation", {{R"(On="1")", R"(On="0")"}, {R"(RotationType="2_4_3")", R"(RotationType="4")"}}, 1, -1, 50,
       "rotation"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pacing p(c.session);
    p.Configure(c.edits);
    Log::Capture log;
    size_t shownBefore = 0;
    if (c.earlierAt >= 0) {
      p.CompleteAt(c.earlierAt);
      ASSERT_EQ(p.net.Count("showInterstitial 2"), 1u);
      shownBefore = 1;
      log.Clear();
    }
    const int indexBefore = p.ads->AdIndexAtRAdsList;
    p.CompleteAt(c.reportAt);
    const nlohmann::json last = p.Dump()["last"];
    EXPECT_EQ(last["page"], "LC");
    EXPECT_EQ(last["closedBy"], c.closedBy);
    const bool open = !*c.closedBy;
    // AdMob's turn first, then Audience Network's.
    const char* turn = shownBefore ? "4" : "2";
    EXPECT_EQ(p.net.Count(std::string("showInterstitial ") + turn), open ? 1u : 0u);
    EXPECT_EQ(p.net.calls.size(), shownBefore + (open ? 1 : 0));
    EXPECT_EQ(last["network"], open ? (shownBefore ? "Audience Network" : "AdMob") : "");
    // A refused attempt keeps the turn and the interval; a shown one spends both.
    if (std::string(c.closedBy) != "rotation") {
      EXPECT_EQ(p.ads->AdIndexAtRAdsList, open ? indexBefore + 1 : indexBefore);
    }
    if (open) {
      EXPECT_NEAR(p.ads->LastAdShownTime, c.reportAt + 1.5, 0.05);
    } else if (std::string(c.closedBy) == "session") {
      EXPECT_TRUE(log.Contains("------- Ads start from session 3; this is session 2"));
    } else {
      EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "------- Wait for addelay or Ads Not Activated"));
    }
  }
}

// The dump's gates say now what ShowAd would decide, with the inputs that decide it.
TEST(Pacing, TheDumpShowsTheGatesInputsAndWhichIsClosed) {
  Pacing p(1);
  p.Configure({});
  p.RunUntil(20);
  nlohmann::json g = p.Dump()["gates"];
  EXPECT_EQ(g["SessionCount"], 1);
  EXPECT_EQ(g["AdsStartFromSession"], 1);
  EXPECT_EQ(g["AdStartdelay"], 45);
  EXPECT_EQ(g["AdDelay"], 60);
  EXPECT_EQ(g["LastAdShownTime"], -60);
  EXPECT_EQ(g["nextAllowedAt"], 0);
  EXPECT_EQ(g["AdIndexAtRAdsList"], 0);
  EXPECT_EQ(g["code"], 2);
  EXPECT_EQ(g["network"], "AdMob");
  EXPECT_EQ(g["closedBy"], "startDelay");
  EXPECT_EQ(g["open"], false);
  EXPECT_NEAR(g["clock"].get<double>(), 20, 0.02);
  EXPECT_EQ(p.Dump()["last"]["page"], "none");

  p.CompleteAt(50);
  g = p.Dump()["gates"];
  EXPECT_EQ(g["closedBy"], "interval");
  EXPECT_NEAR(g["nextAllowedAt"].get<double>(), 111.5, 0.05);
  EXPECT_EQ(g["code"], 4);
  EXPECT_EQ(g["network"], "Audience Network");
  EXPECT_EQ(p.Dump()["attempts"], 1);
  p.RunUntil(112);
  EXPECT_EQ(p.Dump()["gates"]["open"], true);
}

// Two result pages in quick succession: two ShowAd calls, each named by its page; the second is
// stopped by the interval.
TEST(Pacing, EachDelayedInterstitialIsRecordedUnderThePageThatScheduledIt) {
  Pacing p(1);
  p.Configure({});
  p.RunUntil(60);
  p.ads->RunActions(PageType::LC, 3, 0);  // due at 61.5
  p.RunUntil(60.5);
  p.ads->RunActions(PageType::PreLF, 3, 0);  // off in the bundled file
  p.ads->AdInPages = {1, 2, 0, 4, 5, 6};
  p.ads->PreLfAdDelay = 0.5f;
  p.ads->RunActions(PageType::PreLF, 3, 0);  // due at 61.0
  p.RunUntil(61.2);
  nlohmann::json last = p.Dump()["last"];
  EXPECT_EQ(last["page"], "PreLF");
  EXPECT_EQ(last["closedBy"], "");
  EXPECT_EQ(p.net.Count("showInterstitial 2"), 1u);
  p.RunUntil(61.7);
  last = p.Dump()["last"];
  EXPECT_EQ(last["page"], "LC");
  EXPECT_NEAR(last["scheduledAt"].get<double>(), 60, 0.02);
  EXPECT_EQ(last["closedBy"], "interval");
  EXPECT_EQ(p.net.Count("showInterstitial 4"), 0u);
  EXPECT_EQ(p.Dump()["attempts"], 2);
  // A direct call names no page.
  p.ads->ShowAd();
  EXPECT_EQ(p.Dump()["last"]["page"], "");
}

// Each code of a one-entry rotation on its turn, for interstitials and rewarded videos alike.
TEST(Pacing, EveryRotationCodeOnItsTurn) {
  struct Case {
    int code;
    bool requested;  // a preload exists for it (AdMob and Audience Network)
    bool shown;      // a network is asked to show
    const char* network;
  };
  const Case cases[] = {
      {0, false, false, "none"},       {1, false, false, "not active"}, {2, true, true, "AdMob"},
      {3, false, true, "EngineAds"},   {4, true, true, "Audience Network"}, {5, false, false, "not active"},
      {-1, false, false, "not active"}, {99, false, false, "not active"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Pacing p(1);
    p.ads->AdStartdelay = 0;
    p.ads->RotationAdsList = {c.code};
    p.ads->RotationVideoAdsList = {c.code};
    p.ads->SetInitialAdIndex(false);
    EXPECT_EQ(p.ads->AdIndexAtRAdsList, 0);
    Log::Capture log;
    const std::string n = std::to_string(c.code);

    p.ads->RequestAdWithDelay();
    p.ads->ShowAd();
    EXPECT_EQ(p.net.Count("requestInterstitial " + n), c.requested ? 1u : 0u);
    EXPECT_EQ(p.ads->LastPreload.rfind(std::string(c.network) + (c.requested ? " asked at " : ": nothing to ask at "), 0),
              0u)
        << p.ads->LastPreload;
    EXPECT_EQ(p.net.Count("showInterstitial " + n), c.shown ? 1u : 0u);
    EXPECT_EQ(log.Contains("----------- Ads Not Activated"), !c.shown);
    EXPECT_EQ(p.Dump()["last"]["network"], c.network);
    // The turn is spent either way: the one entry comes round again.
    EXPECT_EQ(p.ads->AdIndexAtRAdsList, 0);
    EXPECT_GE(p.ads->LastAdShownTime, 0.f);

    p.ads->RequestRewardVideo();
    int outcomes = 0;
    p.ads->ShowRewardVideoWithCallback([&](bool) { ++outcomes; });
    EXPECT_EQ(p.net.Count("requestVideo " + n), c.requested ? 1u : 0u);
    EXPECT_EQ(p.net.Count("showVideo " + n), c.shown ? 1u : 0u);
    EXPECT_EQ(log.Contains("------ Rewarded video turn on code " + n + ": not active, nothing shown"), !c.shown);
    // Nothing comes back from an inactive turn: the continuation waits for the next video.
    EXPECT_EQ(outcomes, 0);
    EXPECT_EQ(static_cast<bool>(p.ads->RewardSuccessEvent), true);
  }
}

// A rotation of every code: 0 is skipped, 1 spends its turn on nothing, then each network, and
// round again.
TEST(Pacing, ARotationOfEveryCodeTakesEachTurnInOrder) {
  Pacing p(1);
  p.ads->AdStartdelay = 0;
  p.ads->AdDelay = 0;
  p.ads->RotationAdsList = {0, 1, 2, 3, 4};
  p.ads->SetInitialAdIndex(false);
  std::vector<std::string> turns;
  for (int i = 0; i < 6; ++i) {
    p.ads->ShowAd();
    turns.push_back(p.Dump()["last"]["network"]);
  }
  EXPECT_EQ(turns, (std::vector<std::string>{"not active", "AdMob", "EngineAds", "Audience Network", "not active",
                                             "AdMob"}));
  EXPECT_EQ(p.net.calls, (std::vector<std::string>{"showInterstitial 2", "showInterstitial 3", "showInterstitial 4",
                                                   "showInterstitial 2"}));
}

// Every page report: what it asks of the networks and the services, in order, always ending with
// the two analytics events, and the delayed calls it leaves. Every switch is on, a menu-ad
// picture is in, the share pop-up is due on level 3 and the interval has passed.
TEST(Pacing, EveryPageReportDoesItsStepsInOrder) {
  using Calls = std::vector<std::string>;
  struct Case {
    PageType page;
    int level, score;
    Calls calls;     // before the two analytics events
    Calls pending;   // delayed calls left, of ShowAd, RequestAdWithDelay, Opensessionbasedpopups, ShowSharePopUp
    const char* pageName;  // CurrentPageName after it
  };
  const Calls videos = {"requestVideo 2", "requestVideo 4"};
  auto plus = [](Calls a, const Calls& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const Case cases[] = {
      {PageType::Menu, 1, 0, plus({"signIn", "menuAd 0", "rearm", "requestInterstitial 2"}, videos),
       {"Opensessionbasedpopups"}, ""},
      {PageType::LvlSelection, 1, 0, plus(videos, {"menuAd 0"}), {"ShowAd"}, "LevelSelection"},
      {PageType::Upgrade, 1, 0, plus(videos, {"menuAd 0"}), {"ShowAd"}, ""},
      {PageType::InGame, 3, 0, plus(videos, {"rearm", "requestInterstitial 2"}), {}, ""},
      {PageType::LC, 3, 0, {}, {"ShowAd", "ShowSharePopUp"}, "Complete"},
      {PageType::LC, 4, 0, {}, {"ShowAd"}, "Complete"},
      {PageType::LF, 3, 0, {}, {"ShowAd"}, "Fail"},
      {PageType::PreLF, 3, 0, {}, {"ShowAd"}, ""},
      {PageType::LCPage, 3, 120, {"achievement 3", "score 120", "menuAd 0"}, {}, "Complete"},
      {PageType::LCPage, 12, 0, {"achievement 12", "menuAd 0"}, {}, "Complete"},
      {PageType::LFPage, 3, 0, {"menuAd 0"}, {}, "Fail"},
      {PageType::PLFToLF, 3, 0, {}, {}, ""},
      {PageType::PLFToGame, 3, 0, {}, {}, ""},
      {PageType::PauseReset, 3, 0, {}, {}, ""},
      {static_cast<PageType>(42), 3, 0, {}, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.page)) + " level " + std::to_string(c.level));
    Pacing p(1);
    AdManager& a = *p.ads;
    Calls& calls = p.net.calls;
    a.AdInPages = {1, 2, 3, 4, 5, 6};
    a.MenuAdInPages = {1, 1, 1, 1, 1};
    a.RotationAdsList = {2};
    a.RotationVideoAdsList = {2, 3, 4};
    a.SetInitialAdIndex(false);
    a.SharingPopInLevels = {3};
    auto picture = std::shared_ptr<eng::ui::Texture2D>(reinterpret_cast<eng::ui::Texture2D*>(&a), [](auto*) {});
    a.MenuAdTextures = {picture};
    a.SetCurrentMenuAdIndex();
    a.links.checkAutoSignIn = [&] { calls.push_back("signIn"); };
    a.links.openMenuAd = [&](int slot) { calls.push_back("menuAd " + std::to_string(slot)); };
    a.links.unlockAchievement = [&](int l) { calls.push_back("achievement " + std::to_string(l)); };
    a.links.submitScoreToLB = [&](int s) { calls.push_back("score " + std::to_string(s)); };
    a.links.flurryPageEvent = [&](PageType page, int l, int s) {
      calls.push_back("flurry " + std::to_string(int(page)) + " " + std::to_string(l) + " " + std::to_string(s));
    };
    a.links.firebasePageEvent = [&](PageType page, int l) {
      calls.push_back("firebase " + std::to_string(int(page)) + " " + std::to_string(l));
    };
    calls.clear();

    a.RunActions(c.page, c.level, c.score);
    const std::string n = std::to_string(int(c.page)), l = std::to_string(c.level);
    EXPECT_EQ(calls, plus(c.calls, {"flurry " + n + " " + l + " " + std::to_string(c.score), "firebase " + n + " " + l}));
    for (const char* op : {"ShowAd", "RequestAdWithDelay", "Opensessionbasedpopups", "ShowSharePopUp"})
      EXPECT_EQ(a.HasPendingCall(op), std::find(c.pending.begin(), c.pending.end(), op) != c.pending.end()) << op;
    EXPECT_EQ(a.CurrentPageName, c.pageName);
    // The report's record ends with the analytics.
    const nlohmann::json report = p.Dump()["report"];
    EXPECT_EQ(report["level"], c.level);
    ASSERT_FALSE(report["actions"].empty());
    EXPECT_EQ(report["actions"].back(), "analytics");
  }
}

// The record of a report says why nothing happened as well: switches off, gates of sign-in.
TEST(Pacing, TheReportRecordSaysWhatTheSettingsLeftOut) {
  struct Case {
    PageType page;
    int session;
    const char* action;
  };
  const Case cases[] = {
      {PageType::Menu, 1, "no sign-in before session 2"},
      {PageType::Menu, 2, "CheckAutoSignIn: no game services"},
      {PageType::Upgrade, 1, "no interstitial: AdInPages[2] is 0, on is 3"},
      {PageType::PreLF, 1, "no interstitial: AdInPages[4] is 0, on is 5"},
      {PageType::LvlSelection, 1, "ShowAd in 0.5 s"},
      {PageType::LvlSelection, 1, "no menu ad on this page"},
      {PageType::LC, 3, "ShowAd in 1.5 s"},
      {PageType::LC, 1, "share pop-up not due"},
      {PageType::InGame, 1, "marker 1_Start"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    Pacing p(c.session);
    p.Configure({});
    p.ads->RunActions(c.page, 1, 0);
    const auto actions = p.Dump()["report"]["actions"].get<std::vector<std::string>>();
    EXPECT_NE(std::find(actions.begin(), actions.end(), c.action), actions.end()) << ::testing::PrintToString(actions);
    EXPECT_EQ(p.Dump()["report"]["page"], PageTypeName(c.page));
  }
}

}  // namespace
