// What the pacing costs: one page report of every page with every switch on, over the real
// waterfall (AllAdsHandler, FacebookAdHandler and the desktop networks; their worker thread's
// share is not in it), and a frame of the real menu scene with and without an interstitial's
// page over it.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "ads/AdManager.h"
#include "ads/AdNetworkObjects.h"
#include "ads/AllAdsHandler.h"
#include "ads/FacebookAdHandler.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "prefs/Preferences.h"
#include "runtime/StandardServices.h"
#include "scenes/GameSetup.h"
#include "sdk/ads/AdService.h"
#include "state/GameStatics.h"
#include "state/PersistAcrossScenes.h"

namespace {

constexpr double kDt = 1.0 / 60;

// The networks answer at once; the page stays up as long as the benchmark runs.
const char* kInstant = R"({"AdMob": {"loadSeconds": 0}, "EngineAds": {"loadSeconds": 0},
                           "Audience Network": {"loadSeconds": 0}})";

struct Quiet {
  Quiet() {
    eng::Log::SetQuiet(true);
    eng::Preferences::OpenInMemory();
    ResetStatics();
  }
  ~Quiet() {
    ResetStatics();
    eng::Preferences::Close();
    eng::Log::SetQuiet(false);
  }
};

// The start-up scene's AdManager and networks on their own, every switch on, a menu-ad picture in.
struct PacingWorld : Quiet {
  std::unique_ptr<eng::Engine> engine = std::make_unique<eng::Engine>();
  eng::StandardServices services = eng::AddStandardServices(*engine);
  AdManager* ads = nullptr;
  int menuAds = 0;

  PacingWorld() {
    services.ads->UseSettings(eng::sdk::ParseAdNetworkSettings(kInstant, {}, "bench"));
    {
      eng::Engine::Batch batch(*engine);
      eng::SceneObject* go = engine->CreateObject("AdManager");
      go->AddComponent<PersistAcrossScenes>();
      ads = go->AddComponent<AdManager>();
      CreateAdNetworkObjects();
    }
    engine->Step(kDt);
    ads->AdInPages = {1, 2, 3, 4, 5, 6};
    ads->MenuAdInPages = {1, 1, 1, 1, 1};
    ads->IsMenuAdOnlyOnce = 0;
    ads->RotationAdsList = {2, 4, 3};
    ads->RotationVideoAdsList = {2, 4, 3};
    ads->SharingPopInLevels = {3};
    AllAdsHandler::instance->IsFBAdsOn = 1;
    ads->SetInitialAdIndex(true);
    auto picture = std::shared_ptr<eng::ui::Texture2D>(reinterpret_cast<eng::ui::Texture2D*>(this), [](auto*) {});
    ads->MenuAdTextures = {picture};
    ads->SetCurrentMenuAdIndex();
    ads->links.openMenuAd = [this](int) { ++menuAds; };
    ads->links.checkAutoSignIn = [] {};
    ads->links.flurryPageEvent = [](PageType, int, int) {};
    ads->links.firebasePageEvent = [](PageType, int) {};
    // Every network's ads loaded, the one-time markers passed.
    for (int i = 0; i < 3; ++i) {
      for (int p = 0; p <= 11; ++p) ads->RunActions(static_cast<PageType>(p), 3, 100);
      ads->CancelCall();
      engine->Step(kDt);
      engine->Step(kDt);
    }
  }
};

// One report of the page; between reports the delayed calls it left are dropped and one frame
// runs (untimed), so that every report finds the same state.
void BM_RunActions(benchmark::State& state) {
  PacingWorld w;
  const auto page = static_cast<PageType>(state.range(0));
  for (auto _ : state) {
    w.ads->RunActions(page, 3, 100);
    state.PauseTiming();
    w.ads->CancelCall();
    w.engine->Step(kDt);
    state.ResumeTiming();
  }
  state.SetLabel(std::string(PageTypeName(page)));
}
BENCHMARK(BM_RunActions)->DenseRange(0, 11)->Unit(benchmark::kMicrosecond);

// The real menu scene after the start-up scene, settled on its main page.
struct MenuWorld : Quiet {
  std::unique_ptr<eng::Engine> engine;
  eng::StandardServices services;

  MenuWorld() {
    eng::Preferences::SetString("IsGotWelcomeGift", "true");
    eng::Preferences::SetString("CheckDailyBonus", "06/15/2026 00:00:00");
    eng::Preferences::SetInt("CheckDailyBonusDays", 1);
    eng::Preferences::SetInt("IsDailyBonusClaimed", 1);
    // The session's daily reward waits for a later session.
    engine = std::make_unique<eng::Engine>();
    engine->paths().cache = std::string(SNIPER_BINARY_DIR) + "/bench/ads/cache";
    services = eng::AddStandardServices(*engine);
    services.ads->UseSettings(eng::sdk::ParseAdNetworkSettings(kInstant, {}, "bench"));
    MakeGameHooks().registerScenes(*engine);
    engine->LoadScene(0);
    Frames(2);
    if (AdManager::instance) {
      AdManager::instance->SkipStartUp();
      AdManager::instance->DailyRewardStartFromSessionCount = 99;
    }
    engine->LoadScene("MenuScene");
    Frames(5 * 60);  // past the page's entry and the start-up's pop-ups
  }
  ~MenuWorld() { engine.reset(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Step(kDt);
  }
};

void BM_MenuFrame(benchmark::State& state) {
  MenuWorld w;
  for (auto _ : state) w.engine->Step(kDt);
  state.counters["objects"] = double(w.engine->objects().size());
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMicrosecond);

// The menu frame with the game clock held and no page: what the held clock alone saves (the
// page holds it, so its frame is compared with this as well).
void BM_MenuFrameClockHeld(benchmark::State& state) {
  MenuWorld w;
  w.engine->HoldGameClock();
  for (auto _ : state) w.engine->Step(kDt);
  w.engine->ReleaseGameClock();
}
BENCHMARK(BM_MenuFrameClockHeld)->Unit(benchmark::kMicrosecond);

// The same frame with AdMob's interstitial up over the menu, as ShowAd puts it (the game clock
// held under it).
void BM_MenuFrameWithInterstitial(benchmark::State& state) {
  MenuWorld w;
  AllAdsHandler* all = AllAdsHandler::instance;
  if (!all || !AdManager::instance) {
    state.SkipWithError("no start-up service objects");
    return;
  }
  all->RequestAdmobInterstitial();
  w.Frames(3);
  all->ShowAdmobInterstitial();
  w.Frames(3);
  if (!w.services.ads->page()) {
    state.SkipWithError("no ad page up");
    return;
  }
  for (auto _ : state) w.engine->Step(kDt);
  state.counters["objects"] = double(w.engine->objects().size());
}
BENCHMARK(BM_MenuFrameWithInterstitial)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
