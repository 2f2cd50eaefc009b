/*
 * Flies the bullet toward _posToMove on physics steps while isMoveBullet is set. Coming within
 * kArrivalDistance and entering a trigger both end in OnBulletHit, which acts once: it stops the
 * flight, hides the bullet, turns the follow camera to the hit and passes the shot to raycastfire.
 * It then schedules EndBulletCamera by the name defined in the constructor, so the two strings
 * must match.
 */
#include "gameplay/BulletControl.h"

#include "core/Engine.h"
#include "core/SceneObject.h"
#include "core/Log.h"
#include "gameplay/CameraSmoothFollow.h"
#include "gameplay/genericShooter.h"
#include "gameplay/raycastfire.h"
#include "physics/Collider.h"
#include "render/MeshRenderer.h"

BulletControl::BulletControl() { DefineOperation("EndBulletCamera", [this] { EndBulletCamera(); }); }

void BulletControl::OnPhysicsStep() {
  if (!isMoveBullet) return;
  const float dt = eng::GameTime::stepTime();
  // Closes a fraction dt of the gap to _speed each step: from 0 toward 50 with steps of 0.02 s,
  // the speed is 1, then 1.98.
  _OriginalMovementSpeed = eng::Lerp(_OriginalMovementSpeed, _speed, dt);
  const eng::Vec3 pos = transform().position();
  // Never past the point, so a fast bullet cannot step over the arrival distance.
  transform().SetPosition(eng::MoveTowards(pos, _posToMove, dt * _OriginalMovementSpeed));
  // The move can land exactly on the point, which leaves no direction to look along.
  if (eng::Distance(transform().position(), _posToMove) > 1e-4f) transform().LookAt(_posToMove);
  if (_bulletMesh) _bulletMesh->Rotate(eng::Vec3(0.f, dt * kSpinDegreesPerSecond, 0.f));
  if (eng::Distance(transform().position(), _posToMove) < kArrivalDistance)
    OnBulletHit(raycastfire::_instance ? raycastfire::_instance->hitCollider() : nullptr);
}

void BulletControl::OnTriggerEntered(eng::Collider& other) {
  if (isMoveBullet) OnBulletHit(&other);
}

void BulletControl::OnBulletHit(eng::Collider* hit) {
  // The distance test and the trigger can both report the same arrival; without this latch the
  // shot would be applied twice.
  if (onHit) return;
  onHit = true;
  eng::Log::Info("-- Bullet Destroyed--::" + (hit ? hit->sceneObject().name : std::string()));
  if (auto* own = GetComponent<eng::Collider>()) own->SetEnabled(false);
  isMoveBullet = false;
  // Restored before the delayed call below, which counts scaled time, so the watch lasts
  // kWatchSeconds at normal speed.
  eng::GameTime::SetClockScale(1.f);

  if (auto* r = GetComponent<eng::MeshRenderer>()) r->SetEnabled(false);
  if (_bulletMesh) _bulletMesh->sceneObject().SetActive(false);
  if (_bulletMeshEffect) _bulletMeshEffect->SetActive(false);

  if (auto* follow = CameraSmoothFollow::_instance)
    follow->SetCameraMovementStatus(true, hit ? &hit->transform() : nullptr, eCameraMode::StaticCamera);

  if (raycastfire::_instance)
    raycastfire::_instance->OnAIShoot();
  else
    eng::Log::Error("BulletControl: no ray component to apply the hit");
  eng::Log::Info("On Hit");
  CallLater("EndBulletCamera", kWatchSeconds, eng::Clock::Scaled);
}

void BulletControl::EndBulletCamera() {
  if (genericShooter::myScript) genericShooter::myScript->OnShoot();
  if (auto* follow = CameraSmoothFollow::_instance) follow->SetCameraMovementStatus(false, nullptr, eCameraMode::CP3);
  eng::Destroy(&sceneObject(), kRemoveDelay);
}
