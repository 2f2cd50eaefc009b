#pragma once
// A vehicle of a mission: turns its wheels, and fails the mission ("Enemy Escaped..!!") when its
// path mover reports the end of a route that does not loop ("VehicleReachedendPoint"). A shot at it
// is resolved by raycastfire, which reads obj_FireEffct, CarArrow and isTarget.
#include <vector>

#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Object.h"

class VehicleMovementHandler : public eng::Component {
 public:
  static constexpr float kWheelDegreesPerSecond = 250.f;

  std::vector<eng::Transform*> _Wheels;  // turned about their own x axis
  eng::GameObject* obj_FireEffct = nullptr;  // shown when the vehicle is shot
  eng::GameObject* CarArrow = nullptr;       // marker above a target vehicle
  bool isTarget = false;

  void Awake() override;
  void Update() override;

  void VehicleReachedendPoint();
};
