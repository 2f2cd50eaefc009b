#pragma once
// The spawn points of a level content, holding what the level file says about each person,
// vehicle and police officer, with the scene objects made for them: route waypoints, the vehicle's
// path container, and the still placeholder standing at the first waypoint. The spawners that
// bring people and vehicles to life read these.
#include <vector>

#include "core/Component.h"
#include "core/GameObject.h"
#include "scenes/LevelFile.h"

namespace eng {
class PathContainer;
}

namespace scenes {

class LevelContentInfo : public eng::Component {
 public:
  LevelSpec level;
};

class PersonSpawnPoint : public eng::Component {
 public:
  PersonSpawn spawn;
  // One per route point, in order; null for a point without a place to reach.
  std::vector<eng::Transform*> route;
  eng::GameObject* placeholder = nullptr;
};

class VehicleSpawnPoint : public eng::Component {
 public:
  VehicleSpawn spawn;
  eng::PathContainer* path = nullptr;  // its waypoints are the container's children
  eng::GameObject* placeholder = nullptr;
};

class PoliceSpawnPoint : public eng::Component {
 public:
  PoliceSpawn spawn;
  eng::GameObject* officer = nullptr;
};

}  // namespace scenes
