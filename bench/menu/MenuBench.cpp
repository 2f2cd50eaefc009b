// The menu's per-frame cost with the upgrade page open: its canvas laid out and drawn (to the null
// renderer), the shown rifle's model culled and submitted, and what it costs to browse to the next
// rifle (its pop-in, the stats, the store reads) and to build the page with its 30 models.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/Engine.h"
#include "core/Log.h"
#include "core/SceneObject.h"
#include "gameplay/CameraAspectRatioModifier.h"
#include "menu/CommonUIHandler.h"
#include "menu/UpgradesHandler.h"
#include "prefs/Preferences.h"
#include "render/Camera.h"
#include "render/RenderSystem.h"
#include "runtime/StandardServices.h"
#include "scenes/MenuPages.h"
#include "scenes/RifleData.h"
#include "state/GameStatics.h"
#include "state/StaticVariables.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/LayoutRect.h"
#include "ui/UISystem.h"

namespace {

struct MenuWithUpgradePage {
  std::unique_ptr<eng::Engine> engine;
  eng::StandardServices services;
  UpgradesHandler* page = nullptr;
  int drawer = 0;

  MenuWithUpgradePage() {
    eng::Log::SetQuiet(true);
    eng::Preferences::OpenInMemory();
    ResetStatics();
    engine = std::make_unique<eng::Engine>();
    services = eng::AddStandardServices(*engine);
    // The canvas is drawn as the program draws it, after the 3D view.
    drawer = eng::RenderHooks::AddOverlayDrawer([](eng::Renderer2D& r) {
      if (auto* u = eng::ui::UISystem::Current()) u->Draw(r);
    });
    auto* common = engine->CreateObject("CommonUI")->AddComponent<CommonUIHandler>();
    common->SetEnabled(false);
    common->_gunDetails = scenes::GunDetailsFromRifles(scenes::LoadRifles(SNIPER_DATA_DIR "/rifles.json"));
    CommonUIHandler::Instance = common;
    StaticVariables::strUnlockedGun("111110000000000000000000000000");
    StaticVariables::iTotalCoins(50000);
    scenes::UpgradePage built;
    {
      eng::Engine::Batch batch(*engine);
      eng::SceneObject* canvas = eng::ui::CreateUIObject("MenuCanvas");
      canvas->AddComponent<eng::ui::Canvas>()->expand = true;
      eng::SceneObject* world = engine->CreateObject("World");
      auto* cam = engine->CreateObject("MenuCamera", &world->transform())->AddComponent<eng::Camera>();
      cam->fieldOfView = 2.f * CameraAspectRatioModifier::FieldOfViewForAspect(30.f, 1280.f / 720.f);
      built = scenes::BuildUpgradePage(*canvas, *world, [](const std::string&) {});
    }
    built.upgradebg->SetEnabled(true);
    built.gunbg->SetEnabled(true);
    built.page->SetActive(true);
    page = built.page->GetComponent<UpgradesHandler>();
    for (int i = 0; i < 60; ++i) engine->Step(1.0 / 60);  // past the pop-in
  }
  ~MenuWithUpgradePage() {
    eng::RenderHooks::RemoveOverlayDrawer(drawer);
    engine.reset();
    ResetStatics();
    eng::Preferences::Close();
  }
};

// One frame of the menu with the upgrade page open and the rifle at rest.
void BM_UpgradePageFrame(benchmark::State& state) {
  MenuWithUpgradePage menu;
  for (auto _ : state) menu.engine->Step(1.0 / 60);
  state.counters["uiVertices"] = double(menu.services.ui->lastDrawStats().vertices);
}
BENCHMARK(BM_UpgradePageFrame)->Unit(benchmark::kMicrosecond);

// One frame that browses to the next rifle (back to rifle 1 after the last): the model swap, the
// pop-in, the price and the stats.
void BM_UpgradePageBrowseFrame(benchmark::State& state) {
  MenuWithUpgradePage menu;
  for (auto _ : state) {
    if (menu.page->iSelectedGun == StaticVariables::iTotalGuns) {
      menu.page->iSelectedGun = 1;
      menu.page->SetSelectedGun();
    } else {
      menu.page->OnNextClick();
    }
    menu.engine->Step(1.0 / 60);
  }
}
BENCHMARK(BM_UpgradePageBrowseFrame)->Unit(benchmark::kMicrosecond);

// Building the page with its 30 rifle models (the meshes and pictures are made once per run).
void BM_BuildUpgradePage(benchmark::State& state) {
  for (auto _ : state) {
    MenuWithUpgradePage menu;
    benchmark::DoNotOptimize(menu.page);
  }
}
BENCHMARK(BM_BuildUpgradePage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
