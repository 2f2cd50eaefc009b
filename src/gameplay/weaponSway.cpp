/*
 * Measures how fast the camera turned since the last frame, converts that to a stepped tilt the
 * opposite way, and eases the rifle's local rotation towards it.
 */
#include "gameplay/weaponSway.h"

#include <cmath>

#include "core/Engine.h"
#include "core/SceneObject.h"
#include "core/Log.h"

namespace {
// Normalised linear blend of two rotations along the shorter way.
eng::Quat Nlerp(const eng::Quat& a, eng::Quat b, float t) {
  t = eng::Clamp01(t);
  // A quaternion and its negative are the same rotation; flipping one keeps the blend on the
  // shorter arc.
  if (glm::dot(a, b) < 0.f) b = -b;
  return glm::normalize(a * (1.f - t) + b * t);
}
}  // namespace

float weaponSway::TiltFor(float angularSpeed, float limit) {
  // One degree per full 20 degrees per second: 130 gives 6, and 400 is held to a limit of 15.
  return eng::Clamp(std::floor(angularSpeed / 20.f), -limit, limit);
}

void weaponSway::OnFirstFrame() {
  originalLocalRot = transform().localEulerAngles();
  if (myCamera)
    prevRotation = myCamera->eulerAngles();
  else
    eng::Log::Error("weaponSway on " + sceneObject().name + ": no camera to follow; the rifle does not sway");
}

void weaponSway::OnAfterFrame() {
  if (!myCamera) return;
  clamp = doaim ? maxrotate / 6.f : maxrotate;
  const float dt = eng::GameTime::frameTime();
  const eng::Vec3 angles = myCamera->eulerAngles();
  // Angles wrap at 360; the turn is the short way round.
  const eng::Vec3 turned(eng::DeltaAngle(prevRotation.x, angles.x), eng::DeltaAngle(prevRotation.y, angles.y),
                         eng::DeltaAngle(prevRotation.z, angles.z));
  prevRotation = angles;
  // A stopped clock would divide by zero. The angles are stored beforehand, so turns made
  // meanwhile cause no jump afterwards.
  if (dt == 0.f) return;
  const eng::Vec3 angularSpeed = turned / dt;
  Ytilt = TiltFor(angularSpeed.y, clamp);
  Xtilt = TiltFor(angularSpeed.x, clamp);
  const eng::Quat goal = eng::Euler(originalLocalRot.x - Xtilt, originalLocalRot.y - Ytilt, originalLocalRot.z);
  transform().SetLocalRotation(Nlerp(transform().localRotation(), goal, smooth * dt * speed));
}
