/*
 * Runs an endless opacity pulse: Fade tweens from the current alpha and schedules the opposite
 * operation by name, so OnCreated defines both names before the first FadeIn.
 */
#include "menu/TitleEyeEffect.h"

#include "core/SceneObject.h"
#include "ui/Image.h"

void TitleEyeEffect::OnCreated() {
  DefineOperation("FadeIn", [this] { FadeIn(); });
  DefineOperation("FadeOut", [this] { FadeOut(); });
  FadeIn();
}

void TitleEyeEffect::FadeIn() { Fade(1.f, "FadeOut", kFadeOutAfter); }

void TitleEyeEffect::FadeOut() { Fade(kLowest, "FadeIn", kFadeInAfter); }

void TitleEyeEffect::Fade(float to, const char* next, float nextAfter) {
  // One cycle at a time: a fade called from outside replaces the running one and its hand-over.
  eng::Tween::Stop(fade_);
  CancelCall("FadeIn");
  CancelCall("FadeOut");
  fade_ = eng::Tween::ValueTo(&sceneObject(), alphaVal, to,
                              eng::TweenArgs().Time(kFadeSeconds).Ease(eng::EaseType::Linear),
                              [this](float v) { OnValueChange(v); });
  // Fires after the tween has ended: 2.4 s against 2.25 s holds full opacity for about 0.15 s.
  CallLater(next, nextAfter);
}

void TitleEyeEffect::OnValueChange(float valChange) {
  alphaVal = valChange;
  if (_img) _img->color.w = valChange;
}
