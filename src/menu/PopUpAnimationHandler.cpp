/*
 * Drives a pop-up page's motion as two coroutines. The entry zeroes the scale objects before its
 * first wait, so they stay hidden through the delay and the centre fade; both routines fade
 * through one null-checked setter.
 */
#include "menu/PopUpAnimationHandler.h"

#include "core/SceneObject.h"
#include "tween/Tween.h"
#include "ui/CanvasGroup.h"

eng::Routine PopUpAnimationHandler::EntryAnimation(eGameState mState, float delay) {
  for (eng::SceneObject* go : ScaleObjs)
    if (go) go->transform().SetLocalScale(eng::Vec3(0.f));
  co_await eng::WaitSeconds(delay);
  if (obj_CenterFade) {
    eng::Tween::ValueTo(&sceneObject(), 0.f, 1.f, eng::TweenArgs().Time(0.5f).Ease(eng::EaseType::Linear),
                        [this](float v) { FadeCenterObject(v); });
    co_await eng::WaitSeconds(0.4f);
  }
  for (eng::SceneObject* go : ScaleObjs) {
    if (go) eng::Tween::ScaleTo(go, eng::Vec3(1.f), eng::TweenArgs().Time(0.25f).Ease(eng::EaseType::Spring));
    // Null entries still take their turn: with three entries the state changes 0.45 s after this
    // loop starts.
    co_await eng::WaitSeconds(0.15f);
  }
  if (mState != eGameState::None) StaticVariables::mGameState = mState;
}

eng::Routine PopUpAnimationHandler::ExitAnimation() {
  if (obj_CenterFade)
    eng::Tween::ValueTo(&sceneObject(), 1.f, 0.f, eng::TweenArgs().Time(0.5f).Ease(eng::EaseType::Linear),
                        [this](float v) { FadeCenterObject(v); });
  co_await eng::WaitSeconds(0.5f);
  sceneObject().SetActive(false);
}

void PopUpAnimationHandler::FadeCenterObject(float Val) {
  if (obj_CenterFade) obj_CenterFade->alpha = Val;
}
