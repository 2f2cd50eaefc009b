/*
 * Walks a person along its route and handles being shot, dying and shooting back. SetDataInStart
 * must run before OnFirstFrame, which schedules the first route step. After that,
 * ChangeAIFuntionAfterPointReach is called in two ways: by OnFrame when a walk has arrived, and by
 * a timer when an idle time is over. Bullet hits go through OnBulletHit, which kills, injures or
 * provokes the person and so ends or interrupts the route. Level results are shown through delayed
 * operations, so that the animation has time to play.
 */
#include "gameplay/AIHandler.h"

#include "anim/AnimGraph.h"
#include "core/Log.h"
#include "core/Random.h"
#include "gameplay/AIAnimationHandler.h"
#include "gameplay/AICreator.h"
#include "gameplay/CameraController.h"
#include "gameplay/GameManager.h"
#include "gameplay/LevelData.h"
#include "gameplay/PeopleHud.h"
#include "physics/RigidBody.h"
#include "state/SoundsHandler.h"
#include "state/StaticVariables.h"

namespace {

constexpr const char* kRouteStep = "ChangeAIFuntionAfterPointReach";

}  // namespace

void AIHandler::OnCreated() {
  // CallLater and CancelCall find these operations by name, so the strings used there must match
  // the ones defined here.
  DefineOperation(kRouteStep, [this] { ChangeAIFuntionAfterPointReach(); });
  DefineOperation("ShowLevelFail", [] { people_hud::ShowLevelFail(); });
  DefineOperation("ShowLevelComplete", [] { people_hud::ShowLevelComplete(); });
  // The event of the shooting animation.
  DefineOperation("ShootPlayer", [this] { ShootPlayer(); });
  _agent = GetComponent<eng::NavAgent>();
  scr_CharacterAnim = GetComponent<AIAnimationHandler>();
}

void AIHandler::SetDataInStart(AICreator* creator) {
  if (!creator) {
    eng::Log::Error("AIHandler on " + name() + ": SetDataInStart without a spawn point");
    return;
  }
  scr_aiCreator = creator;
  isTarget = creator->isTarget;
  isLoopMovement = creator->isLoopable;
  isAttack = creator->isAttackOnAlert;
  isAlertLevelFail = creator->isAlertLevelFail;
  _AiMovementProperties = creator->_AiMovementProperties;
  _agent = GetComponent<eng::NavAgent>();
  scr_CharacterAnim = GetComponent<AIAnimationHandler>();

  _colliders.clear();
  for (eng::Collider* c : sceneObject().GetComponentsInChildren<eng::Collider>()) _colliders.emplace_back(c);

  std::string tag;
  // Only a target has health and an arrow; a civilian dies at the first hit.
  if (isTarget) {
    _AIHealth = StaticVariables::i_EnemyHealth;
    eng::Log::Info("HEALTH VAL " + std::to_string(_AIHealth));
    if (eng::SceneObject* arrow = obj_Arrow.get()) arrow->SetActive(true);
    tag = "target";
  } else {
    tag = "civilians";
  }
  sceneObject().tag = tag;
  // The colliders can sit on child objects, so these get the tag too and a hit on a limb shows the
  // same tag as the root.
  for (auto& c : _colliders)
    if (eng::Collider* col = c.get()) col->sceneObject().tag = tag;
}

void AIHandler::OnFirstFrame() {
  AICreator* creator = scr_aiCreator.get();
  if (!creator) {
    // Placed by hand rather than spawned: it has no route to walk.
    eng::Log::Warning("AIHandler on " + name() + ": no spawn point handed it a route; it stands where it is");
    return;
  }
  if (scr_CharacterAnim) {
    scr_CharacterAnim->_wearablesRef = creator->_Wearbles;
    // The handler may have started first and shown the template's accessories.
    if (scr_CharacterAnim->started()) scr_CharacterAnim->SetAccessories();
  }
  // The person may have been shot before its first frame.
  if (!isDead) CallLater(kRouteStep, kFirstStepDelay, eng::Clock::Scaled);
}

void AIHandler::ChangeAIFuntionAfterPointReach() {
  // Returns before isMoving is cleared, so a person who arrives outside play is asked again in
  // later frames.
  if (StaticVariables::mGameState != eGameState::GamePlay) return;
  isMoving = false;
  int n = static_cast<int>(_AiMovementProperties.size());
  // A looping route runs back and forth and takes each end twice: three points are visited as 0,
  // 1, 2, 2, 1, 0, 0, 1. With no points the index becomes -1 here and is caught below.
  if (isLoopMovement && currentPoint >= n) {
    currentPoint = n - 1;
    isMovePointForward = false;
  }
  // currentPoint already names the next point, so with two points the third call finds 2 and fails
  // the level.
  if (currentPoint >= n && !isLoopMovement) {
    StaticVariables::str_DeathReason = StaticVariables::kDeathEnemyEscaped;
    people_hud::ShowLevelFail();
    return;
  }
  if (currentPoint < 0 || currentPoint >= n) {
    eng::Log::Error("AIHandler on " + name() + ": a looping route needs at least one point");
    return;
  }

  const AIPointProperties& p = _AiMovementProperties[static_cast<size_t>(currentPoint)];
  // A Run or Walk point without a place to reach is treated like an idle point and waits out its
  // idle time.
  bool moves = p._pointToReach && (p.mAnimState == eANIMATIONSTATE::Run || p.mAnimState == eANIMATIONSTATE::Walk);
  if (moves) {
    // The random part is drawn anew for each leg, so people on similar routes do not move in step.
    float speed = p.mAnimState == eANIMATIONSTATE::Run
                      ? kRunSpeed + eng::Random::RangeFloat(kRunJitterMin, kRunJitterMax)
                      : kWalkSpeed + eng::Random::RangeFloat(kWalkJitterMin, kWalkJitterMax);
    isMoving = true;
    if (_agent) {
      _agent->speed = speed;
      _agent->SetDestination(p._pointToReach->position());
    } else {
      eng::Log::Error("AIHandler on " + name() + ": no NavAgent; the person cannot walk its route");
    }
  } else {
    // isMoving is false here, so OnFrame stays out of it and only the timer brings the next step.
    if (_agent) _agent->speed = 0.f;
    CallLater(kRouteStep, p._fIdleTime, eng::Clock::Scaled);
  }

  // Toggled before ChangeState, which chooses the variant by what the person carries.
  if (p.isSuitcaseToggle && scr_CharacterAnim) {
    scr_CharacterAnim->_wearablesRef.Suitcase = !scr_CharacterAnim->_wearablesRef.Suitcase;
    scr_CharacterAnim->SetAccessories();
  }
  if (scr_CharacterAnim) scr_CharacterAnim->ChangeState(p.mAnimState);

  // Moves the index on for the next call; p still refers to the point being carried out now.
  if (isMovePointForward) {
    ++currentPoint;
  } else if (--currentPoint < 0) {
    currentPoint = 0;
    isMovePointForward = true;
  }
}

void AIHandler::OnFrame() {
  // While a path is still being worked out, the remaining distance does not yet describe the new
  // leg and could pass for an arrival.
  if (isDead || !isMoving || !_agent || !_agent->enabledAndActive() || _agent->pathPending()) return;
  // Off the mesh (it was told so once, when placed and at its route step) the person stands.
  if (!_agent->isOnNavMesh()) return;
  if (_agent->remainingDistance() > _agent->stoppingDistance) return;
  eng::Vec3 v = _agent->velocity();
  // An agent that has no path left counts as arrived only once it stands completely still.
  if (_agent->hasPath() || glm::dot(v, v) == 0.f) ChangeAIFuntionAfterPointReach();
}

void AIHandler::OnBulletHit(const eng::RayHit& hit, bool isHeadShot) {
  // A body gets no further hits, so a death is counted once.
  if (isDead) return;
  if (!isTarget) {
    eng::Log::Info("hit On CIVILIANS");
    OnEnemyDeath();
  } else {
    eng::Log::Info("hit On Target");
    int32_t gun = StaticVariables::iSelectedGun();
    if (gun < 1 || gun > StaticVariables::iTotalGuns) {
      eng::Log::Error("AIHandler: selected rifle " + std::to_string(gun) + " is out of range; rifle 1 is used");
      gun = 1;
    }
    // Rifles are numbered from 1 and the table from 0: rifle 2 reads entry 1.
    int32_t value = StaticVariables::_bullethitValues[static_cast<size_t>(gun - 1)];
    // The cast drops any fraction of the damage.
    auto damage = static_cast<int32_t>((isHeadShot ? kHeadShotFactor : 1.f) * static_cast<float>(value));
    _AIHealth -= damage;
    eng::Log::Info("NORMAL SHOT::" + std::to_string(_AIHealth));
    if (_AIHealth <= 0) {
      if (isHeadShot) people_hud::OnHeadShot();
      OnEnemyDeath();
    } else {
      // SetInjury comes first because it enters the current state again; an attack then replaces
      // that state with ShootPlayer.
      if (scr_CharacterAnim) scr_CharacterAnim->SetInjury();
      if (isAttack) StartAttackingPlayer();
      if (isAlertLevelFail) {
        CancelCall(kRouteStep);
        StaticVariables::str_DeathReason = StaticVariables::kDeathEnemyAlerted;
        CallLater("ShowLevelFail", kAlertFailDelay, eng::Clock::Scaled);
        // Leaves before the headshot rule below, which could otherwise overwrite the death reason
        // just set.
        return;
      }
      eng::Log::Info("ALERT OR OTHER FUNCTIONLAITIES");
    }
    if (LevelData::Instance && LevelData::Instance->isOnlyHeadSot && !isHeadShot) {
      StaticVariables::str_DeathReason = StaticVariables::kDeathOnlyHeadshots;
      CallLater("ShowLevelFail", kHeadShotsOnlyFailDelay, eng::Clock::Scaled);
    }
  }
  BleedAt(hit);
}

void AIHandler::BleedAt(const eng::RayHit& hit) {
  // The blood is attached to the collider that was hit, so it follows that part of the body.
  // Without a collider it has no parent.
  eng::Transform* hitObject = hit.collider ? &hit.collider->transform() : nullptr;
  eng::Vec3 at = hit.point;
  if (obj_BloodParticle) {
    eng::SceneObject* blood = eng::SpawnTemplate(obj_BloodParticle, hit.point, eng::QuatIdentity(), hitObject, "Blood");
    at = blood->transform().position();
  }
  if (SoundsHandler::Instance) SoundsHandler::Instance->OnPlayEffect(eEffectSoundSource::hit);
  if (eng::SceneObject* projector = obj_HitBloodProjector.get()) {
    projector->SetActive(true);
    // The projector is moved out from the wound along the person's forward direction and then
    // turned back towards the hit. LookAt comes last because it depends on the final position. The
    // same projector is used again for every hit, so it marks only the latest one.
    projector->transform().SetPosition(at + transform().forward() * kBloodProjectorDistance);
    if (hitObject) projector->transform().SetParent(hitObject);
    projector->transform().LookAt(hit.point);
  }
}

void AIHandler::OnEnemyDeath() {
  // With the colliders off, later bullets pass through the body.
  for (auto& c : _colliders)
    if (eng::Collider* col = c.get()) col->SetEnabled(false);
  if (scr_CharacterAnim) scr_CharacterAnim->ChangeState(eANIMATIONSTATE::Dead);
  if (eng::SceneObject* arrow = obj_Arrow.get()) arrow->SetActive(false);
  // Stops OnFrame and OnBulletHit; a route step already scheduled has to be cancelled separately.
  isDead = true;
  CancelCall(kRouteStep);
  if (!isTarget) {
    eng::Log::Info("LF");
    StaticVariables::str_DeathReason = StaticVariables::kDeathKilledCivilians;
    CallLater("ShowLevelFail", kCivilianFailDelay, eng::Clock::Scaled);
    return;
  }
  // ChangeState(Dead) normally has the agent switched off by now, so it is stopped only if it is
  // still active.
  if (_agent && _agent->enabledAndActive()) _agent->SetIsStopped(true);
  // StopMovement(false) may have switched the animator off, and the death could not play then.
  if (auto* animator = GetComponent<eng::AnimGraph>()) animator->SetEnabled(true);
  GameManager* gm = GameManager::_instance;
  if (!gm) {
    eng::Log::Error("AIHandler: no GameManager; the target's death is not counted");
    return;
  }
  // The count is shared by all targets, so only the death of the last one completes the level.
  gm->mi_totalTargetToHit -= 1;
  if (gm->mi_totalTargetToHit <= 0) CallLater("ShowLevelComplete", kCompleteDelay, eng::Clock::Scaled);
}

// Despite the name, true lets the person move and animate again; false freezes both.
void AIHandler::StopMovement(bool isMove) {
  if (auto* animator = GetComponent<eng::AnimGraph>()) animator->SetEnabled(isMove);
  if (!_agent) _agent = GetComponent<eng::NavAgent>();  // one added after the person was made
  if (_agent) _agent->SetEnabled(isMove);
}

void AIHandler::StartAttackingPlayer() {
  isAttacking = true;
  eng::Log::Info("Is Attack On Player");
  if (scr_CharacterAnim) scr_CharacterAnim->ChangeState(eANIMATIONSTATE::ShootPlayer);
  _Player = CameraController::myScript ? &CameraController::myScript->sceneObject() : nullptr;
  if (eng::SceneObject* player = _Player.get())
    transform().LookAt(player->transform().position());
  else
    eng::Log::Warning("AIHandler on " + name() + ": no look camera to shoot at");
  // Both ways of reaching the next route step are closed: the timer is cancelled, and with the
  // agent disabled OnFrame returns early.
  CancelCall(kRouteStep);
  if (_agent) {
    if (_agent->enabledAndActive()) _agent->SetIsStopped(true);
    _agent->SetEnabled(false);
  }
}

// Called by the event in the shooting animation, not by StartAttackingPlayer itself.
void AIHandler::ShootPlayer() {
  eng::SceneObject* player = _Player.get();
  if (player && StaticVariables::mGameState == eGameState::GamePlay && isShoot) {
    if (!_EnemyBullet || !_bulletCreatePos) {
      eng::Log::Error("AIHandler on " + name() + ": no _EnemyBullet or _bulletCreatePos; no shot");
    } else {
      // The same offset is used to the right and upwards, so shots scatter along one diagonal: an
      // r of 0.1 aims 0.1 right and 0.1 up.
      float r = eng::Random::RangeFloat(-kAimJitter, kAimJitter);
      eng::Vec3 from = _bulletCreatePos->position();
      eng::SceneObject* bullet = eng::SpawnTemplate(_EnemyBullet, from, eng::QuatIdentity(), nullptr, "EnemyBullet");
      eng::Vec3 aim = player->transform().position() + eng::vec3::right * r + eng::vec3::up * r;
      bullet->transform().LookAt(aim);
      if (auto* rb = bullet->GetComponent<eng::RigidBody>())
        rb->AddForce(eng::Normalized(aim - from) * kBulletImpulse, eng::ForceMode::Impulse);
      else
        eng::Log::Error("AIHandler: the enemy bullet has no RigidBody; it stays where it was made");
      eng::Destroy(bullet, kBulletLifetime);
    }
  }
  // Flips at every event, whether or not a bullet was made, so at most every second event fires:
  // starting from true, the first, third and fifth.
  isShoot = !isShoot;
}
