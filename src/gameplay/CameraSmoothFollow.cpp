/*
 * Drives the second camera on physics steps in the way last set through SetCameraMovementStatus:
 * CP3 moves it along with the target, while the other modes leave its position alone and only turn
 * it. Callers reach it through _instance, the controller created last.
 */
#include "gameplay/CameraSmoothFollow.h"

#include "core/Engine.h"
#include "core/SceneObject.h"
#include "render/Camera.h"
#include "state/GameStatics.h"

CameraSmoothFollow* CameraSmoothFollow::_instance = GameStatic(&_instance, "CameraSmoothFollow::_instance", nullptr);

void CameraSmoothFollow::OnCreated() { _instance = this; }

void CameraSmoothFollow::OnDestroyed() {
  if (_instance == this) _instance = nullptr;
}

void CameraSmoothFollow::OnPhysicsStep() {
  if (!isCameraMovement) return;
  eng::SceneObject* t = target.get();
  if (mMode == eCameraMode::CP3) {
    if (!t) return;
    const float dt = eng::GameTime::stepTime();
    const eng::Transform& tt = t->transform();
    // The aim lies 0.2 behind the target and 0.02 above it, shifted sideways by the sliding
    // offset.
    eng::Vec3 aim = tt.position() - tt.forward() * 0.2f + tt.right() * _RightLeftMovementVal + tt.up() * 0.02f;
    // With a step of 0.02 s the camera covers 0.6 of the gap each time.
    transform().SetPosition(eng::Lerp(transform().position(), aim, dt * 30.f));
    transform().LookAt(tt);
    // Slides from one side of the bullet to the other during the chase.
    _RightLeftMovementVal = eng::Lerp(_RightLeftMovementVal, 0.15f, dt * 0.75f);
  } else if (t) {
    transform().LookAt(t->transform());
  }
}

void CameraSmoothFollow::SetCameraMovementStatus(bool isMove, eng::Transform* newTarget, eCameraMode mode) {
  mMode = mode;
  // Each call restarts the slide at -0.15, from where the chase eases it toward 0.15.
  _RightLeftMovementVal = -0.15f;
  isCameraMovement = isMove;
  if (auto* cam = GetComponent<eng::Camera>()) cam->SetEnabled(isMove);
  target = newTarget ? &newTarget->sceneObject() : nullptr;
  // A single step back per call, from wherever the chase left the camera; a repeated call moves it
  // another 15.
  if (mode == eCameraMode::StaticCamera) transform().Translate(eng::Vec3(0.f, 0.f, -15.f));
}
