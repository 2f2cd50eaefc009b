#pragma once
// A person of a mission, target or civilian: walks its route on the navigation mesh, takes hits,
// may shoot at the player, and ends the mission when it dies, escapes or is alerted.
//
// Created by AICreator, which calls SetDataInStart before the person's first frame. The route
// steps run as the delayed call "ChangeAIFuntionAfterPointReach"; mission ends run as the delayed
// calls "ShowLevelFail" and "ShowLevelComplete" of this component (scaled game time).
#include <cstdint>
#include <string>
#include <vector>

#include "core/Component.h"
#include "core/Engine.h"
#include "core/SceneObject.h"
#include "core/Object.h"
#include "gameplay/AIPointProperties.h"
#include "nav/NavAgent.h"
#include "physics/Collider.h"
#include "physics/Types.h"

class AIAnimationHandler;
class AICreator;

class AIHandler : public eng::Component {
 public:
  // Route speeds: a base plus a uniform random offset.
  static constexpr float kRunSpeed = 7.f, kRunJitterMin = -0.2f, kRunJitterMax = 0.3f;
  static constexpr float kWalkSpeed = 2.5f, kWalkJitterMin = 0.1f, kWalkJitterMax = 0.3f;
  static constexpr float kFirstStepDelay = 0.1f;
  static constexpr float kAlertFailDelay = 0.25f;
  static constexpr float kHeadShotsOnlyFailDelay = 0.25f;
  static constexpr float kCivilianFailDelay = 1.f;
  static constexpr float kCompleteDelay = 4.f;
  static constexpr float kHeadShotFactor = 1.5f;
  static constexpr float kBulletImpulse = 100.f;
  static constexpr float kBulletLifetime = 15.f;
  static constexpr float kAimJitter = 0.1f;
  static constexpr float kBloodProjectorDistance = 1.5f;

  // --- Copies of the spawn point's settings
  bool isTarget = false;
  bool isLoopMovement = false;
  bool isAttack = false;
  bool isAlertLevelFail = false;

  std::vector<eng::Ref<eng::Collider>> _colliders;  // every collider of the body, found at spawn
  int32_t _AIHealth = 0;

  // --- Scene data
  eng::Template obj_BloodParticle;           // blood burst created at a hit
  eng::Ref<eng::SceneObject> obj_Arrow;       // marker above a target
  eng::Ref<eng::SceneObject> obj_HitBloodProjector;
  eng::Transform* _bulletCreatePos = nullptr;  // muzzle of the person's gun
  eng::Template _EnemyBullet;                // needs a RigidBody on its root

  // --- Own components
  eng::NavAgent* _agent = nullptr;
  AIAnimationHandler* scr_CharacterAnim = nullptr;

  // --- Route
  int currentPoint = 0;
  std::vector<AIPointProperties> _AiMovementProperties;
  eng::Ref<AICreator> scr_aiCreator;
  bool isMoving = false;
  bool isMovePointForward = true;
  bool isDead = false;

  // --- Attack
  eng::Ref<eng::SceneObject> _Player;
  bool isAttacking = false;
  bool isShoot = false;

  void OnCreated() override;
  void OnFirstFrame() override;
  void OnFrame() override;

  // From AICreator right after the person is created.
  void SetDataInStart(AICreator* creator);
  // One step along the route (see README-people.md).
  void ChangeAIFuntionAfterPointReach();
  // A bullet of the player hit the collider of `hit`.
  // Virtual so that tests of hit resolution can stand in for the person.
  virtual void OnBulletHit(const eng::RayHit& hit, bool isHeadShot);
  // Switches the animator and the navigation agent on or off (the bullet camera freezes people).
  virtual void StopMovement(bool isMove);
  void OnEnemyDeath();
  void StartAttackingPlayer();
  // One shot at the player; called as an event of the shooting animation. Only every other call
  // fires.
  void ShootPlayer();

 private:
  void BleedAt(const eng::RayHit& hit);
};
