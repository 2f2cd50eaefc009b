#include "gameplay/PoliceController.h"

#include "core/SceneObject.h"
#include "core/Log.h"
#include "gameplay/PeopleHud.h"
#include "state/StaticVariables.h"

void PoliceController::OnCreated() {
  DefineOperation("ShowLevelFail", [] { people_hud::ShowLevelFail(); });
}

eng::Animator* PoliceController::Anim() const { return sceneObject().GetComponentInChildren<eng::Animator>(true); }

void PoliceController::OnFirstFrame() {
  if (!isStand) return;
  if (eng::Animator* a = Anim())
    a->SetTrigger("Stand");
  else
    eng::Log::Warning("PoliceController on " + name() + ": no Animator to make the officer stand");
}

void PoliceController::OnShootByPlayer() {
  eng::Log::Info("LF");
  if (eng::Animator* a = Anim()) a->SetTrigger("Dead");
  StaticVariables::str_DeathReason = StaticVariables::kDeathKilledPolice;
  CallLater("ShowLevelFail", kFailDelay, eng::Clock::Scaled);
}
