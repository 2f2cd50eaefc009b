/*
 * Plays a short elastic scale punch on each pointer press.
 */
#include "menu/ButtonClickAnimation.h"

#include "core/SceneObject.h"
#include "tween/Tween.h"

uint32_t ButtonClickAnimation::pointerEvents() const {
  return uint32_t(eng::ui::PointerEventType::Down) | uint32_t(eng::ui::PointerEventType::Up);
}

void ButtonClickAnimation::OnPointerDown(eng::ui::PointerEventData&) { Punch(); }

void ButtonClickAnimation::Punch() {
  eng::SceneObject* go = &sceneObject();
  // A press during a running punch finds the button part-scaled; stopping it and restoring scale 1
  // keeps repeats from adding up.
  if (eng::Tween::Count(go) > 0) eng::Tween::Stop(go);
  go->transform().SetLocalScale(eng::Vec3(1.f));
  eng::Tween::PunchScale(go, eng::Vec3(0.2f), eng::TweenArgs().Time(0.45f).Delay(0.06f).Ease(eng::EaseType::EaseOutElastic));
}
