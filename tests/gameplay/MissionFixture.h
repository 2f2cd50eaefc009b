#pragma once
// A small city scene for each test: a level content with its firing point, the 30 rifle slots (the
// selected one a working rifle with its ray, scope, bullet and follow camera), a GameManager, a
// zoom slider, and stand-ins for the HUD and the people that record what they are asked to do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anim/Animation.h"
#include "anim/AnimationSystem.h"
#include "anim/Animator.h"
#include "audio/AudioSource.h"
#include "audio/AudioSystem.h"
#include "core/Engine.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "gameplay/AIHandler.h"
#include "gameplay/BulletControl.h"
#include "gameplay/CameraSmoothFollow.h"
#include "gameplay/EnemyBulletController.h"
#include "gameplay/GameManager.h"
#include "gameplay/GameplayStatics.h"
#include "gameplay/LevelData.h"
#include "gameplay/PoliceController.h"
#include "gameplay/UIHandler.h"
#include "gameplay/VehicleMovementHandler.h"
#include "gameplay/playercontroller.h"
#include "gameplay/ZoomSlider.h"
#include "gameplay/genericShooter.h"
#include "gameplay/raycastfire.h"
#include "gameplay/shell.h"
#include "input/Input.h"
#include "physics/Physics.h"
#include "prefs/PlayerPrefs.h"
#include "render/Camera.h"
#include "render/MeshRenderer.h"
#include "state/GameStatics.h"
#include "state/StaticVariables.h"
#include "ui/Slider.h"
#include "waypoints/PathContainer.h"
#include "waypoints/PathMover.h"

namespace gameplay_test {

using eng::GameObject;
using eng::Vec3;

// The HUD: notes when the result pages are asked for.
class RecordingUI : public UIHandler {
 public:
  std::vector<double> completeAt, failAt;
  void ShowLevelComplete() override { completeAt.push_back(eng::Time::timeAsDouble()); }
  void ShowLevelFail() override { failAt.push_back(eng::Time::timeAsDouble()); }
};

// A person: notes the hits it takes and whether it was stopped.
class RecordingAI : public AIHandler {
 public:
  struct Hit {
    std::string part;
    bool head;
    double time;
  };
  std::vector<Hit> hits;
  std::vector<bool> movement;
  void OnBulletHit(const eng::RaycastHit& hit, bool isHeadShot) override {
    hits.push_back({hit.collider ? hit.collider->gameObject().name : "", isHeadShot, eng::Time::timeAsDouble()});
  }
  void StopMovement(bool isMove) override {
    movement.push_back(isMove);
    AIHandler::StopMovement(isMove);
  }
};

class RecordingPolice : public PoliceController {
 public:
  int shots = 0;
  void OnShootByPlayer() override { ++shots; }
};

class MissionFixture : public ::testing::Test {
 protected:
  static constexpr double kDt = 1.0 / 60;
  static constexpr float kEye = 1.5f;  // height of the firing point
  static constexpr float kFireAnimSeconds = 0.1f;
  static constexpr float kReloadSeconds = 1.f;

  MissionFixture() {
    eng::PlayerPrefs::OpenInMemory();
    ResetStatics();
    ResetGameplayStatics();
    input = engine.AddSystem<eng::InputSystem>();
    physics = engine.AddSystem<eng::PhysicsWorld>();
    engine.AddSystem<eng::AnimationSystem>();
    audio = engine.AddSystem<eng::AudioSystem>();
  }
  ~MissionFixture() override {
    ResetGameplayStatics();
    ResetStatics();
    eng::PlayerPrefs::Close();
  }

  void Frames(int n = 1) {
    for (int i = 0; i < n; ++i) engine.Step(kDt);
  }
  // Runs frames until `done` holds (at most `limit`); returns whether it did.
  template <class F>
  bool RunUntil(F done, int limit = 2000) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      engine.Step(kDt);
    }
    return done();
  }
  double now() const { return engine.time(); }

  // Builds the scene for `level` and rifle `gun`, facing +Z from (0, kEye, 0), and starts it.
  void BuildMission(int level, int gun, int levelContents = 7) {
    StaticVariables::iCurrentLevel(level);
    StaticVariables::iSelectedGun(gun);
    {
      eng::Engine::Batch batch(engine);
      for (int i = 0; i < levelContents; ++i) {
        GameObject* content = engine.CreateGameObject("Level " + std::to_string(i));
        content->SetActive(false);
        GameObject* point = engine.CreateGameObject("FiringPoint", &content->transform());
        point->transform().SetPosition(Vec3(0.f, kEye, 0.f));
        auto* data = content->AddComponent<LevelData>();
        data->_playerPoint = &point->transform();
        data->_targetText = "Task " + std::to_string(i);
        levels.push_back(content);
      }
      for (int n = 1; n <= StaticVariables::iTotalGuns; ++n) {
        GameObject* rig = engine.CreateGameObject("Rig " + std::to_string(n));
        rig->SetActive(false);
        GameObject* gunObj = engine.CreateGameObject("Rifle " + std::to_string(n), &rig->transform());
        gunObj->SetActive(false);
        rigs.push_back(rig);
        guns.push_back(gunObj);
        if (n == gun) BuildRifle(*rig, *gunObj);
      }
      GameObject* slider = engine.CreateGameObject("ZoomSlider");
      zoomSlider = slider->AddComponent<ZoomSlider>();
      zoomSlider->MySlider = slider->AddComponent<eng::ui::Slider>();

      GameObject* follow = engine.CreateGameObject("FollowCamera");
      followCamera = follow->AddComponent<eng::Camera>();
      followCamera->SetEnabled(false);
      follow->AddComponent<CameraSmoothFollow>();

      GameObject* hud = engine.CreateGameObject("HUD");
      inGameUI = engine.CreateGameObject("InGameUI", &hud->transform());
      ui = hud->AddComponent<RecordingUI>();
      ui->obj_InGameUI = inGameUI;

      GameObject* gm = engine.CreateGameObject("GameManager");
      manager = gm->AddComponent<GameManager>();
      manager->mg_Levels = levels;
      manager->mg_PlayerGuns = guns;
      manager->mg_PlayerGunsParent = rigs;
    }
    Frames(1);
    // The HUD's mission start.
    StaticVariables::mGameState = eGameState::GamePlay;
    if (LevelData::Instance) manager->mi_totalTargetToHit = LevelData::Instance->iTotalTarget;
  }

  // A person standing `distance` ahead: a body box and a head box above it.
  RecordingAI* Person(const std::string& name, float distance, bool target = true, const std::string& headName = "Head") {
    const std::string tag = target ? "target" : "civilians";
    GameObject* root = engine.CreateGameObject(name);
    root->transform().SetPosition(Vec3(0.f, 0.f, distance));
    root->tag = tag;
    GameObject* body = engine.CreateGameObject("Body", &root->transform());
    body->transform().SetLocalPosition(Vec3(0.f, 0.9f, 0.f));
    body->tag = tag;
    body->AddComponent<eng::BoxCollider>()->size = Vec3(0.6f, 1.2f, 0.4f);
    GameObject* head = engine.CreateGameObject(headName, &root->transform());
    head->transform().SetLocalPosition(Vec3(0.f, kEye + 0.5f, 0.f));  // lifted out of the line of sight
    head->tag = tag;
    head->AddComponent<eng::BoxCollider>()->size = Vec3(0.3f, 0.3f, 0.3f);
    auto* ai = root->AddComponent<RecordingAI>();
    ai->isTarget = target;
    ai->_AIHealth = target ? StaticVariables::i_EnemyHealth : 0;
    root->AddComponent<eng::Animator>();
    return ai;
  }
  // Turns the rifle's ray toward a part of a person.
  void AimAt(const GameObject& part) {
    eng::Transform& ray = rayObject->transform();
    ray.LookAt(part.transform().position());
  }
  GameObject* Part(AIHandler* person, const std::string& name) {
    return &person->transform().Find(name)->gameObject();
  }

  // A vehicle on a path mover `distance` ahead with a "CarTarget" and a "CarBody" part.
  struct Vehicle {
    GameObject* root;
    VehicleMovementHandler* handler;
    eng::PathMover* mover;
    GameObject* targetPart;
    GameObject* bodyPart;
    GameObject* arrow;
    GameObject* fire;
  };
  Vehicle Car(const std::string& name, float distance, bool target, float sideways = 0.f) {
    Vehicle v{};
    v.root = engine.CreateGameObject(name);
    v.root->transform().SetPosition(Vec3(sideways, 0.f, distance));
    v.mover = v.root->AddComponent<eng::PathMover>();
    v.handler = v.root->AddComponent<VehicleMovementHandler>();
    v.handler->isTarget = target;
    v.targetPart = engine.CreateGameObject(name + "_CarTarget", &v.root->transform());
    v.targetPart->transform().SetLocalPosition(Vec3(0.f, kEye, 0.f));
    v.targetPart->tag = "target";
    v.targetPart->AddComponent<eng::BoxCollider>()->size = Vec3(1.f, 0.5f, 1.f);
    v.bodyPart = engine.CreateGameObject(name + "_CarBody", &v.root->transform());
    v.bodyPart->transform().SetLocalPosition(Vec3(0.f, 0.5f, 0.f));
    v.bodyPart->tag = "target";
    v.bodyPart->AddComponent<eng::BoxCollider>()->size = Vec3(2.f, 1.f, 4.f);
    v.arrow = engine.CreateGameObject("Arrow", &v.root->transform());
    v.fire = engine.CreateGameObject("Fire", &v.root->transform());
    v.fire->SetActive(false);
    v.handler->CarArrow = v.arrow;
    v.handler->obj_FireEffct = v.fire;
    return v;
  }

  // One press and release of the fire button.
  void Shoot() {
    manager->CheckFire(true);
    Frames(1);
    manager->CheckFire(false);
  }
  bool BulletCameraRunning() const { return shooter && shooter->isBulletMoving; }

  eng::Engine engine;
  eng::InputSystem* input = nullptr;
  eng::PhysicsWorld* physics = nullptr;
  eng::AudioSystem* audio = nullptr;

  std::vector<GameObject*> levels, rigs, guns;
  GameManager* manager = nullptr;
  genericShooter* shooter = nullptr;
  raycastfire* ray = nullptr;
  GameObject* rayObject = nullptr;
  GameObject* scope = nullptr;
  ZoomSlider* zoomSlider = nullptr;
  eng::Camera* followCamera = nullptr;
  RecordingUI* ui = nullptr;
  GameObject* inGameUI = nullptr;

 private:
  void BuildRifle(GameObject& rig, GameObject& gunObj) {
    shooter = gunObj.AddComponent<genericShooter>();
    // Shots go where the ray points, aimed or not.
    shooter->inaccuracy = shooter->spreadNormal = shooter->spreadAim = 0.f;
    shooter->DelayForShoot = 0.2f;
    rayObject = engine.CreateGameObject("rayfirer", &rig.transform());
    ray = rayObject->AddComponent<raycastfire>();
    shooter->rayfirer = &rayObject->transform();
    scope = engine.CreateGameObject("Scope", &gunObj.transform());
    engine.CreateGameObject("Crosshair", &scope->transform());
    engine.CreateGameObject("AimIndicator", &scope->transform());
    shooter->Scope = scope;
    GameObject* bulletPos = engine.CreateGameObject("BulletPosition", &gunObj.transform());
    bulletPos->transform().SetLocalPosition(Vec3(0.f, 0.f, 0.5f));
    shooter->BulletPosition = &bulletPos->transform();
    GameObject* camPos = engine.CreateGameObject("CameraPosition", &rig.transform());
    camPos->transform().SetLocalPosition(Vec3(0.3f, 0.2f, -0.5f));
    shooter->CameraPosition = &camPos->transform();
    shooter->Bullet = [](GameObject& root) { root.AddComponent<BulletControl>(); };

    auto* anim = gunObj.AddComponent<eng::Animation>();
    shooter->fireAnim = std::make_shared<eng::AnimationClip>("fire", kFireAnimSeconds);
    shooter->reloadAnim = std::make_shared<eng::AnimationClip>("reload", kReloadSeconds);
    shooter->readyAnim = std::make_shared<eng::AnimationClip>("ready", 0.3f);
    for (const auto& clip : {shooter->fireAnim, shooter->reloadAnim, shooter->readyAnim}) anim->AddClip(clip);
    shooter->myAudioSource = gunObj.AddComponent<eng::AudioSource>();
    shooter->fireAudioSource = gunObj.AddComponent<eng::AudioSource>();
    shooter->myAudioSource->SetPlayOnAwake(false);
    shooter->fireAudioSource->SetPlayOnAwake(false);
    shooter->emptySound = eng::AudioClip::Silent("empty", 0.1);
    shooter->fireSound = eng::AudioClip::Silent("shot", 0.3);
    shooter->readySound = eng::AudioClip::Silent("ready", 0.3);
    shooter->reloadSound = eng::AudioClip::Silent("reload", kReloadSeconds);
    shooter->normalposition = Vec3(0.2f, -0.2f, 0.3f);
    shooter->aimposition = Vec3(0.f, -0.1f, 0.2f);
    shooter->speed = 1.f;
    shooter->ZoomMiltiplier = 10.f;
  }
};

}  // namespace gameplay_test
