/*
 * Builds the set of hooks through which the engine's application layer runs this game: its
 * options, scenes, commands and start. Nothing happens while the hooks are being made; the work
 * sits in lambdas that are called later. Options parsed by one lambda reach the others through
 * small heap values that they share, so the start hook must run after parsing to see what the
 * player asked for. Scenes are registered under a name and a number, and the start hook either
 * loads number 0 or goes straight to a mission.
 */
#include "scenes/GameSetup.h"

#include <memory>

#include <CLI/CLI.hpp>

#include "ads/AdManager.h"
#include "ads/AllAdsHandler.h"
#include "ads/LoadingPage.h"
#include "ads/WelcomePageHandler.h"
#include "bridge/NativeBridge.h"
#include "webview/WebViewPlugin.h"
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
#include "scenes/RewardPopUps.h"
#include "scenes/SceneCommands.h"
#include "scenes/StartUpScenes.h"
#include "sdk/games/ServiceCommands.h"
#include "sdk/games/ServiceDesk.h"
#include "sdk/social/SocialNetwork.h"
#include "services/ExitPopHandler.h"
#include "services/FacebookHandler.h"
#include "services/PlayServicesHandler.h"
#include "services/ServiceObjects.h"
#include "services/WebViewController.h"
#include "services/XMLLoadHandler.h"
#include "sdk/notifications/LocalReminders.h"
#include <iostream>
#include "state/RegisterStateDump.h"

eng::GameHooks MakeGameHooks() {
  // Held by shared pointers because the lambdas below outlive this function: a copy of the pointer
  // in each keeps the value alive, and what the option parser writes is what the later hooks read.
  // The starting values are the answers for options that were not given; level 0 means no mission
  // was chosen.
  auto level = std::make_shared<int>(0);
  auto dialog = std::make_shared<eng::sdk::DialogMode>(eng::sdk::DialogMode::Ask);
  auto listReminders = std::make_shared<bool>(false);
  eng::GameHooks h;
  h.name = "sniper";
  h.description = "A 3D sniper game. Without --headless it opens a window.";
  h.windowTitle = "Sniper";
  // Landscape, from 4:3 to 21:9; a portrait or squarer window shows it letterboxed.
  h.minAspect = 4.f / 3.f;
  // The f suffixes matter: in whole numbers 21 / 9 would give 2, and 4 / 3 above would give 1. As
  // floats the range is about 1.33 to 2.33, so a 16:9 window (1.78) fills completely.
  h.maxAspect = 21.f / 9.f;
  h.addOptions = [level, dialog, listReminders](CLI::App& cli) {
    cli.add_flag("--notifications", *listReminders, "List the scheduled reminders and exit");
    // Converted by the script command's check: CLI11's own takes " 3" and 0x3.
    cli.add_option_function<std::string>(
           "--level",
           [level](const std::string& text) {
             std::string why = scenes::CheckLevelNumber(text, level.get());
             if (!why.empty()) throw CLI::ValidationError("--level", why);
           },
           "Start mission N (1..20) directly in its city scene")
        ->type_name("N");
    // The host goes into a static member of AdManager, not into a shared value, and only after the
    // check has passed; a rejected URL leaves the default as it was.
    cli.add_option_function<std::string>(
           "--config-host",
           [](const std::string& text) {
             std::string why = scenes::CheckConfigHost(text);
             if (!why.empty()) throw CLI::ValidationError("--config-host", why);
             AdManager::DefaultConfigHostUrl = text;
           },
           "Read the remote configuration from this host (http or https) instead of the bundled copy")
        ->type_name("URL");
    // ParseDialogMode writes the result straight into the shared value that the start hook reads.
    cli.add_option_function<std::string>(
           "--sign-in-dialog",
           [dialog](const std::string& text) {
             if (!eng::sdk::ParseDialogMode(text, dialog.get()))
               throw CLI::ValidationError("--sign-in-dialog", "expected ask, accept or decline, not \"" + text + "\"");
           },
           "What the social network's and game services' consent dialog does: ask the player (the default), or "
           "accept or decline at once")
        ->type_name("ask|accept|decline");
  };
  h.registerScenes = [](eng::Engine& engine) {
    engine.RegisterScene("StartUp", 0, scenes::BuildStartUpScene);
    engine.RegisterScene("MenuScene", 1, scenes::BuildMenuScene);
    engine.RegisterScene("LoadingScene", 2, scenes::BuildLoadingScene);
    int index = 3;
    // City scenes take the numbers from 3 on in the order of kCityScenes, so reordering that list
    // changes their numbers.
    for (auto city : scenes::kCityScenes) {
      std::string name(city);
      // One preparation object per city, shared by its two lambdas: the load steps receive the
      // same object that the scene builder reads. The name is captured by value because the loop
      // variable is gone when they run.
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
    RegisterWebViewControllerDump();
    eng::bridge::RegisterBridgeDump();
    eng::webview::RegisterWebViewCommands();
    RegisterExitPopHandlerDump();
    RegisterWelcomePageDump();
    scenes::RegisterRewardPopUps();
    RegisterLoadingPageDump();
    RegisterUpgradesHandlerDump();
    RegisterWatchvideoupgradescriptDump();
    RegisterDailyBonusDump();
    RegisterDailyRewardDump();
    RegisterPeopleDump();
    scenes::RegisterSceneCommands();
    eng::sdk::RegisterServiceCommands();
    eng::sdk::SocialNetwork::RegisterDump();
    RegisterPlayServicesDump();
    RegisterFacebookHandlerDump();
    RegisterServiceDumps();
  };
  h.beforeRun = [listReminders](const std::string& stateDir) -> std::optional<int> {
    // Without the flag an empty result is returned; with it the list is printed and the result is
    // 0.
    if (!*listReminders) return std::nullopt;
    std::cout << eng::sdk::LocalReminders::ListFile(stateDir);
    return 0;
  };
  h.start = [level, dialog](eng::Engine& engine) {
    // Set before either load below, so the first scene already meets the chosen dialog mode.
    eng::sdk::ServiceDesk::Get().SetDialogMode(*dialog);
    if (*level > 0)
      scenes::StartLevel(*level);
    else
      engine.LoadScene(0);
  };
  return h;
}
