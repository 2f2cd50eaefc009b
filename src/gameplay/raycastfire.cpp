/*
 * Casts the rifle's shots as rays with random spread and routes each hit by the tag of the struck
 * object. A shot leaves its result in _hit, hitObject_ and hitCollider_, which the impact, bullet
 * camera and damage steps read, so FireOne fills them before any of those run. A shot that would
 * finish the last target goes to the rifle's CreateBullet instead of being applied at once.
 * Vehicle hits end the level later, through operations the constructor registers by name.
 */
#include "gameplay/raycastfire.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "anim/AnimGraph.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/SceneObject.h"
#include "gameplay/AIHandler.h"
#include "gameplay/GameManager.h"
#include "gameplay/PoliceController.h"
#include "gameplay/ShotFeedback.h"
#include "gameplay/UIHandler.h"
#include "gameplay/VehicleMovementHandler.h"
#include "gameplay/genericShooter.h"
#include "nav/NavAgent.h"
#include "physics/Physics.h"
#include "state/GameStatics.h"
#include "state/SoundsHandler.h"
#include "state/StaticVariables.h"
#include "waypoints/PathMover.h"

raycastfire* raycastfire::_instance = GameStatic(&_instance, "raycastfire::_instance", nullptr);

namespace {
eng::SceneObject* HitObjectOf(const eng::RayHit& hit) {
  if (hit.transform) return &hit.transform->sceneObject();
  return nullptr;
}

int32_t SelectedBulletHitValue() {
  int32_t gun = GameManager::_instance ? GameManager::_instance->mi_SelectedGun : StaticVariables::iSelectedGun();
  // Rifle numbers start at 1 and the table at 0, so rifle 3 reads entry 2. A number out of range
  // is replaced by 1 to keep the index inside the table.
  if (gun < 1 || gun > StaticVariables::iTotalGuns) {
    eng::Log::Error("raycastfire: rifle number " + std::to_string(gun) + " is outside 1.." +
                    std::to_string(StaticVariables::iTotalGuns) + "; rifle 1's value is used");
    gun = 1;
  }
  return StaticVariables::_bullethitValues[gun - 1];
}
}  // namespace

raycastfire::raycastfire() {
  DefineOperation("fire", [this] { fire(); });
  // OnShootingCar schedules this and the next operation by these exact names, so a renamed one
  // must change there too.
  DefineOperation("ShowLevelFail", [] {
    if (UIHandler::Instance) UIHandler::Instance->ShowLevelFail();
  });
  DefineOperation("ShowLevelComplete", [] {
    if (UIHandler::Instance) UIHandler::Instance->ShowLevelComplete();
  });
}

// Only name is lowered, so part must already be lower case: "Head" would match nothing. The
// unsigned char parameter keeps tolower defined for characters with negative values.
bool raycastfire::NameHas(std::string_view name, std::string_view part) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.find(part) != std::string::npos;
}

void raycastfire::OnEnabled() { _instance = this; }

void raycastfire::OnDisabled() {
  // Another instance may have been enabled since, and its registration must survive this one being
  // switched off.
  if (_instance == this) _instance = nullptr;
}

void raycastfire::OnFirstFrame() {
  genericShooter* rifle = GetComponentInParent<genericShooter>();
  if (!rifle) rifle = genericShooter::myScript;
  eng::SceneObject* scope = rifle ? rifle->Scope : nullptr;
  if (scope && scope->transform().childCount() > 1)
    obj_RaycastPoint = &scope->transform().GetChild(1)->sceneObject();
  else
    eng::Log::Warning("raycastfire on " + sceneObject().name + ": the rifle's scope has no aim indicator (second child)");
}

eng::Vec3 raycastfire::SpreadDirection() {
  // The two offsets are drawn independently, so the spread is square: with inaccuracy 0.1 the ray
  // strays up to about 5.7 degrees along either axis and about 8 at the corners.
  const float u = eng::Random::RangeFloat(-inaccuracy, inaccuracy);
  const float v = eng::Random::RangeFloat(-inaccuracy, inaccuracy);
  return transform().forward() + transform().up() * u + transform().right() * v;
}

void raycastfire::OnFrame() {
  if (!obj_RaycastPoint) return;
  // A local hit, because _hit may still be waiting for the bullet camera and this test runs every
  // frame.
  eng::RayHit hit;
  bool onPerson = false;
  if (eng::Physics::CastRay(transform().position(), SpreadDirection(), range, &hit))
    if (eng::SceneObject* o = HitObjectOf(hit)) onPerson = o->HasTag("target") || o->HasTag("civilians");
  obj_RaycastPoint->SetActive(!onPerson);
}

void raycastfire::fire() {
  for (int32_t i = 0; i < projectilecount; ++i)
    if (!FireOne()) return;  // the bullet camera owns _hit until its bullet arrives
}

// Returns false only when the bullet camera takes the shot, which makes fire() drop the remaining
// rays. A miss returns true, so the others are still cast.
bool raycastfire::FireOne() {
  const eng::Vec3 dir = SpreadDirection();
  // Cleared before the cast, so that a miss cannot leave the previous shot's object behind.
  _hit = {};
  hitObject_.reset();
  hitCollider_.reset();
  if (!eng::Physics::CastRay(transform().position(), dir, range, &_hit)) return true;
  eng::SceneObject* obj = HitObjectOf(_hit);
  if (!obj) return true;
  hitObject_ = obj;
  hitCollider_ = _hit.collider;
  eng::Log::Info("---- Ray Hit :::: " + obj->name + "::::" + obj->tag);

  // Asked before any impact or damage: a yes has already stopped movement in the scene, and the
  // hit must stay unapplied until the bullet arrives.
  if (IsBulletCameraShot()) {
    if (UIHandler::Instance) UIHandler::Instance->SetInGameUIVisibility(false);
    if (genericShooter::myScript)
      genericShooter::myScript->CreateBullet(_hit.point);
    else
      eng::Log::Error("raycastfire: no rifle in use to fire the bullet camera's bullet");
    return false;
  }

  if (obj->HasTag("Untagged")) {
    PlaceImpact(impactnormal, true);
    PlaceImpact(impactEffect, false);
    if (ShotFeedback::Instance) ShotFeedback::Instance->ShowMiss(_hit.point, _hit.normal);
  } else if (obj->HasTag("target") || obj->HasTag("civilians")) {
    OnAIShoot();
    if (ShotFeedback::Instance) ShotFeedback::Instance->ShowHit(*obj);
  }
  return true;
}

void raycastfire::PlaceImpact(const eng::Template& t, bool scaled) {
  eng::SceneObject* obj = hitObject();
  if (!t || !obj) return;
  // Up along the surface normal, then a random turn about that normal.
  const eng::Quat onSurface = glm::rotation(eng::vec3::up, eng::Normalized(_hit.normal));
  const float turn = static_cast<float>(eng::Random::RangeInt(-90, 90));
  // The turn acts first, about the template's own up axis, and the surface rotation then lays that
  // axis on the normal. In the other order the turn would swing the mark off the surface.
  const eng::Quat rot = onSurface * eng::AngleAxis(turn, eng::vec3::up);
  eng::SceneObject* made = eng::SpawnTemplate(t, _hit.point, rot, &obj->transform(), scaled ? "BulletShot" : "Clone");
  if (scaled) made->transform().SetLocalScale(eng::Vec3(4.f));
}

bool raycastfire::IsBulletCameraShot() {
  eng::SceneObject* obj = hitObject();
  if (!obj || !obj->HasTag("target")) return false;
  if (!GameManager::_instance || GameManager::_instance->mi_totalTargetToHit != 1) return false;
  // A target vehicle needs no health check, since one hit is enough to count it, and only the path
  // movers are stopped.
  if (NameHas(obj->name, "cartarget")) {
    for (auto* mover : eng::FindAll<eng::PathMover>()) mover->Stop();
    return true;
  }
  AIHandler* person = obj->GetComponentInParent<AIHandler>();
  if (!person) return false;
  const float value = static_cast<float>(SelectedBulletHitValue());
  const float health = static_cast<float>(person->_AIHealth);
  // A head or neck hit counts one and a half times. With a value of 60 against a health of 80, a
  // body shot falls short, while a head shot reaches 90 and is lethal.
  const bool lethal = IsHeadName(obj->name) ? value * 1.5f >= health : value >= health;
  if (!lethal) return false;
  person->StopMovement(false);
  FreezeScene();
  return true;
}

void raycastfire::FreezeScene() {
  for (auto* animator : eng::FindAll<eng::AnimGraph>()) animator->SetEnabled(false);
  for (auto* agent : eng::FindAll<eng::NavAgent>())
    if (agent->enabled()) agent->SetIsStopped(true);
  for (auto* mover : eng::FindAll<eng::PathMover>()) mover->Stop();
}

void raycastfire::OnAIShoot() {
  eng::SceneObject* obj = hitObject();
  if (!obj) return;
  if (NameHas(obj->name, "cartarget") || NameHas(obj->name, "carbody")) {
    OnShootingCar(*obj);
    if (SoundsHandler::Instance) SoundsHandler::Instance->OnPlayEffect(eEffectSoundSource::hitwall);
    return;
  }
  const bool headShot = IsHeadName(obj->name);
  // The person is looked for first; an officer is considered only when no AIHandler is found among
  // the parents.
  if (AIHandler* person = obj->GetComponentInParent<AIHandler>()) {
    person->OnBulletHit(_hit, headShot);
  } else if (PoliceController* officer = obj->GetComponentInParent<PoliceController>()) {
    officer->OnShootByPlayer();
  }
}

void raycastfire::OnShootingCar(eng::SceneObject& hitObj) {
  eng::PathMover* mover = hitObj.GetComponentInParent<eng::PathMover>();
  if (!mover) {
    eng::Log::Error("raycastfire: the vehicle part " + hitObj.name + " has no path mover among its parents");
    return;
  }
  eng::SceneObject& vehicle = mover->sceneObject();
  // The body added below doubles as the mark of a vehicle already hit, so a second shot cannot
  // lower the target count again or schedule another ending.
  if (vehicle.GetComponent<eng::RigidBody>()) return;  // only the first hit counts
  mover->Stop();

  auto* rb = vehicle.AddComponent<eng::RigidBody>();
  rb->mass = kVehicleMass;
  // Both forces act at the hit point rather than the centre of mass, so an off-centre hit also
  // spins the vehicle.
  rb->AddForceAtPosition(vehicle.transform().up() * kVehicleLift, _hit.point);
  rb->AddForceAtPosition(vehicle.transform().forward() * kVehiclePush, _hit.point);
  eng::Log::Info("SHooting CAR");

  VehicleMovementHandler* car = vehicle.GetComponent<VehicleMovementHandler>();
  if (!car) car = hitObj.GetComponentInParent<VehicleMovementHandler>();
  if (!car) {
    eng::Log::Error("raycastfire: the vehicle " + vehicle.name + " has no VehicleMovementHandler");
    return;
  }
  if (car->obj_FireEffct) car->obj_FireEffct->SetActive(true);

  if (!car->isTarget) {
    StaticVariables::str_DeathReason = std::string(StaticVariables::kDeathShotPolice);
    CallLater("ShowLevelFail", kFailAfterVehicle, eng::Clock::Scaled);
    return;
  }
  if (!GameManager::_instance) {
    eng::Log::Error("raycastfire: no GameManager to count the target vehicle");
    return;
  }
  GameManager::_instance->mi_totalTargetToHit -= 1;
  if (car->CarArrow) car->CarArrow->SetActive(false);
  // With two targets left, the first vehicle brings the count to 1 and play goes on; the second
  // brings it to 0 and completion follows after kCompleteDelay.
  if (GameManager::_instance->mi_totalTargetToHit <= 0) CallLater("ShowLevelComplete", kCompleteDelay, eng::Clock::Scaled);
}
