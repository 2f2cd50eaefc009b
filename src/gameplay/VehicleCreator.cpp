/*
 * Creates a single vehicle per component: creation starts a routine that waits out the delay,
 * chooses a template, spawns it at the path's first waypoint and sets its mover going. A missing
 * template or an empty path is logged and nothing is spawned.
 */
#include "gameplay/VehicleCreator.h"

#include "core/Engine.h"
#include "core/Log.h"
#include "core/Random.h"
#include "gameplay/GameManager.h"
#include "waypoints/PathMover.h"

void VehicleCreator::OnCreated() { StartRoutine(CreateAfterDelay()); }

eng::Routine VehicleCreator::CreateAfterDelay() {
  co_await eng::WaitSeconds(_fDelayToCreate);  // scaled game time
  CreateVehicle();
}

void VehicleCreator::CreateVehicle() {
  GameManager* gm = GameManager::_instance;
  if (!vehicleTemplate && (!gm || gm->mg_AICars.empty())) {
    eng::Log::Error("VehicleCreator " + name() + ": no GameManager or no vehicle templates; no vehicle is created");
    return;
  }
  eng::PathContainer* path = _PathForVehicle.get();
  std::vector<eng::Vec3> points = path ? path->Points() : std::vector<eng::Vec3>{};
  if (points.empty()) {
    eng::Log::Error("VehicleCreator " + name() + ": _PathForVehicle has no waypoints; no vehicle is created");
    return;
  }
  // The level's own car draws nothing from the generator, so the rest of the run sees the same numbers.
  std::string which = "the level's vehicle template";
  eng::Template vehicle = vehicleTemplate;
  if (!vehicle) {
    // The upper bound is excluded, so three templates give a pick of 0, 1 or 2. gm cannot be null
    // here, because the first check returns when there is neither a level template nor a
    // GameManager.
    int pick = eng::Random::RangeInt(0, static_cast<int>(gm->mg_AICars.size()));
    vehicle = gm->mg_AICars[static_cast<size_t>(pick)];
    which = "vehicle template " + std::to_string(pick);
  }
  eng::SceneObject* car = eng::SpawnTemplate(vehicle, points.front(), eng::QuatIdentity(), nullptr, "Vehicle_" + name());
  created_ = car;
  auto* mover = car->GetComponent<eng::PathMover>();
  if (!mover) {
    eng::Log::Error("VehicleCreator " + name() + ": " + which + " has no PathMover on its root; it stays put");
    return;
  }
  mover->SetPath(path);
  // With the bound excluded, RangeInt(8, 10) yields 8 or 9; without the + 1 every car would drive
  // at 8.
  mover->speed = static_cast<float>(eng::Random::RangeInt(kMinSpeed, kMaxSpeed + 1));
  mover->SetEnabled(true);
  mover->StartMove();
}
