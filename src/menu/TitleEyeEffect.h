#pragma once
// The title's slow pulse: its image fades in over 2.25 s, holds, fades to 0.1 over 2.25 s, and
// comes back, one pulse every 4.67 s for as long as the object exists. Never below 0.1.
//
// FadeIn and FadeOut hand over to each other by delayed calls of the operations of the same
// names; calling either starts the cycle afresh from the current opacity.
#include "core/Component.h"
#include "tween/Tween.h"

namespace eng::ui {
class Image;
}

class TitleEyeEffect : public eng::Component {
 public:
  eng::ui::Image* _img = nullptr;
  float alphaVal = 1.f;  // the image's current opacity

  static constexpr float kFadeSeconds = 2.25f;
  static constexpr float kLowest = 0.1f;
  static constexpr float kFadeOutAfter = 2.4f;  // from the start of a fade in
  static constexpr float kFadeInAfter = 2.27f;  // from the start of a fade out

  void OnCreated() override;

  void FadeIn();
  void FadeOut();
  void OnValueChange(float valChange);

 private:
  void Fade(float to, const char* next, float nextAfter);
  eng::TweenId fade_ = 0;
};
