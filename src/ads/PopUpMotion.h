#pragma once
// The two motions of the shared pop-ups: the panel slides down into place, and the close button
// pops in after a wait, so that a player reads the offer before the way out appears.
#include "core/SceneObject.h"
#include "tween/Tween.h"

namespace popup_motion {

inline constexpr float kSlideSeconds = 0.4f;
inline constexpr float kSlideFromY = 1000.f;
inline constexpr float kPopSeconds = 0.5f;

// Puts `panel` at its place and tweens it there from 1000 above.
inline void SlideIn(eng::SceneObject* panel) {
  if (!panel) return;
  eng::Tween::Stop(panel);
  panel->transform().SetLocalPosition({0, 0, 0});
  eng::Tween::MoveFrom(panel, {0, kSlideFromY, 0},
                       eng::TweenArgs().Time(kSlideSeconds).Ease(eng::EaseType::Spring).Local(true));
}

// Scales `button` from nothing (x and y) back to full size after `delay` seconds. `stopFirst`
// drops a pop-in still running from an earlier opening.
inline void PopIn(eng::SceneObject* button, float delay, bool stopFirst) {
  if (!button) return;
  if (stopFirst) eng::Tween::Stop(button);
  button->transform().SetLocalScale(eng::Vec3(1.f));
  eng::Tween::ScaleFrom(button, eng::Vec3(0.f, 0.f, 1.f),
                        eng::TweenArgs().Time(kPopSeconds).Delay(delay).Ease(eng::EaseType::Spring));
}

}  // namespace popup_motion
