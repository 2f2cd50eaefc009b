#include "scenes/GameSetup.h"

#include <memory>

#include <CLI/CLI.hpp>

#include "ads/AdManager.h"
#include "ads/AllAdsHandler.h"
#include "ads/LoadingPage.h"
#include "ads/WelcomePageHandler.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "gameplay/GameplayCommands.h"
#include "gameplay/RegisterPeopleDump.h"
#include "gameplay/UIHandler.h"
#include "menu/CommonUIHandler.h"
#include "menu/LevelDataUI.h"
#include "menu/MenuHandler.h"
#include "menu/DailyBonusScript.h"
#include "menu/Dailyrewardscript.h"
#include "menu/UpgradesHandler.h"
#include "menu/Watchvideoupgradescript.h"
#include "scenes/CityScene.h"
#include "scenes/SceneData.h"
#include "scenes/SceneCommands.h"
#include "scenes/StartUpScenes.h"
#include "scenes/MenuPromo.h"
#include "services/XMLLoadHandler.h"
#include "state/RegisterStateDump.h"

eng::GameHooks MakeGameHooks() {
  auto level = std::make_shared<int>(0);
  eng::GameHooks h;
  h.name = "sniper";
  h.description = "A 3D sniper game. Without --headless it opens a window.";
  h.windowTitle = "Sniper";
  // Landscape, from 4:3 to 21:9; a portrait or squarer window shows it letterboxed.
  h.minAspect = 4.f / 3.f;
  h.maxAspect = 21.f / 9.f;
  h.addOptions = [level](CLI::App& cli) {
    // Converted by the script command's check: CLI11's own takes " 3" and 0x3.
    cli.add_option_function<std::string>(
           "--level",
           [level](const std::string& text) {
             std::string why = scenes::CheckLevelNumber(text, level.get());
             if (!why.empty()) throw CLI::ValidationError("--level", why);
           },
           "Start mission N (1..20) directly in its city scene")
        ->type_name("N");
    cli.add_option_function<std::string>(
           "--config-host",
           [](const std::string& text) {
             std::string why = scenes::CheckConfigHost(text);
             if (!why.empty()) throw CLI::ValidationError("--config-host", why);
             AdManager::DefaultConfigHostUrl = text;
           },
           "Read the remote configuration from this host (http or https) instead of the bundled copy")
        ->type_name("URL");
  };
  h.registerScenes = [](eng::Engine& engine) {
    engine.RegisterScene("StartUp", 0, scenes::BuildStartUpScene);
    engine.RegisterScene("MenuScene", 1, scenes::BuildMenuScene);
    engine.RegisterScene("LoadingScene", 2, scenes::BuildLoadingScene);
    int index = 3;
    for (auto city : scenes::kCityScenes) {
      std::string name(city);
      auto prep = std::make_shared<scenes::CityPreparation>();
      engine.RegisterScene(
          name, index++, [name, prep] { scenes::BuildCityScene(name, prep.get()); },
          [name, prep] { return scenes::CityLoadSteps(name, prep); });
    }
    scenes::WatchSceneLoads(engine);
  };
  h.registerCommands = [] {
    RegisterStateDump();
    RegisterGameplayCommands();
    RegisterUIHandlerDump();
    RegisterAdManagerDump();
    RegisterAdNetworkDumps();
    RegisterCommonUIHandlerDump();
    RegisterMenuHandlerDump();
    RegisterLevelSelectionDump();
    RegisterXMLLoadHandlerDump();
    scenes::RegisterPromoDumps();
    RegisterWelcomePageDump();
    RegisterLoadingPageDump();
    RegisterUpgradesHandlerDump();
    RegisterWatchvideoupgradescriptDump();
    RegisterDailyBonusDump();
    RegisterDailyRewardDump();
    RegisterPeopleDump();
    scenes::RegisterSceneCommands();
  };
  h.start = [level](eng::Engine& engine) {
    if (*level > 0)
      scenes::StartLevel(*level);
    else
      engine.LoadScene(0);
  };
  return h;
}
