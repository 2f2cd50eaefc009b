/*
 * Tracks whether the pointer is pressing or inside a control and tints its graphic to match. The
 * pointer handlers update the flags and then call RefreshTint, which picks a colour by state. Both
 * the control's own `interactable` and its effective canvas group must allow interaction, or the
 * state is Disabled.
 */
#include "ui/Selectable.h"

#include "core/GameObject.h"
#include "ui/CanvasGroup.h"
#include "ui/Graphic.h"

namespace eng::ui {

bool Selectable::IsInteractable() const { return interactable && EffectiveGroup(gameObject()).interactable; }

Selectable::State Selectable::currentState() const { return StateFor(IsInteractable()); }

// The order is the priority: a pressed control with the pointer inside shows as pressed.
Selectable::State Selectable::StateFor(bool canPress) const {
  if (!canPress) return State::Disabled;
  if (isPressed()) return State::Pressed;
  if (pointerInside_) return State::Highlighted;
  return State::Normal;
}

Graphic* Selectable::target() const {
  // Without an assigned graphic, the one on the same object is used.
  if (Graphic* g = targetGraphic.get()) return g;
  return GetComponent<Graphic>();
}

void Selectable::RefreshTint() { RefreshTint(EffectiveGroup(gameObject()).interactable); }

// Takes the group result from the caller, so it need not be looked up here.
void Selectable::RefreshTint(bool groupsAllow) {
  Graphic* g = target();
  if (!g) return;
  if (transition == Transition::None) {
    g->SetTint(Vec4(1.f));
    return;
  }
  switch (StateFor(interactable && groupsAllow)) {
    case State::Normal: g->SetTint(colors.normal); break;
    case State::Highlighted: g->SetTint(colors.highlighted); break;
    case State::Pressed: g->SetTint(colors.pressed); break;
    case State::Disabled: g->SetTint(colors.disabled); break;
  }
}

uint32_t Selectable::pointerEvents() const {
  return PointerEventType::Down | PointerEventType::Up | PointerEventType::Enter | PointerEventType::Exit;
}

void Selectable::OnPointerDown(PointerEventData&) {
  // A press begun while not interactable is not recorded.
  if (IsInteractable()) pointerDown_ = true;
  RefreshTint();
}

void Selectable::OnPointerUp(PointerEventData&) {
  pointerDown_ = false;
  RefreshTint();
}

void Selectable::OnPointerEnter(PointerEventData&) {
  pointerInside_ = true;
  RefreshTint();
}

void Selectable::OnPointerExit(PointerEventData&) {
  pointerInside_ = false;
  RefreshTint();
}

// Clears both flags, so a control disabled mid-press does not come back pressed or highlighted.
void Selectable::OnDisable() {
  pointerDown_ = pointerInside_ = false;
  if (Graphic* g = target()) g->SetTint(transition == Transition::ColorTint ? colors.normal : Vec4(1.f));
}

}  // namespace eng::ui
