#pragma once
// The real menu scene on the menu fixture: the program's scenes registered, reached as the game
// reaches it (through "StartUp", with the long-lived services and the fade overlay) or on its own
// (no services at all). Time is counted in frames of the fixed step from a mark. Today's daily
// bonus starts claimed.
#include <cmath>
#include <string>

#include "MenuFixture.h"
#include "ads/AdManager.h"
#include "app/App.h"
#include "audio/AudioSystem.h"
#include "core/SceneObject.h"
#include "input/Input.h"
#include "prefs/Preferences.h"
#include "core/Calendar.h"
#include "menu/CommonUIHandler.h"
#include "menu/DailyBonusScript.h"
#include "menu/MenuHandler.h"
#include "scenes/GameSetup.h"
#include "state/StaticVariables.h"
#include "ui/LayoutRect.h"
#include "ui/UiCommands.h"
#include "web/Network.h"

class MenuSceneFixture : public MenuFixture {
 protected:
  // The splash movie and the start-up flow's longest wait for the menu, with a margin.
  static constexpr double kStartUpSeconds = 15;

  MenuSceneFixture() {
    hooks = MakeGameHooks();
    hooks.registerScenes(engine);
    eng::Screen::SetSize(1280, 720);
    // Today's daily bonus already claimed, so its pop-up stays shut unless a test wants it.
    eng::Preferences::SetString(DailyBonusScript::_dailyBonusStrin,
                                DailyBonusScript::FormatStoredDate(eng::Calendar::Today()));
    eng::Preferences::SetInt(DailyBonusScript::_dailyBonusDaysCount, 1);
    eng::Preferences::SetInt(DailyBonusScript::_dailyBonusClaimed, 1);
    // Past the welcome page, and offline: the start-up flow opens the menu after its full wait,
    // on every machine alike.
    eng::Preferences::SetString(AdManager::kWelcomeGiftKey, "true");
    eng::web::Network::SetOffline(true);
  }

  // Start-up, then the menu scene it loads, run until MenuHandler has started (its first page
  // routine is waiting). Marks the time the menu scene was built. Once the overlay exists (the
  // game has started), the menu scene is loaded again as a mission's result page does.
  void StartGame() {
    if (CommonUIHandler::Instance) {
      ASSERT_TRUE(engine.LoadScene("MenuScene"));
      Frames(1);
    } else {
      ASSERT_TRUE(engine.LoadScene("StartUp"));
      for (int i = 0; i < int(kStartUpSeconds / kDt) && engine.activeScene().name != "MenuScene"; ++i) Frames(1);
    }
    ASSERT_EQ(engine.activeScene().name, "MenuScene");
    Mark();
    Frames(1);
    ASSERT_NE(MenuHandler::Instance, nullptr);
  }
  // The menu scene alone, as when it is started without the start-up scene.
  void OpenMenuSceneAlone() {
    ASSERT_TRUE(engine.LoadScene("MenuScene"));
    Frames(1);
    Mark();
    Frames(1);
    ASSERT_NE(MenuHandler::Instance, nullptr);
  }
  // Start-up and the menu, then until the main menu takes presses.
  void StartOnMainMenu() {
    StartGame();
    RunUntilState(eGameState::Menu);
  }
  void RunUntilState(eGameState s, double maxSeconds = 5) {
    for (int i = 0; i < int(maxSeconds / kDt) && StaticVariables::mGameState != s; ++i) Frames(1);
    ASSERT_EQ(StaticVariables::mGameState, s) << eGameStateName(StaticVariables::mGameState);
  }

  void Mark() { mark_ = engine.frameCount(); }
  double Elapsed() const { return double(engine.frameCount() - mark_) * kDt; }
  // Runs frames until `seconds` after the mark.
  void RunTo(double seconds) {
    while (Elapsed() + kDt / 2 < seconds) Frames(1);
  }

  MenuHandler& menu() { return *MenuHandler::Instance; }
  // Marks the press: a page's timings count from it.
  void Press(const std::string& name) {
    Mark();
    menu().OnButtonClick(name);
  }
  bool Open(const eng::SceneObject* page) const { return page && page->activeInTree(); }
  eng::SceneObject* Control(const std::string& path) {
    std::string why;
    eng::SceneObject* go = eng::ui::FindControl(path, &why);
    EXPECT_NE(go, nullptr) << why;
    return go;
  }
  size_t ButtonSounds() const { return services.audio ? services.audio->CountPlayed("button") : 0; }
  float Overlay() const { return CommonUIHandler::Instance ? CommonUIHandler::Instance->alphaVal : -1.f; }

  eng::GameHooks hooks;

 private:
  long mark_ = 0;
};
