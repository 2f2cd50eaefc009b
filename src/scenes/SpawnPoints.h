#pragma once
// What a level content is made of, as the level file gives it: the level's record, and one spawn
// point per person, vehicle and police officer, holding the file's values with the scene objects
// made for them (route waypoints, the vehicle's path, the creators).
#include <vector>

#include "core/Component.h"
#include "core/SceneObject.h"
#include "scenes/LevelFile.h"

class AICreator;
class VehicleCreator;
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

// Carries the vehicle's VehicleCreator, which creates the level's own car for this spawn after its
// delay.
class VehicleSpawnPoint : public eng::Component {
 public:
  VehicleSpawn spawn;
  eng::PathContainer* path = nullptr;  // its waypoints are the container's children
  VehicleCreator* creator = nullptr;
};

class PoliceSpawnPoint : public eng::Component {
 public:
  PoliceSpawn spawn;
  eng::SceneObject* officer = nullptr;
};

}  // namespace scenes
