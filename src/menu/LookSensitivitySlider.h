#pragma once
// A settings slider bound to one of the stored look sensitivities (hip or scope): it shows the
// stored multiplier whenever it becomes active, stores every value the player drags it to, and
// writes the value beside it ("1.25x").
#include "core/Component.h"

namespace eng::ui {
class Slider;
class Text;
}  // namespace eng::ui

class LookSensitivitySlider : public eng::Component {
 public:
  enum class Which { Hip, Scope };

  Which which = Which::Hip;
  eng::ui::Slider* slider = nullptr;    // on this object unless set
  eng::ui::Text* valueText = nullptr;   // may be unset

  void OnCreated() override;
  void OnEnabled() override;

  float Stored() const;
  void Store(float v);

 private:
  void ShowValue(float v);
};
