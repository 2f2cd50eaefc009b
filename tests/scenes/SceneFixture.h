#pragma once
// A fresh world with the program's services and scenes for each test: an in-memory preferences
// store, every game static at its start value, navigation meshes cached under the build folder.
#include <gtest/gtest.h>

#include <string>

#include "core/Engine.h"
#include "core/Log.h"
#include "core/SystemInfo.h"
#include "gameplay/GameManager.h"
#include "gameplay/GameplayStatics.h"
#include "gameplay/UIHandler.h"
#include "nav/NavMeshSystem.h"
#include "prefs/Preferences.h"
#include "scenes/GameSetup.h"
#include "runtime/StandardServices.h"
#include "state/GameStatics.h"
#include "state/GameVar.h"
#include "state/StaticVariables.h"
#include "ui/LayoutRect.h"
#include "ui/UISystem.h"
#include "ui/UiCommands.h"

class SceneFixture : public ::testing::Test {
 protected:
  static constexpr double kDt = 1.0 / 60;

  SceneFixture() : cachePath_(eng::Application::cachePath()) {
    eng::Log::SetQuiet(true);
    eng::Preferences::OpenInMemory();
    ResetStatics();
    ResetGameplayStatics();
    eng::Application::SetCachePath(SNIPER_BINARY_DIR "/tests/scenes/cache");
    eng::StandardServices services = eng::AddStandardServices(engine);
    ui = services.ui;
    nav = services.navigation;
    hooks = MakeGameHooks();
    hooks.registerScenes(engine);
  }
  ~SceneFixture() override {
    ResetGameplayStatics();
    ResetStatics();
    eng::Preferences::Close();
    eng::Application::SetCachePath(cachePath_);
    eng::Log::SetQuiet(false);
  }

  void Frames(int n = 1) {
    for (int i = 0; i < n; ++i) engine.Step(kDt);
  }
  // Plays `level` with rifle `gun` in its city (or in `scene`), until everything has started: the
  // scene is built at the end of the first frame, GameManager starts in the second and switches on
  // the rifle, which starts in the third.
  void Play(int level, int gun = 1, std::string scene = "") {
    StaticVariables::iCurrentLevel(level);
    StaticVariables::iSelectedGun(gun);
    GameVar::GameControlles = GameVar::kMouseDrag;  // as the desktop program's GameVar chooses
    if (scene.empty()) scene = std::string(StaticVariables::SceneOfLevel(level));
    ASSERT_TRUE(engine.LoadScene(scene));
    Frames(3);
    ASSERT_EQ(engine.activeScene().name, scene);
  }
  // Waits for the task pop-up (after the help picture on level 1), which stops the clock, and
  // closes it as its Play button does: the mission is under way.
  void BeginMission() {
    for (int i = 0; i < 900 && engine.clockScale() != 0.f; ++i) Frames(1);
    ASSERT_EQ(engine.clockScale(), 0.f) << "the task pop-up never opened";
    ASSERT_NE(UIHandler::Instance, nullptr);
    UIHandler::Instance->CloseTaskpopup();
    Frames(1);
  }
  // Presses and releases the HUD's fire button through the UI's hit testing.
  void PressFire() {
    std::string why;
    eng::SceneObject* fire = eng::ui::FindControl("MissionCanvas/HUD/FireButton", &why);
    ASSERT_NE(fire, nullptr) << why;
    eng::Vec2 at;
    why = eng::ui::WhyNotPressable(*fire, &at);
    ASSERT_EQ(why, "");
    ui->PointerDown(eng::ui::kDriverPointer, at);
    Frames(1);
    ui->PointerUp(eng::ui::kDriverPointer, at);
    Frames(1);
  }
  GameManager& manager() {
    EXPECT_NE(GameManager::_instance, nullptr);
    return *GameManager::_instance;
  }

  eng::Engine engine;
  eng::ui::UISystem* ui = nullptr;
  eng::NavMeshSystem* nav = nullptr;
  eng::GameHooks hooks;

 private:
  std::string cachePath_;
};
