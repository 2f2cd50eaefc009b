#pragma once
// A push button: onClick runs when a press is released over it, while it is active and
// interactable. onPointerDown and onPointerUp report the press itself (a button held down);
// an up always follows a reported down, even if the button stopped being interactable meanwhile
// or was hidden (then the up comes when it is disabled).
#include "ui/Event.h"
#include "ui/Control.h"

namespace eng::ui {

class Button : public Control {
 public:
  Event<> onClick;
  Event<const PointerEventData&> onPointerDown;
  Event<const PointerEventData&> onPointerUp;

  // Runs onClick as a click would (nothing when inactive or not interactable).
  void Press();

  uint32_t pointerEvents() const override;
  void OnPointerDown(PointerEventData& d) override;
  void OnPointerUp(PointerEventData& d) override;
  void OnPointerClick(PointerEventData& d) override;
  void OnDisabled() override;

 private:
  bool downReported_ = false;
};

}  // namespace eng::ui
