/*
 * Ties a slider to the multiplier that `which` picks: a drag is rounded, stored and read back for
 * the label, and enabling copies the stored value into the slider.
 */
#include "menu/LookSensitivitySlider.h"

#include <cmath>
#include <cstdio>

#include "core/Log.h"
#include "core/SceneObject.h"
#include "state/LookSensitivity.h"
#include "ui/Slider.h"
#include "ui/Text.h"

void LookSensitivitySlider::OnCreated() {
  if (!slider) slider = GetComponent<eng::ui::Slider>();
  if (!slider) {
    eng::Log::Error("LookSensitivitySlider on " + sceneObject().name + ": no slider");
    return;
  }
  // The range comes before the listener, so a value shifted by the new limits is not stored as a
  // drag.
  slider->SetRange(LookSensitivity::kMin, LookSensitivity::kMax);
  slider->onValueChanged.AddListener([this](float v) {
    Store(v);
    ShowValue(Stored());
  });
}

void LookSensitivitySlider::OnEnabled() {
  const float v = Stored();
  // A notification here would run the listener and store the value just read.
  if (slider) slider->SetValueWithoutNotify(v);
  ShowValue(v);
}

float LookSensitivitySlider::Stored() const {
  return which == Which::Hip ? LookSensitivity::Hip() : LookSensitivity::Scope();
}

// Example: 1.237 x 20 = 24.74, rounded to 25, is stored as 1.25.
void LookSensitivitySlider::Store(float v) {
  // Steps of 0.05 read better than the exact drag position and store the value shown.
  v = std::round(v * 20.f) / 20.f;
  if (which == Which::Hip)
    LookSensitivity::Hip(v);
  else
    LookSensitivity::Scope(v);
}

void LookSensitivitySlider::ShowValue(float v) {
  if (!valueText) return;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.2fx", double(v));
  valueText->text = buf;
}
