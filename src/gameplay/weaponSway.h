#pragma once
// Tilts the rifle against fast turns of the view, less while aiming, and lets it settle back.
#include "core/Component.h"
#include "core/Math.h"
#include "core/Transform.h"

class weaponSway : public eng::Component {
 public:
  float maxrotate = 15.f;  // largest tilt, degrees
  eng::Transform* myCamera = nullptr;  // the look camera
  eng::Vec3 originalLocalRot{0.f};
  bool doaim = false;  // set by the rifle
  float speed = 2.f;
  float smooth = 0.3f;
  float Ytilt = 0.f, Xtilt = 0.f;
  float clamp = 15.f;  // current tilt limit
  eng::Vec3 prevRotation{0.f};

  void OnFirstFrame() override;
  void OnAfterFrame() override;

  // Tilt for an angular speed (degrees per second) about one axis, within the limit.
  static float TiltFor(float angularSpeed, float limit);
};
