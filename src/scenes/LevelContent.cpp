// A level's content: LevelData with its firing point, and a spawn point for each person, vehicle and
// officer of the level file, each with a still placeholder so the mission can be seen and shot.
#include <cmath>
#include <cstdio>

#include "gameplay/LevelData.h"
#include "gameplay/PoliceController.h"
#include "gameplay/VehicleMovementHandler.h"
#include "scenes/SceneAssets.h"
#include "scenes/ScenePieces.h"
#include "scenes/SpawnPoints.h"
#include "waypoints/PathContainer.h"
#include "waypoints/PathMover.h"

namespace scenes {

using eng::GameObject;
using eng::Vec3;

namespace {

GameObject* Make(const std::string& name, eng::Transform* parent, const Vec3& position = Vec3(0.f)) {
  GameObject* go = eng::Engine::Get().CreateGameObject(name, parent);
  go->transform().SetPosition(position);
  return go;
}

// Heading from `from` toward the first later point that is elsewhere; `fallback` when none is.
float HeadingAlong(const Vec3& from, const std::vector<Vec3>& later, float fallback) {
  for (const Vec3& p : later) {
    Vec3 d = p - from;
    if (d.x * d.x + d.z * d.z > 1e-4f) return std::atan2(d.x, d.z) * eng::kRad2Deg;
  }
  return fallback;
}

const char* TagFor(bool target) { return target ? "target" : "civilians"; }

void BuildPersonSpawn(const LevelSpec& L, const PersonSpawn& p, eng::Transform* parent) {
  GameObject* point = Make(p.name, parent, p.start());
  auto* sp = point->AddComponent<PersonSpawnPoint>();
  sp->spawn = p;

  GameObject* route = Make("Route", &point->transform(), p.start());
  std::vector<Vec3> later;
  for (size_t k = 0; k < p.route.size(); ++k) {
    const RoutePoint& rp = p.route[k];
    if (!rp.hasPoint) {
      sp->route.push_back(nullptr);
      continue;
    }
    sp->route.push_back(&Make("P" + std::to_string(k), &route->transform(), rp.point)->transform());
    if (k > 0) later.push_back(rp.point);
  }
  float yaw = HeadingAlong(p.start(), later, L.firingPoint.yaw + 180.f);
  point->transform().SetRotation(eng::Euler(0.f, yaw, 0.f));

  const int style = (L.level * 7 + p.index) % assets::kPersonStyles;
  GameObject* body = eng::Instantiate(PersonTemplate(style), p.start(), eng::Euler(0.f, yaw, 0.f), &point->transform(),
                                      "Placeholder");
  TagBody(*body, TagFor(p.isTarget));
  Dress(*body, p.wearables);
  if (eng::Transform* arrow = body->transform().Find("Arrow")) arrow->gameObject().SetActive(p.isTarget);
  sp->placeholder = body;
}

void BuildVehicleSpawn(const LevelSpec& L, const VehicleSpawn& v, eng::Transform* parent) {
  GameObject* point = Make(v.name, parent, v.route.front());
  auto* sp = point->AddComponent<VehicleSpawnPoint>();
  sp->spawn = v;
  GameObject* pathObj = Make("Path", &point->transform(), v.route.front());
  for (size_t k = 0; k < v.route.size(); ++k) Make("WP_" + std::to_string(k), &pathObj->transform(), v.route[k]);
  sp->path = pathObj->AddComponent<eng::PathContainer>();

  std::vector<Vec3> later(v.route.begin() + 1, v.route.end());
  float yaw = HeadingAlong(v.route.front(), later, 0.f);
  const eng::Template t = v.isPolice ? PoliceCarTemplate() : VehicleTemplate((L.level + v.index) % assets::kVehicleStyles);
  GameObject* car = eng::Instantiate(t, v.route.front(), eng::Euler(0.f, yaw, 0.f), &point->transform(), "Placeholder");
  // Non-target vehicles take hits as civilians do, so that shooting one never plays the bullet camera.
  TagBody(*car, TagFor(v.isTarget));
  if (auto* h = car->GetComponent<VehicleMovementHandler>()) {
    h->isTarget = v.isTarget;
    if (h->CarArrow) h->CarArrow->SetActive(v.isTarget);
  }
  if (auto* mover = car->GetComponent<eng::PathMover>()) {
    mover->SetPath(sp->path);
    mover->loopType = v.loop ? eng::PathLoop::Loop : eng::PathLoop::None;
  }
  sp->placeholder = car;
}

void BuildOfficer(const PoliceSpawn& o, eng::Transform* parent) {
  GameObject* point = Make(o.name, parent, o.position);
  point->transform().SetRotation(eng::Euler(0.f, o.yaw, 0.f));
  auto* sp = point->AddComponent<PoliceSpawnPoint>();
  sp->spawn = o;
  GameObject* officer =
      eng::Instantiate(PoliceOfficerTemplate(), o.position, eng::Euler(0.f, o.yaw, 0.f), &point->transform(), "Officer");
  // Tagged as civilians: a hit reaches the officer's controller, never the bullet camera.
  TagBody(*officer, "civilians");
  if (auto* pc = officer->GetComponent<PoliceController>()) pc->isStand = o.isStand;
  sp->officer = officer;
}

}  // namespace

GameObject* BuildLevelContent(const LevelSpec& L) {
  char name[24];
  std::snprintf(name, sizeof name, "Level_%02d", L.level);
  GameObject* content = Make(name, nullptr);
  content->SetActive(false);
  content->AddComponent<LevelContentInfo>()->level = L;

  GameObject* fp = Make("FiringPoint", &content->transform(), L.firingPoint.position);
  fp->transform().SetRotation(eng::Euler(L.firingPoint.pitch, L.firingPoint.yaw, 0.f));
  auto* data = content->AddComponent<LevelData>();
  data->_playerPoint = &fp->transform();
  data->_targetText = L.task;
  data->iTotalTarget = L.iTotalTarget;
  data->isOnlyHeadSot = L.isOnlyHeadSot;

  GameObject* people = Make("People", &content->transform());
  for (auto& p : L.people) BuildPersonSpawn(L, p, &people->transform());
  GameObject* vehicles = Make("Vehicles", &content->transform());
  for (auto& v : L.vehicles) BuildVehicleSpawn(L, v, &vehicles->transform());
  GameObject* police = Make("Police", &content->transform());
  for (auto& o : L.police) BuildOfficer(o, &police->transform());
  return content;
}

}  // namespace scenes
