/*
 * Tracks whether a pointer is down on or inside a control and tints its target graphic to match.
 * The pointer handlers change the flags first and call RefreshTint after, since the tint is
 * derived from them, the control's own interactable flag and the canvas groups above it.
 */
#include "ui/Control.h"

#include "core/SceneObject.h"
#include "ui/CanvasGroup.h"
#include "ui/Graphic.h"

namespace eng::ui {

bool Control::IsInteractable() const { return interactable && EffectiveGroup(sceneObject()).interactable; }

Control::State Control::currentState() const { return StateFor(IsInteractable()); }

// The first match wins: a control that cannot be pressed is Disabled even while held.
Control::State Control::StateFor(bool canPress) const {
  if (!canPress) return State::Disabled;
  if (isPressed()) return State::Pressed;
  if (pointerInside_) return State::Highlighted;
  return State::Normal;
}

Graphic* Control::target() const {
  if (Graphic* g = targetGraphic.get()) return g;
  return GetComponent<Graphic>();
}

void Control::RefreshTint() { RefreshTint(EffectiveGroup(sceneObject()).interactable); }

// Takes the groups' answer from the caller, so one that already has it avoids another climb
// through the parents.
void Control::RefreshTint(bool groupsAllow) {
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

uint32_t Control::pointerEvents() const {
  return PointerEventType::Down | PointerEventType::Up | PointerEventType::Enter | PointerEventType::Exit;
}

void Control::OnPointerDown(PointerEventData&) {
  if (IsInteractable()) pointerDown_ = true;
  RefreshTint();
}

void Control::OnPointerUp(PointerEventData&) {
  // Cleared without asking IsInteractable, so a control that became non-interactable while held
  // still lets go.
  pointerDown_ = false;
  RefreshTint();
}

void Control::OnPointerEnter(PointerEventData&) {
  pointerInside_ = true;
  RefreshTint();
}

void Control::OnPointerExit(PointerEventData&) {
  pointerInside_ = false;
  RefreshTint();
}

void Control::OnDisabled() {
  pointerDown_ = pointerInside_ = false;
  if (Graphic* g = target()) g->SetTint(transition == Transition::ColorTint ? colors.normal : Vec4(1.f));
}

}  // namespace eng::ui
