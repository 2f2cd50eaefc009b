#pragma once
// A vehicle of a mission: turns its wheels, and fails the mission ("Enemy Escaped..!!") when its
// path mover reports the end of a route that does not loop ("VehicleReachedendPoint"). A shot at it
// is resolved by raycastfire, which reads obj_FireEffct, CarArrow and isTarget.
#include <vector>

#include "core/Component.h"
#include "core/SceneObject.h"
#include "core/Object.h"

class VehicleMovementHandler : public eng::Component {
 public:
  static constexpr float kWheelDegreesPerSecond = 250.f;
  // What the vehicle's path mover is told to send at the end of its route.
  static constexpr const char* kEndOfRouteMessage = "VehicleReachedendPoint";

  std::vector<eng::Transform*> _Wheels;  // turned about their own x axis
  eng::SceneObject* obj_FireEffct = nullptr;  // shown when the vehicle is shot
  eng::SceneObject* CarArrow = nullptr;       // marker above a target vehicle
  bool isTarget = false;

  void OnCreated() override;
  void OnFrame() override;

  void VehicleReachedendPoint();
};
