/*
 * A shot officer gets the "Dead" trigger and a recorded death reason at once, then a scaled-time
 * delayed call opens the fail page.
 */
#include "gameplay/PoliceController.h"

#include "core/SceneObject.h"
#include "core/Log.h"
#include "gameplay/PeopleHud.h"
#include "state/StaticVariables.h"

void PoliceController::OnCreated() {
  DefineOperation("ShowLevelFail", [] { people_hud::ShowLevelFail(); });
}

eng::AnimGraph* PoliceController::Anim() const { return sceneObject().GetComponentInChildren<eng::AnimGraph>(true); }

void PoliceController::OnFirstFrame() {
  if (!isStand) return;
  if (eng::AnimGraph* a = Anim())
    a->RaiseTrigger("Stand");
  else
    eng::Log::Warning("PoliceController on " + name() + ": no AnimGraph to make the officer stand");
}

void PoliceController::OnShootByPlayer() {
  eng::Log::Info("LF");
  if (eng::AnimGraph* a = Anim()) a->RaiseTrigger("Dead");
  // Set before the delayed call, because UIHandler's fail sequence prints this reason when its
  // page opens.
  StaticVariables::str_DeathReason = StaticVariables::kDeathKilledPolice;
  CallLater("ShowLevelFail", kFailDelay, eng::Clock::Scaled);
}
