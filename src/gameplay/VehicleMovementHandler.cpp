/*
 * Spins the wheels each frame and turns the path mover's end-of-route message into a failed
 * mission.
 */
#include "gameplay/VehicleMovementHandler.h"

#include "core/Engine.h"
#include "core/Log.h"
#include "gameplay/PeopleHud.h"
#include "state/StaticVariables.h"

void VehicleMovementHandler::OnCreated() {
  DefineOperation(kEndOfRouteMessage, [this] { VehicleReachedendPoint(); });
}

void VehicleMovementHandler::OnFrame() {
  // The wheels keep turning after the vehicle is stopped.
  float degrees = kWheelDegreesPerSecond * eng::GameTime::frameTime();
  for (eng::Transform* w : _Wheels)
    if (w) w->Rotate(eng::Vec3(degrees, 0.f, 0.f));
}

void VehicleMovementHandler::VehicleReachedendPoint() {
  // Stored before the fail page is asked for, so the reason is already in place when that call
  // runs.
  StaticVariables::str_DeathReason = StaticVariables::kDeathEnemyEscaped;
  people_hud::ShowLevelFail();
}
