#pragma once
// A spawn point of one vehicle. When created it waits _fDelayToCreate seconds (scaled game time),
// then creates a vehicle at the first waypoint of _PathForVehicle and starts its path mover on that
// path at a speed of 8 or 9. The vehicle is vehicleTemplate when the level names one (the level
// decides which car is its target and which the police car), else one of GameManager's
// mg_AICars chosen uniformly.
#include "core/Component.h"
#include "core/Engine.h"
#include "core/SceneObject.h"
#include "core/Object.h"
#include "core/Routine.h"
#include "waypoints/PathContainer.h"

class VehicleCreator : public eng::Component {
 public:
  static constexpr int kMinSpeed = 8, kMaxSpeed = 9;

  eng::Ref<eng::PathContainer> _PathForVehicle;
  float _fDelayToCreate = 0.f;
  eng::Template vehicleTemplate;  // empty: a random one of mg_AICars

  void OnCreated() override;

  eng::SceneObject* createdVehicle() const { return created_.get(); }

 private:
  eng::Routine CreateAfterDelay();
  void CreateVehicle();
  eng::Ref<eng::SceneObject> created_;
};
