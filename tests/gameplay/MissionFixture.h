/*
 * Builds a playable mission inside one engine that a test steps by hand. BuildMission comes first,
 * since it fills the scene and the pointers that AimAt and Shoot use; Person and Car then add
 * things to hit, AimAt turns the ray at one of their parts, and Shoot fires through the
 * GameManager. The recording subclasses keep what they were asked, most with its time, for the
 * test to check afterwards. The level, the selected rifle, the preferences and the instance fields
 * are static and outlive a test, so the fixture resets them on both sides of it.
 */
#pragma once
// A small city scene for each test: a level content with its firing point, the 30 rifle slots (the
// selected one a working rifle with its ray, scope, bullet and follow camera), a GameManager, a
// zoom slider, and stand-ins for the HUD and the people that record what they are asked to do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anim/ClipPlayer.h"
#include "anim/AnimationSystem.h"
#include "anim/AnimGraph.h"
#include "audio/AudioSource.h"
#include "audio/AudioSystem.h"
#include "core/Engine.h"
#include "core/SceneObject.h"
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
#include "prefs/Preferences.h"
#include "render/Camera.h"
#include "render/MeshRenderer.h"
#include "runtime/StandardServices.h"
#include "state/GameStatics.h"
#include "state/StaticVariables.h"
#include "ui/Slider.h"
#include "waypoints/PathContainer.h"
#include "waypoints/PathMover.h"

namespace gameplay_test {

using eng::SceneObject;
using eng::Vec3;

// The HUD: notes when the result pages are asked for.
class RecordingUI : public UIHandler {
 public:
  // One entry a call, in seconds of game time, so a test can check when a page came and that the
  // other one did not. The base versions are not called, so no page opens.
  std::vector<double> completeAt, failAt;
  void ShowLevelComplete() override { completeAt.push_back(eng::GameTime::nowPrecise()); }
  void ShowLevelFail() override { failAt.push_back(eng::GameTime::nowPrecise()); }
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
  // The base handler is not called, so a recorded hit runs none of its own reaction. A hit without
  // a collider is kept under an empty part name.
  void OnBulletHit(const eng::RayHit& hit, bool isHeadShot) override {
    hits.push_back({hit.collider ? hit.collider->sceneObject().name : "", isHeadShot, eng::GameTime::nowPrecise()});
  }
  // Unlike a hit, this goes on to the base class, so the person still reacts to the call; the
  // argument is noted first, in call order.
  void StopMovement(bool isMove) override {
    movement.push_back(isMove);
    AIHandler::StopMovement(isMove);
  }
};

class RecordingPolice : public PoliceController {
 public:
  // Counts the calls in place of what the base class does on a shot.
  int shots = 0;
  void OnShootByPlayer() override { ++shots; }
};

class MissionFixture : public ::testing::Test {
 protected:
  // Seconds a frame: 60 frames make one second of game time, so Frames(600) runs 10 s.
  static constexpr double kDt = 1.0 / 60;
  static constexpr float kEye = 1.5f;  // height of the firing point
  // Length of the fire clip; the next constant is the length of both the reload clip and the
  // reload sound, so the two end together.
  static constexpr float kFireAnimSeconds = 0.1f;
  static constexpr float kReloadSeconds = 1.f;

  // Preferences are opened in memory, so a test neither reads nor changes stored ones. The statics
  // are reset before the services are added, so nothing a former test left is seen.
  MissionFixture() {
    eng::Preferences::OpenInMemory();
    ResetStatics();
    ResetGameplayStatics();
    eng::StandardServices services = eng::AddStandardServices(engine);
    input = services.input;
    physics = services.physics;
    audio = services.audio;
    nav = services.navigation;
  }
  // This body runs before the members are destroyed, so the engine and the objects it still holds
  // go only after the statics are reset and the preferences closed.
  ~MissionFixture() override {
    ResetGameplayStatics();
    ResetStatics();
    eng::Preferences::Close();
  }

  void Frames(int n = 1) {
    for (int i = 0; i < n; ++i) engine.Step(kDt);
  }
  // Runs frames until `done` holds (at most `limit`); returns whether it did.
  template <class F>
  bool RunUntil(F done, int limit = 2000) {
    // The condition is tested before each step, so one that already holds costs no frame, and once
    // more after the last step. The default limit of 2000 frames is about 33 s of game time.
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      engine.Step(kDt);
    }
    return done();
  }
  double now() const { return engine.time(); }

  // Builds the scene for `level` and rifle `gun`, facing +Z from (0, kEye, 0), and starts it.
  void BuildMission(int level, int gun, int levelContents = 7) {
    // Set before the batch below ends, because the GameManager works out the enemies' health and
    // the level content from the current level as soon as it is created.
    StaticVariables::iCurrentLevel(level);
    StaticVariables::iSelectedGun(gun);
    {
      // Inside the batch the components' creation calls are held back until the closing brace, so
      // the fields and lists assigned after each AddComponent are in place when they run.
      eng::Engine::Batch batch(engine);
      for (int i = 0; i < levelContents; ++i) {
        SceneObject* content = engine.CreateObject("Level " + std::to_string(i));
        // All contents start inactive; the GameManager switches on the one for the level. The
        // firing point is a child, so it belongs to that content alone.
        content->SetActive(false);
        SceneObject* point = engine.CreateObject("FiringPoint", &content->transform());
        point->transform().SetPosition(Vec3(0.f, kEye, 0.f));
        auto* data = content->AddComponent<LevelData>();
        data->_playerPoint = &point->transform();
        data->_targetText = "Task " + std::to_string(i);
        levels.push_back(content);
      }
      // Rifles are numbered from 1 and the lists from 0, so rifle 7 is guns[6] under rigs[6]. Only
      // the selected slot gets components; the others are bare objects that fill the lists to
      // their full length.
      for (int n = 1; n <= StaticVariables::iTotalGuns; ++n) {
        SceneObject* rig = engine.CreateObject("Rig " + std::to_string(n));
        rig->SetActive(false);
        SceneObject* gunObj = engine.CreateObject("Rifle " + std::to_string(n), &rig->transform());
        gunObj->SetActive(false);
        rigs.push_back(rig);
        guns.push_back(gunObj);
        if (n == gun) BuildRifle(*rig, *gunObj);
      }
      SceneObject* slider = engine.CreateObject("ZoomSlider");
      zoomSlider = slider->AddComponent<ZoomSlider>();
      zoomSlider->MySlider = slider->AddComponent<eng::ui::Slider>();

      SceneObject* follow = engine.CreateObject("FollowCamera");
      followCamera = follow->AddComponent<eng::Camera>();
      // Off at the start, so that it does not draw over the scene before a bullet is followed.
      followCamera->SetEnabled(false);
      follow->AddComponent<CameraSmoothFollow>();

      SceneObject* hud = engine.CreateObject("HUD");
      inGameUI = engine.CreateObject("InGameUI", &hud->transform());
      ui = hud->AddComponent<RecordingUI>();
      ui->obj_InGameUI = inGameUI;

      SceneObject* gm = engine.CreateObject("GameManager");
      manager = gm->AddComponent<GameManager>();
      manager->mg_Levels = levels;
      manager->mg_PlayerGuns = guns;
      manager->mg_PlayerGunsParent = rigs;
    }
    // The rifle is switched on when the GameManager starts, not when it is created, so one frame
    // must pass before the mission can be played.
    Frames(1);
    // The HUD's mission start.
    StaticVariables::mGameState = eGameState::GamePlay;
    // Copied once: a test that changes iTotalTarget afterwards must set the manager's count too.
    // Without an active content there is no instance and the count is left as it is.
    if (LevelData::Instance) manager->mi_totalTargetToHit = LevelData::Instance->iTotalTarget;
  }

  // A person standing `distance` ahead: a body box and a head box above it.
  RecordingAI* Person(const std::string& name, float distance, bool target = true, const std::string& headName = "Head") {
    // The root, body and head share one tag, so a ray that meets either box reads the same kind of
    // person.
    const std::string tag = target ? "target" : "civilians";
    SceneObject* root = engine.CreateObject(name);
    root->transform().SetPosition(Vec3(0.f, 0.f, distance));
    root->tag = tag;
    SceneObject* body = engine.CreateObject("Body", &root->transform());
    // The body box spans heights 0.3 to 1.5, and the head box below 1.85 to 2.15, so the two never
    // overlap and a shot at the centre of one cannot count for the other.
    body->transform().SetLocalPosition(Vec3(0.f, 0.9f, 0.f));
    body->tag = tag;
    body->AddComponent<eng::BoxCollider>()->size = Vec3(0.6f, 1.2f, 0.4f);
    SceneObject* head = engine.CreateObject(headName, &root->transform());
    head->transform().SetLocalPosition(Vec3(0.f, kEye + 0.5f, 0.f));  // lifted out of the line of sight
    head->tag = tag;
    head->AddComponent<eng::BoxCollider>()->size = Vec3(0.3f, 0.3f, 0.3f);
    auto* ai = root->AddComponent<RecordingAI>();
    ai->isTarget = target;
    // A target takes the health of the current level, which the GameManager sets, so people are
    // made after BuildMission; on level 1 that is 15. A civilian has 0.
    ai->_AIHealth = target ? StaticVariables::i_EnemyHealth : 0;
    root->AddComponent<eng::AnimGraph>();
    return ai;
  }
  // Turns the rifle's ray toward a part of a person.
  void AimAt(const SceneObject& part) {
    // Turns the ray once, toward the part's centre at this moment; a part that moves must be aimed
    // at again. The ray hangs from the rig, so the rifle itself does not turn.
    eng::Transform& ray = rayObject->transform();
    ray.LookAt(part.transform().position());
  }
  SceneObject* Part(AIHandler* person, const std::string& name) {
    // The result of Find is used unchecked, so the name must be that of a child the person has,
    // such as "Body" or the headName given to Person.
    return &person->transform().Find(name)->sceneObject();
  }

  // A vehicle on a path mover `distance` ahead with a "CarTarget" and a "CarBody" part.
  struct Vehicle {
    SceneObject* root;
    VehicleMovementHandler* handler;
    eng::PathMover* mover;
    SceneObject* targetPart;
    SceneObject* bodyPart;
    SceneObject* arrow;
    SceneObject* fire;
  };
  // Sideways shifts the car along X, so that two can stand at the same distance without one hiding
  // the other: at -3 and 3 their bodies, 2 wide, leave a gap of 4.
  Vehicle Car(const std::string& name, float distance, bool target, float sideways = 0.f) {
    Vehicle v{};
    v.root = engine.CreateObject(name);
    v.root->transform().SetPosition(Vec3(sideways, 0.f, distance));
    v.mover = v.root->AddComponent<eng::PathMover>();
    v.mover->endMessage = VehicleMovementHandler::kEndOfRouteMessage;
    v.handler = v.root->AddComponent<VehicleMovementHandler>();
    v.handler->isTarget = target;
    v.targetPart = engine.CreateObject(name + "_CarTarget", &v.root->transform());
    // This box spans heights 1.25 to 1.75 and the body 0 to 1, so a level ray from the firing
    // point at 1.5 meets the target part and passes over the body.
    v.targetPart->transform().SetLocalPosition(Vec3(0.f, kEye, 0.f));
    // Both parts carry this tag whatever the target argument says; only the handler's isTarget
    // tells a target car from another.
    v.targetPart->tag = "target";
    v.targetPart->AddComponent<eng::BoxCollider>()->size = Vec3(1.f, 0.5f, 1.f);
    v.bodyPart = engine.CreateObject(name + "_CarBody", &v.root->transform());
    v.bodyPart->transform().SetLocalPosition(Vec3(0.f, 0.5f, 0.f));
    v.bodyPart->tag = "target";
    v.bodyPart->AddComponent<eng::BoxCollider>()->size = Vec3(2.f, 1.f, 4.f);
    v.arrow = engine.CreateObject("Arrow", &v.root->transform());
    v.fire = engine.CreateObject("Fire", &v.root->transform());
    v.fire->SetActive(false);
    v.handler->CarArrow = v.arrow;
    v.handler->obj_FireEffct = v.fire;
    return v;
  }

  // One press and release of the fire button.
  void Shoot() {
    // The frame between press and release is the one in which the rifle sees the button held and
    // fires; without it the press would be gone before any step. No frame runs after the release.
    manager->CheckFire(true);
    Frames(1);
    manager->CheckFire(false);
  }
  // False also when no rifle was built, since the shooter is then null.
  bool BulletCameraRunning() const { return shooter && shooter->isBulletMoving; }

  eng::Engine engine;
  // Filled by the constructor from the engine's standard services; the fixture never deletes them.
  eng::InputSystem* input = nullptr;
  eng::PhysicsWorld* physics = nullptr;
  eng::AudioSystem* audio = nullptr;
  eng::NavMeshSystem* nav = nullptr;

  std::vector<SceneObject*> levels, rigs, guns;
  GameManager* manager = nullptr;
  // This and the next three stay null until BuildMission meets the selected slot, so a test that
  // sets up its own scene must not use them.
  genericShooter* shooter = nullptr;
  raycastfire* ray = nullptr;
  SceneObject* rayObject = nullptr;
  SceneObject* scope = nullptr;
  ZoomSlider* zoomSlider = nullptr;
  eng::Camera* followCamera = nullptr;
  RecordingUI* ui = nullptr;
  SceneObject* inGameUI = nullptr;

 private:
  void BuildRifle(SceneObject& rig, SceneObject& gunObj) {
    // Called inside BuildMission's batch, so the shooter's creation call comes after all the
    // fields below are set.
    shooter = gunObj.AddComponent<genericShooter>();
    // Shots go where the ray points, aimed or not.
    shooter->inaccuracy = shooter->spreadNormal = shooter->spreadAim = 0.f;
    shooter->DelayForShoot = 0.2f;
    rayObject = engine.CreateObject("rayfirer", &rig.transform());
    ray = rayObject->AddComponent<raycastfire>();
    shooter->rayfirer = &rayObject->transform();
    scope = engine.CreateObject("Scope", &gunObj.transform());
    engine.CreateObject("Crosshair", &scope->transform());
    engine.CreateObject("AimIndicator", &scope->transform());
    shooter->Scope = scope;
    SceneObject* bulletPos = engine.CreateObject("BulletPosition", &gunObj.transform());
    bulletPos->transform().SetLocalPosition(Vec3(0.f, 0.f, 0.5f));
    shooter->BulletPosition = &bulletPos->transform();
    SceneObject* camPos = engine.CreateObject("CameraPosition", &rig.transform());
    camPos->transform().SetLocalPosition(Vec3(0.3f, 0.2f, -0.5f));
    shooter->CameraPosition = &camPos->transform();
    // The bullet is a function that dresses an empty root object, standing where a prefab would;
    // here it needs only the component that flies it.
    shooter->Bullet = [](SceneObject& root) { root.AddComponent<BulletControl>(); };

    auto* anim = gunObj.AddComponent<eng::ClipPlayer>();
    shooter->fireAnim = std::make_shared<eng::AnimationClip>("fire", kFireAnimSeconds);
    shooter->reloadAnim = std::make_shared<eng::AnimationClip>("reload", kReloadSeconds);
    shooter->readyAnim = std::make_shared<eng::AnimationClip>("ready", 0.3f);
    for (const auto& clip : {shooter->fireAnim, shooter->reloadAnim, shooter->readyAnim}) anim->AddClip(clip);
    shooter->myAudioSource = gunObj.AddComponent<eng::AudioSource>();
    shooter->fireAudioSource = gunObj.AddComponent<eng::AudioSource>();
    // Neither source may start by itself when created, so what plays comes from the rifle's own
    // calls.
    shooter->myAudioSource->SetPlayWhenCreated(false);
    shooter->fireAudioSource->SetPlayWhenCreated(false);
    // Silent clips still have a length, so code that waits for a sound to end keeps its timing.
    shooter->emptySound = eng::AudioClip::Silent("empty", 0.1);
    shooter->fireSound = eng::AudioClip::Silent("shot", 0.3);
    shooter->readySound = eng::AudioClip::Silent("ready", 0.3);
    shooter->reloadSound = eng::AudioClip::Silent("reload", kReloadSeconds);
    shooter->normalposition = Vec3(0.2f, -0.2f, 0.3f);
    shooter->aimposition = Vec3(0.f, -0.1f, 0.2f);
    shooter->speed = 1.f;
    // With this multiplier a zoom slider at 1.5 gives a scoped field of view of 30.
    shooter->ZoomMiltiplier = 10.f;
  }
};

}  // namespace gameplay_test
