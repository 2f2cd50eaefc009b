#pragma once
// A mission world for the people: a fresh engine with the standard services, navigation on a
// flat 60 x 60 floor, a GameManager and a LevelData, a HUD that records what it is asked, and the
// game state GamePlay. Every game static is reset before and after.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/Engine.h"
#include "core/SceneObject.h"
#include "core/Log.h"
#include "gameplay/AICreator.h"
#include "gameplay/AIHandler.h"
#include "gameplay/BleedBehavior.h"
#include "gameplay/CharacterAnimator.h"
#include "gameplay/GameManager.h"
#include "gameplay/GameplayStatics.h"
#include "gameplay/LevelData.h"
#include "gameplay/PeopleTemplates.h"
#include "gameplay/UIHandler.h"
#include "nav/NavMeshBuilder.h"
#include "nav/NavMeshSystem.h"
#include "physics/PhysicsWorld.h"
#include "prefs/Preferences.h"
#include "runtime/StandardServices.h"
#include "state/GameStatics.h"
#include "state/StaticVariables.h"

// Notes every call the people make on the HUD, with the game time and the fail reason then.
class RecordingHud : public UIHandler {
 public:
  struct Call {
    std::string what;
    double time;
    std::string reason;
  };
  std::vector<Call> calls;
  std::vector<int> healths;  // PlayerGetHit
  int headShots = 0;

  void OnCreated() override {
    UIHandler::OnCreated();
    DefineOperation("OnHeadShot", [this] { ++headShots; });
    DefineOperation("PlayerGetHit", [this](const std::string& h) { healths.push_back(std::stoi(h)); });
  }
  void ShowLevelFail() override { Note("fail"); }
  void ShowLevelComplete() override { Note("complete"); }
  // The fixture sets the mission's target count itself; the real HUD start would overwrite it.
  void OnFirstFrame() override {}

  int Count(const std::string& what) const {
    int n = 0;
    for (auto& c : calls) n += c.what == what;
    return n;
  }
  std::optional<Call> First(const std::string& what) const {
    for (auto& c : calls)
      if (c.what == what) return c;
    return std::nullopt;
  }

 private:
  void Note(const std::string& what) { calls.push_back({what, eng::GameTime::nowPrecise(), StaticVariables::str_DeathReason}); }
};

inline void ResetPeopleStatics() {
  ResetStatics();
  ResetGameplayStatics();
  BleedBehavior::BloodAmount = 0.f;
  CharacterAnimator::_self = nullptr;
}

class PeopleFixture : public ::testing::Test {
 protected:
  static constexpr double kDt = 1.0 / 60;

  PeopleFixture() {
    eng::Preferences::OpenInMemory();
    ResetPeopleStatics();
    eng::StandardServices services = eng::AddStandardServices(engine);
    physics = services.physics;
    nav = services.navigation;
    renderer = services.nullRenderer;
    EXPECT_TRUE(nav->Load(Floor()));
    gm = engine.CreateObject("GameManager")->AddComponent<GameManager>();
    level = engine.CreateObject("Level")->AddComponent<LevelData>();
    hud = engine.CreateObject("UI")->AddComponent<RecordingHud>();
    StaticVariables::mGameState = eGameState::GamePlay;
    StaticVariables::i_EnemyHealth = 15;
  }
  ~PeopleFixture() override {
    ResetPeopleStatics();
    eng::Preferences::Close();
  }

  static const eng::NavMeshData& Floor() {
    static const eng::NavMeshData data = [] {
      eng::NavMeshGeometry g;
      g.AddFloor(-30, -30, 30, 30, 0);
      eng::NavMeshBuildSettings s;
      s.agentRadius = 0.3f;
      auto d = eng::NavMeshBuilder::Build(g, s);
      EXPECT_TRUE(d.has_value());
      return d ? std::move(*d) : eng::NavMeshData{};
    }();
    return data;
  }

  void Frames(int n = 1) {
    for (int i = 0; i < n; ++i) engine.Step(kDt);
  }
  // Runs whole frames until the game clock has reached `t` seconds.
  void RunTo(double t) {
    while (engine.time() < t - 1e-9) engine.Step(kDt);
  }
  void Seconds(double s) { RunTo(engine.time() + s); }

  eng::Transform* Point(const eng::Vec3& at, const std::string& name = "point") {
    eng::SceneObject* go = engine.CreateObject(name);
    go->transform().SetPosition(at);
    return &go->transform();
  }

  // A spawn point with the bare character template (colliders, no meshes) as the only choice.
  AICreator* Creator(bool isTarget, std::vector<AIPointProperties> route = {}, float delay = 0.f) {
    if (gm->mg_AICharacters.empty()) {
      people::CharacterOptions o;
      o.meshes = false;
      o.enemyBullet = bullet;
      gm->mg_AICharacters.push_back(people::MakeCharacterTemplate(o));
    }
    eng::SceneObject* go = engine.CreateObject("Spawn");
    eng::Engine::Batch batch(engine);
    auto* c = go->AddComponent<AICreator>();
    c->_StPt = &go->transform();
    c->isTarget = isTarget;
    c->_AiMovementProperties = std::move(route);
    c->_fDelayToCreate = delay;
    return c;
  }
  // A person created in the next frame and started in the one after; its first route step is due
  // 0.1 s after this returns.
  AIHandler* Spawn(bool isTarget, std::vector<AIPointProperties> route = {}) {
    AICreator* c = Creator(isTarget, std::move(route));
    Frames(2);
    EXPECT_NE(c->createdAI(), nullptr);
    return c->createdAI();
  }
  // A route that keeps the person waiting where it stands.
  static std::vector<AIPointProperties> Wait(float seconds = 100.f) {
    return {{nullptr, eANIMATIONSTATE::Idle, seconds, false}};
  }

  eng::Engine engine;
  eng::PhysicsWorld* physics = nullptr;
  eng::NavMeshSystem* nav = nullptr;
  eng::NullRenderer* renderer = nullptr;
  GameManager* gm = nullptr;
  LevelData* level = nullptr;
  RecordingHud* hud = nullptr;
  eng::Template bullet;
};
