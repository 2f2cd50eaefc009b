/*
 * Runs the page's motion as routines that wait between steps; the entry also decides when the
 * menu's buttons start to act, by setting the game state last.
 */
#include "menu/MenuAnimationHandler.h"

#include "core/SceneObject.h"
#include "tween/Tween.h"

eng::Routine MenuAnimationHandler::StartEntry(eGameState mState, float delay) {
  for (eng::SceneObject* go : ScaleObjs)
    if (go) go->transform().SetLocalScale(eng::Vec3(0.f));
  co_await eng::WaitSeconds(delay);
  for (eng::SceneObject* go : ScaleObjs) {
    if (go) eng::Tween::ScaleTo(go, eng::Vec3(1.f), eng::TweenArgs().Time(0.25f).Ease(eng::EaseType::EaseOutBounce));
    // Shorter than the 0.25 s tween, so neighbours overlap; a null entry still takes its 0.15 s.
    co_await eng::WaitSeconds(0.15f);
  }
  if (obj_PlayButton)
    eng::Tween::ScaleTo(obj_PlayButton, eng::Vec3(1.f), eng::TweenArgs().Time(0.5f).Ease(eng::EaseType::EaseOutBounce));
  co_await eng::WaitSeconds(0.15f);
  if (mState != eGameState::None) StaticVariables::mGameState = mState;
}

eng::Routine MenuAnimationHandler::ExitAnimation() {
  co_await eng::WaitSeconds(0.5f);
  sceneObject().SetActive(false);
}
