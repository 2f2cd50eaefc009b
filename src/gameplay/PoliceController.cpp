#include "gameplay/PoliceController.h"

#include "core/GameObject.h"
#include "core/Log.h"

void PoliceController::OnShootByPlayer() {
  eng::Log::Warning("PoliceController::OnShootByPlayer on " + gameObject().name + ": not built yet");
}
