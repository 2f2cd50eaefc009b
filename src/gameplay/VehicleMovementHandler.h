#pragma once
// A vehicle on its route. Only the fields hit resolution reads are declared here.
#include <vector>

#include "core/Component.h"
#include "core/Transform.h"

class VehicleMovementHandler : public eng::Component {
 public:
  std::vector<eng::Transform*> _Wheels;
  eng::GameObject* obj_FireEffct = nullptr;  // shown when the vehicle is shot
  eng::GameObject* CarArrow = nullptr;       // marker above a target vehicle
  bool isTarget = false;
};
