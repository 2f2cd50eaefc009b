#pragma once
// The idle attention effect of a button: after a short wait its scale punches (or, with
// isScaling, swells and shrinks) for as long as it is active. Switching the object off stops the
// effect and puts its scale back, so a later activation starts one clean effect rather than a second
// one on top.
#include "core/Component.h"
#include "core/Math.h"
#include "tween/Tween.h"

class ButtonHighLightScript : public eng::Component {
 public:
  float changeAmount = 0.1f;  // how far the scale moves, as a part of 1
  float totalTime = 0.25f;    // half of one punch or one swell, seconds
  float delayTime = 0.25f;    // wait after activation, seconds
  bool isScaling = false;     // swell back and forth instead of punching

  // Seconds between the wait and each punch.
  static constexpr float kPunchDelay = 0.2f;

  void OnEnabled() override;
  void OnDisabled() override;

  eng::TweenId tween() const { return tween_; }

 private:
  eng::Routine Highlight();
  eng::TweenId tween_ = 0;
  eng::Vec3 restScale_{1.f};
};
