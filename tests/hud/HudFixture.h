#pragma once
// A mission scene reduced to what the HUD touches: a level content with its LevelData, a
// GameManager, and the mission canvas built by BuildMissionPages with its UIHandler. Scenes
// "MenuScene" and "LoadingScene" exist (empty) so that leaving the mission can be seen.
// NewWorld() starts over with a fresh engine and store, for tables of whole missions.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/AdManager.h"
#include "core/Engine.h"
#include "core/SceneObject.h"
#include "core/Log.h"
#include "gameplay/GameManager.h"
#include "gameplay/GameplayStatics.h"
#include "gameplay/LevelData.h"
#include "gameplay/MissionPages.h"
#include "gameplay/UIHandler.h"
#include "prefs/Preferences.h"
#include "runtime/StandardServices.h"
#include "state/GameStatics.h"
#include "state/PersistAcrossScenes.h"
#include "state/StaticVariables.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/LayoutRect.h"
#include "support/VideoNetworks.h"
#include "ui/Text.h"

namespace hud_test {

using SV = StaticVariables;

using FakeNetworks = ::VideoNetworks;

struct Mission {
  int level = 2;
  int targets = 3;
  bool headShotsOnly = false;
  std::string task = "Eliminate the courier";
};

class HudFixture : public ::testing::Test {
 protected:
  static constexpr double kDt = 1.0 / 60;

  HudFixture() {
    eng::Log::SetQuiet(true);
    NewWorld();
  }
  ~HudFixture() override {
    engine.reset();
    ResetAll();
    eng::Preferences::Close();
    eng::Log::SetQuiet(false);
  }

  void NewWorld() {
    engine.reset();
    eng::Preferences::OpenInMemory();
    ResetAll();
    engine = std::make_unique<eng::Engine>();
    services = eng::AddStandardServices(*engine);
    engine->RegisterScene("MenuScene", 1, [] {});
    engine->RegisterScene("LoadingScene", 2, [] {});
    ui = nullptr;
    ads = nullptr;
  }

  // The long-lived ad service object, as the start-up scene holds it.
  AdManager* AddAdManager(AdNetworks* networks = nullptr) {
    eng::SceneObject* go = engine->CreateObject("AdManagerObject");
    go->AddComponent<PersistAcrossScenes>();
    ads = go->AddComponent<AdManager>();
    ads->networks = networks;
    return ads;
  }

  // Builds the mission scene for `m` and runs its first frame (the HUD's mission start).
  void StartMission(const Mission& m = {}) {
    SV::iCurrentLevel(m.level);
    {
      eng::Engine::Batch batch(*engine);
      eng::SceneObject* content = engine->CreateObject("Level");
      level = content->AddComponent<LevelData>();
      level->_targetText = m.task;
      level->iTotalTarget = m.targets;
      level->isOnlyHeadSot = m.headShotsOnly;
      manager = engine->CreateObject("GameManager")->AddComponent<GameManager>();
      canvas = eng::ui::CreateUIObject("MissionCanvas");
      ui = canvas->AddComponent<UIHandler>();
      pages = BuildMissionPages(*canvas, *ui);
    }
    Frames(1);
  }

  void Frames(int n = 1) {
    for (int i = 0; i < n; ++i) engine->Step(kDt);
  }
  void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }

  eng::SceneObject* Find(const std::string& path) const {
    eng::SceneObject* go = engine->FindByName("MissionCanvas/" + path, true);
    EXPECT_NE(go, nullptr) << path;
    return go;
  }
  bool Shown(const std::string& path) const {
    eng::SceneObject* go = Find(path);
    return go && go->activeInTree();
  }
  // Presses a button as a click would: nothing when it is hidden.
  void Press(const std::string& path) {
    eng::SceneObject* go = Find(path);
    ASSERT_NE(go, nullptr);
    auto* b = go->GetComponent<eng::ui::Button>();
    ASSERT_NE(b, nullptr) << path;
    b->Press();
  }
  std::string TextOf(const std::string& path) const {
    eng::SceneObject* go = Find(path);
    auto* t = go ? go->GetComponent<eng::ui::Text>() : nullptr;
    return t ? t->text : "<no text>";
  }
  // The scene after the frame in which a load was asked for.
  std::string SceneAfterFrame() {
    Frames(1);
    return engine->activeScene().name;
  }
  // Runs the mission to its task pop-up's close, so the clock runs.
  void ClosePopup() {
    Press("TaskPopup/Play");
    ASSERT_FLOAT_EQ(engine->clockScale(), 1.f);
  }

  std::unique_ptr<eng::Engine> engine;
  eng::StandardServices services;
  AdManager* ads = nullptr;
  LevelData* level = nullptr;
  GameManager* manager = nullptr;
  eng::SceneObject* canvas = nullptr;
  UIHandler* ui = nullptr;
  MissionPages pages;

 private:
  static void ResetAll() {
    ResetStatics();
    ResetGameplayStatics();
    AdManager::instance = nullptr;
    UIHandler::levelDifficulty = nullptr;
  }
};

}  // namespace hud_test
