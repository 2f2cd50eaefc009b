/*
 * Adds click, press and release callbacks to a Control; downReported_ pairs them, so onPointerUp
 * fires only for a press that was reported, whether the pointer lets go or the button is disabled.
 */
#include "ui/Button.h"

namespace eng::ui {

void Button::Press() {
  if (enabledAndActive() && IsInteractable()) onClick.CallLater();
}

uint32_t Button::pointerEvents() const { return Control::pointerEvents() | PointerEventType::Click; }

void Button::OnPointerDown(PointerEventData& d) {
  Control::OnPointerDown(d);
  // A press refused here leaves downReported_ false, so its release goes unreported too.
  if (!IsInteractable()) return;
  downReported_ = true;
  onPointerDown.CallLater(d);
}

void Button::OnPointerUp(PointerEventData& d) {
  Control::OnPointerUp(d);
  if (!downReported_) return;
  downReported_ = false;
  onPointerUp.CallLater(d);
}

void Button::OnPointerClick(PointerEventData&) { Press(); }

void Button::OnDisabled() {
  Control::OnDisabled();
  // A held button hidden mid-press must not stay held.
  if (downReported_) {
    downReported_ = false;
    PointerEventData d;
    onPointerUp.CallLater(d);
  }
}

}  // namespace eng::ui
