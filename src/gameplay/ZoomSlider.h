#pragma once
// The on-screen zoom slider: its value decides whether the player aims (at 1 or more) and how far
// the scope zooms. While a finger is on it, look control ignores drags.
#include "core/Component.h"

namespace eng::ui {
class Slider;
}

class ZoomSlider : public eng::Component {
 public:
  static ZoomSlider* myScript;

  eng::ui::Slider* MySlider = nullptr;
  bool Is_AtSlider = false;

  void OnCreated() override;
  void OnDestroyed() override;

  // Bound to the slider's press (true) and release (false).
  void SliderState(bool Is_SliderState);

  float value() const;  // the slider's value; 0 without one
  // The scope's field of view for a slider value.
  static float AimFOVFor(float sliderValue, float zoomMultiplier) { return 45.f - sliderValue * zoomMultiplier; }
};
