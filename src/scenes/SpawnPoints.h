#pragma once
// What a level content is made of, as the level file gives it: the level's record, and one spawn
// point per person, vehicle and police officer, holding the file's values with the scene objects
// made for them (route waypoints, the vehicle's path, the spawner).
#include <vector>

#include "core/Component.h"
#include "core/Engine.h"
#include "core/SceneObject.h"
#include "core/Object.h"
#include "core/Routine.h"
#include "scenes/LevelFile.h"

class AICreator;
namespace eng {
class PathContainer;
}

namespace scenes {

class LevelContentInfo : public eng::Component {
 public:
  LevelSpec level;
};

// Carries the person's AICreator, which creates the person after its delay.
class PersonSpawnPoint : public eng::Component {
 public:
  PersonSpawn spawn;
  std::vector<eng::Transform*> route;  // one per route point; null for a point without a place
  AICreator* creator = nullptr;
};

// Creates the spawn's own vehicle after its delay at the first waypoint and drives it along the
// path at 8 or 9 units a second, as VehicleCreator does. VehicleCreator picks one of the scene's
// templates at random, which cannot say which car is the target or the police car; each level
// vehicle therefore brings its template.
class LevelVehicleSpawner : public eng::Component {
 public:
  eng::Template vehicle;
  eng::PathContainer* path = nullptr;
  float _fDelayToCreate = 0.f;

  void OnCreated() override;
  eng::SceneObject* createdVehicle() const { return created_.get(); }

 private:
  eng::Routine CreateAfterDelay();
  void CreateVehicle();
  eng::Ref<eng::SceneObject> created_;
};

class VehicleSpawnPoint : public eng::Component {
 public:
  VehicleSpawn spawn;
  eng::PathContainer* path = nullptr;  // its waypoints are the container's children
  LevelVehicleSpawner* spawner = nullptr;
};

class PoliceSpawnPoint : public eng::Component {
 public:
  PoliceSpawn spawn;
  eng::SceneObject* officer = nullptr;
};

}  // namespace scenes
