// A level's content: LevelData with its firing point, an AICreator for each person of the level
// file, a VehicleCreator for each vehicle and the police officers.
#include <cmath>
#include <cstdio>

#include "gameplay/AICreator.h"
#include "gameplay/LevelData.h"
#include "gameplay/VehicleCreator.h"
#include "scenes/SceneAssets.h"
#include "scenes/ScenePieces.h"
#include "scenes/SpawnPoints.h"
#include "waypoints/PathContainer.h"

namespace scenes {

using eng::SceneObject;
using eng::Vec3;

namespace {

// The position is a world position even under a parent, which is why callers can pass coordinates
// from the level file unchanged to nested objects.
SceneObject* Make(const std::string& name, eng::Transform* parent, const Vec3& position = Vec3(0.f)) {
  SceneObject* go = eng::Engine::Get().CreateObject(name, parent);
  go->transform().SetPosition(position);
  return go;
}

// Heading from `from` toward the first later point that is elsewhere; `fallback` when none is.
float HeadingAlong(const Vec3& from, const std::vector<Vec3>& later, float fallback) {
  // Height is ignored and points within 1 cm are skipped (the squared distance is compared with
  // 1e-4), since they give no usable direction. An offset of (1, 0, 0) gives atan2(1, 0), which is
  // 90 degrees; (0, 0, 1) gives 0.
  for (const Vec3& p : later) {
    Vec3 d = p - from;
    if (d.x * d.x + d.z * d.z > 1e-4f) return std::atan2(d.x, d.z) * eng::kRad2Deg;
  }
  return fallback;
}

// Copies flag by flag from the level file's type to the gameplay type. A new wearable must be
// added here too, or it is read from the file and then lost.
Wearables ToWearables(const WearableSet& w) {
  Wearables o;
  o.Gun = w.Gun;
  o.Hat = w.Hat;
  o.Suitcase = w.Suitcase;
  o.Headphone = w.Headphone;
  o.Bag = w.Bag;
  o.SuicideBomb = w.SuicideBomb;
  o.Phone = w.Phone;
  o.Sit = w.Sit;
  return o;
}

// Sets up the spawn point and its AICreator, which receives the route, flags and delay; the person
// is not built here.
void BuildPersonSpawn(const LevelSpec& L, const PersonSpawn& p, eng::Transform* parent) {
  SceneObject* point = Make(p.name, parent, p.start());
  auto* sp = point->AddComponent<PersonSpawnPoint>();
  sp->spawn = p;

  // The person starts facing its way (or the player, when it never moves). Turned before the
  // waypoints are placed under it, so that they stay where the file puts them.
  std::vector<Vec3> later;
  // Starts at 1 because point 0 is where the person stands. Points without a place of their own
  // give no direction and are left out.
  for (size_t k = 1; k < p.route.size(); ++k)
    if (p.route[k].hasPoint) later.push_back(p.route[k].point);
  // The fallback looks back along the player's view: a firing point yaw of 30 gives 210.
  point->transform().SetRotation(eng::Euler(0.f, HeadingAlong(p.start(), later, L.firingPoint.yaw + 180.f), 0.f));

  SceneObject* route = Make("Route", &point->transform(), p.start());
  for (size_t k = 0; k < p.route.size(); ++k) {
    const RoutePoint& rp = p.route[k];
    // A point without a place still gets an entry, a null one, so that index k means the same
    // point here and in the loop that fills the creator below.
    sp->route.push_back(rp.hasPoint ? &Make("P" + std::to_string(k), &route->transform(), rp.point)->transform() : nullptr);
  }

  auto* c = point->AddComponent<AICreator>();
  c->_StPt = &point->transform();
  c->isTarget = p.isTarget;
  c->_Wearbles = ToWearables(p.wearables);
  for (size_t k = 0; k < p.route.size(); ++k) {
    AIPointProperties a;
    a._pointToReach = sp->route[k];
    // The cast goes by number, so both enums must give each state the same value.
    a.mAnimState = eANIMATIONSTATE(int(p.route[k].state));
    a._fIdleTime = p.route[k].idleTime;
    a.isSuitcaseToggle = p.route[k].suitcaseToggle;
    c->_AiMovementProperties.push_back(a);
  }
  c->isLoopable = p.isLoopable;
  c->isAttackOnAlert = p.isAttackOnAlert;
  c->isAlertLevelFail = p.isAlertLevelFail;
  c->_fDelayToCreate = p.delay;
  sp->creator = c;
}

// The route must not be empty, as its first point places both the vehicle's object and its path.
// ReadVehicle demands at least two points.
void BuildVehicleSpawn(const LevelSpec& L, const VehicleSpawn& v, eng::Transform* parent) {
  SceneObject* point = Make(v.name, parent, v.route.front());
  auto* sp = point->AddComponent<VehicleSpawnPoint>();
  sp->spawn = v;
  SceneObject* pathObj = Make("Path", &point->transform(), v.route.front());
  for (size_t k = 0; k < v.route.size(); ++k) Make("WP_" + std::to_string(k), &pathObj->transform(), v.route[k]);
  // Added after the waypoints, so they are already children of the path object when the component
  // arrives.
  sp->path = pathObj->AddComponent<eng::PathContainer>();

  auto* c = point->AddComponent<VehicleCreator>();
  // The sum differs between vehicles of one level: in level 5, vehicles 0 and 1 pass 5 and 6.
  c->vehicleTemplate = LevelVehicleTemplate(L.level + v.index, v.isTarget, v.isPolice, v.loop);
  c->_PathForVehicle = sp->path;
  c->_fDelayToCreate = v.delay;
  sp->creator = c;
}

// Unlike people and vehicles, an officer is built at once, with no creator or delay in between.
void BuildOfficer(const PoliceSpawn& o, eng::Transform* parent) {
  SceneObject* point = Make(o.name, parent, o.position);
  auto* sp = point->AddComponent<PoliceSpawnPoint>();
  sp->spawn = o;
  sp->officer = BuildPoliceOfficer("Officer", o.position, o.yaw, o.isStand, &point->transform());
}

}  // namespace

// ------------------------------------------------------------------ the content

SceneObject* BuildLevelContent(const LevelSpec& L) {
  char name[24];
  std::snprintf(name, sizeof name, "Level_%02d", L.level);
  SceneObject* content = Make(name, nullptr);
  // Switched off before any component or child is added, and returned that way; the level stays
  // inactive until someone activates it.
  content->SetActive(false);
  content->AddComponent<LevelContentInfo>()->level = L;

  SceneObject* fp = Make("FiringPoint", &content->transform(), L.firingPoint.position);
  fp->transform().SetRotation(eng::Euler(L.firingPoint.pitch, L.firingPoint.yaw, 0.f));
  auto* data = content->AddComponent<LevelData>();
  data->_playerPoint = &fp->transform();
  data->_targetText = L.task;
  data->iTotalTarget = L.iTotalTarget;
  data->isOnlyHeadSot = L.isOnlyHeadSot;

  SceneObject* people = Make("People", &content->transform());
  for (auto& p : L.people) BuildPersonSpawn(L, p, &people->transform());
  SceneObject* vehicles = Make("Vehicles", &content->transform());
  for (auto& v : L.vehicles) BuildVehicleSpawn(L, v, &vehicles->transform());
  SceneObject* police = Make("Police", &content->transform());
  for (auto& o : L.police) BuildOfficer(o, &police->transform());
  return content;
}

}  // namespace scenes
