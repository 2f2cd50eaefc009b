#pragma once
// One mission's data (data/levels/level_NN.json): where it is played, what the player is told,
// how many targets must die, and the people, vehicles and police officers of its content.
//
// Field names follow the game's components (LevelData, AICreator, AIPointProperties, Wearables,
// VehicleCreator, PoliceController); data/README.md maps each JSON field to them.
#include <array>
#include <string>
#include <vector>

#include "core/Math.h"
#include "menu/LevelDetails.h"
#include "scenes/CityLayout.h"
#include "scenes/DataReader.h"

namespace scenes {

// The route-point animation states, numbered as the characters' state enumeration.
enum class RouteState { Idle = 0, Run = 1, Walk = 2, Dead = 3, ShootPlayer = 4, KneeDown = 5 };
const char* RouteStateName(RouteState s);

// An idle time that never runs out: the person stays at the point for the rest of the mission.
inline constexpr float kHoldForever = 1.0e6f;

struct RoutePoint {
  bool hasPoint = false;  // false: no point to reach (the person idles where it is)
  Vec3 point{0.f};
  bool explicitHeight = false;  // y was given; otherwise it is the walkable surface's
  RouteState state = RouteState::Idle;
  float idleTime = 0.f;
  bool suitcaseToggle = false;
};

// The accessories of a person, in the order of the game's Wearables record.
struct WearableSet {
  bool Gun = false, Hat = false, Suitcase = false, Headphone = false, Bag = false, SuicideBomb = false,
       Phone = false, Sit = false;
  static constexpr std::array<const char*, 8> kNames = {"Gun", "Hat", "Suitcase", "Headphone",
                                                        "Bag", "SuicideBomb", "Phone", "Sit"};
  bool* Field(std::string_view name);
  std::vector<std::string> Names() const;
};

struct PersonSpawn {
  int index = 0;  // position in the file's list
  std::string name;
  bool isTarget = false;          // else a civilian
  bool isLoopable = false;        // walks the route back and forth without end
  bool isAttackOnAlert = false;   // a hit that does not kill makes it shoot back
  bool isAlertLevelFail = false;  // a hit that does not kill fails the mission
  bool escapes = false;           // the route ends off the map: reaching its end fails the mission
  float delay = 0.f;              // seconds after the level starts before the person appears
  WearableSet wearables;
  std::vector<RoutePoint> route;  // route[0] has a point: the person is created there
  Vec3 start() const { return route.empty() ? Vec3(0.f) : route.front().point; }
};

struct VehicleSpawn {
  int index = 0;
  std::string name;
  bool isTarget = false;
  bool isPolice = false;
  bool loop = false;
  float delay = 0.f;
  std::vector<Vec3> route;  // waypoints; the vehicle appears at the first
};

struct PoliceSpawn {
  int index = 0;
  std::string name;
  Vec3 position{0.f};
  bool explicitHeight = false;
  float yaw = 0.f;
  bool isStand = true;
};

struct LevelSpec {
  int level = 0;
  std::string scene;
  int contentIndex = 0;
  // The level page's record for this level.
  std::string title;
  std::string description;
  int reqFireRate = 20;
  // LevelData
  std::string task;  // _targetText
  int iTotalTarget = 1;
  bool isOnlyHeadSot = false;
  FiringPoint firingPoint;

  std::vector<PersonSpawn> people;
  std::vector<VehicleSpawn> vehicles;
  std::vector<PoliceSpawn> police;

  bool fromFile = false;  // false: an empty content (no usable file)
  int targetCount() const;  // target people plus target vehicles
};

// The file of a level: <dataDir>/levels/level_NN.json.
std::string LevelFilePath(const std::string& dataDir, int level);

// Reads a level file. `expectedLevel` (> 0) is checked against the file's own number, and the
// scene and content index against the game's fixed level lists. Problems are logged and listed
// in `reader`; a person, vehicle or officer with an error is left out, a bad value falls back to
// its default, so a usable level always results.
LevelSpec ReadLevel(DataReader& reader, int expectedLevel);
LevelSpec LoadLevel(const std::string& path, int expectedLevel, std::vector<DataProblem>* problems = nullptr);

// Puts route points and officers given as [x, z] on the city's walkable surface and reports
// (in `reader`, as the level file's fields) points that are not on a street, pavement or plaza.
void PlaceOnCity(LevelSpec& level, const CityLayout& city, DataReader& reader);

// The level page's records of levels 1 to 20, in level order, from the level files (a file that
// cannot be read gives a record with what could be read, its problems logged).
std::vector<LevelDetails> LoadLevelDetails(const std::string& dataDir);

}  // namespace scenes
