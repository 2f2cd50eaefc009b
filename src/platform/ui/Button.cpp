/*
 * Adds click, down and up events to Selectable's press handling. `downReported_` pairs them:
 * onPointerUp fires only after a reported onPointerDown.
 */
#include "ui/Button.h"

namespace eng::ui {

void Button::Press() {
  if (isActiveAndEnabled() && IsInteractable()) onClick.Invoke();
}

uint32_t Button::pointerEvents() const { return Selectable::pointerEvents() | PointerEventType::Click; }

void Button::OnPointerDown(PointerEventData& d) {
  Selectable::OnPointerDown(d);
  if (!IsInteractable()) return;
  downReported_ = true;
  onPointerDown.Invoke(d);
}

void Button::OnPointerUp(PointerEventData& d) {
  Selectable::OnPointerUp(d);
  // Tests the flag, not IsInteractable, so a button made non-interactable mid-press still reports
  // its release.
  if (!downReported_) return;
  downReported_ = false;
  onPointerUp.Invoke(d);
}

void Button::OnPointerClick(PointerEventData&) { Press(); }

void Button::OnDisable() {
  Selectable::OnDisable();
  // A held fire button hidden mid-press must not stay held.
  if (downReported_) {
    downReported_ = false;
    PointerEventData d;
    onPointerUp.Invoke(d);
  }
}

}  // namespace eng::ui
