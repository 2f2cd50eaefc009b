#include "scenes/GameSetup.h"

#include <memory>

#include <CLI/CLI.hpp>

#include "ads/AdManager.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "gameplay/GameplayCommands.h"
#include "gameplay/RegisterPeopleDump.h"
#include "gameplay/UIHandler.h"
#include "nav/NavMeshSystem.h"
#include "render/NullRenderer.h"
#include "render/RenderSystem.h"
#include "scenes/CityScene.h"
#include "scenes/SceneData.h"
#include "scenes/SceneCommands.h"
#include "scenes/StartUpScenes.h"
#include "state/RegisterStateDump.h"
#include "ui/UISystem.h"

namespace {

// The mission scenes need navigation and a renderer (cameras, overlays, the UI's 2D layer). The
// program adds the services it knows; what it does not, the game adds here, after them.
void AddMissingServices(eng::Engine& engine) {
  if (!engine.GetSystem<eng::NavMeshSystem>()) engine.AddSystem<eng::NavMeshSystem>();
  if (!engine.GetSystem<eng::RenderSystem>()) {
    engine.AddSystem<eng::NullRenderer>(1280, 720);
    eng::RenderHooks::AddOverlayDrawer(
        [](eng::Renderer2D& r) {
          if (auto* ui = eng::ui::UISystem::Current()) ui->Draw(r);
        },
        eng::RenderHooks::kUIOrder);
  }
}

}  // namespace

eng::GameHooks MakeGameHooks() {
  auto level = std::make_shared<int>(0);
  eng::GameHooks h;
  h.name = "sniper";
  h.addOptions = [level](CLI::App& cli) {
    cli.add_option("--level", *level, "Start mission N (1..20) directly in its city scene")
        ->type_name("N")
        ->check(CLI::Range(1, 20));
  };
  h.registerScenes = [](eng::Engine& engine) {
    engine.RegisterScene("StartUp", 0, scenes::BuildStartUpScene);
    engine.RegisterScene("MenuScene", 1, scenes::BuildMenuScene);
    engine.RegisterScene("LoadingScene", 2, scenes::BuildLoadingScene);
    int index = 3;
    for (auto city : scenes::kCityScenes) {
      std::string name(city);
      engine.RegisterScene(name, index++, [name] { scenes::BuildCityScene(name); });
    }
    scenes::WatchSceneLoads(engine);
  };
  h.registerCommands = [] {
    RegisterStateDump();
    RegisterGameplayCommands();
    RegisterUIHandlerDump();
    RegisterAdManagerDump();
    RegisterPeopleDump();
    scenes::RegisterSceneCommands();
  };
  h.start = [level](eng::Engine& engine) {
    AddMissingServices(engine);
    if (*level > 0)
      scenes::StartLevel(*level);
    else
      engine.LoadScene(0);
  };
  return h;
}
