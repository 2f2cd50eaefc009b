/*
 * Publishes the slider as a shared instance, and on press and release records whether a finger is
 * on it and recomputes the rifle's aimed field of view.
 */
#include "gameplay/ZoomSlider.h"

#include "core/Log.h"
#include "core/SceneObject.h"
#include "gameplay/genericShooter.h"
#include "state/GameStatics.h"
#include "ui/Slider.h"

ZoomSlider* ZoomSlider::myScript = GameStatic(&myScript, "ZoomSlider::myScript", nullptr);

void ZoomSlider::OnCreated() { myScript = this; }

void ZoomSlider::OnDestroyed() {
  if (myScript == this) myScript = nullptr;
}

float ZoomSlider::value() const { return MySlider ? MySlider->value() : 0.f; }

void ZoomSlider::SliderState(bool Is_SliderState) {
  Is_AtSlider = Is_SliderState;
  if (!MySlider) eng::Log::Error("ZoomSlider on " + sceneObject().name + ": no slider");
  // A slider at 2 with a multiplier of 10 gives 45 - 20 = 25; without a slider the value is 0 and
  // the result 45.
  if (genericShooter::myScript)
    genericShooter::myScript->aimFOV = AimFOVFor(value(), genericShooter::myScript->ZoomMiltiplier);
}
