/*
 * Runs a looping scale tween for as long as the object is active. Enabling records the resting
 * scale and starts the routine, which waits and then creates the tween; disabling stops that tween
 * and restores the recorded scale.
 */
#include "menu/ButtonHighLightScript.h"

#include "core/SceneObject.h"

void ButtonHighLightScript::OnEnabled() {
  restScale_ = transform().localScale();
  StartRoutine(Highlight());
}

void ButtonHighLightScript::OnDisabled() {
  // The routine ends with the object; the looping tween would only pause and come back doubled.
  if (tween_) {
    eng::Tween::Stop(tween_);
    tween_ = 0;
    transform().SetLocalScale(restScale_);
  }
}

eng::Routine ButtonHighLightScript::Highlight() {
  co_await eng::WaitSeconds(delayTime);
  eng::SceneObject* go = &sceneObject();
  // The default totalTime of 0.25 gives a tween time of 0.5 s.
  const float seconds = 2.f * totalTime;
  if (isScaling)
    tween_ = eng::Tween::ScaleTo(go, eng::Vec3(1.f + changeAmount),
                                 eng::TweenArgs().Time(seconds).Loop(eng::LoopType::PingPong));
  else
    tween_ = eng::Tween::PunchScale(go, eng::Vec3(changeAmount),
                                    eng::TweenArgs().Time(seconds).Delay(kPunchDelay).Loop(eng::LoopType::Loop));
}
