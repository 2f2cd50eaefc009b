#pragma once
// Base of the controls a player presses (Button, Slider): the interactable switch, the press
// state, and a colour tint of the target graphic (normal, highlighted, pressed, disabled). A
// control that is not interactable, or under a canvas group that is not, ignores presses but still
// stops them from reaching what lies under it.
#include "ui/UIComponent.h"
#include "core/Math.h"
#include "core/Object.h"
#include "ui/PointerEvents.h"

namespace eng::ui {

class Graphic;

struct ColorBlock {
  Vec4 normal{1.f, 1.f, 1.f, 1.f};
  Vec4 highlighted{0.96f, 0.96f, 0.96f, 1.f};
  Vec4 pressed{0.784f, 0.784f, 0.784f, 1.f};
  Vec4 disabled{0.784f, 0.784f, 0.784f, 0.502f};
};

class Control : public UIComponent, public PointerHandler {
 public:
  Control() : UIComponent(kControl) {}
  enum class Transition { None, ColorTint };
  enum class State { Normal, Highlighted, Pressed, Disabled };

  bool interactable = true;
  Transition transition = Transition::ColorTint;
  ColorBlock colors;
  Ref<Graphic> targetGraphic;  // unset: the graphic on this object

  // The own switch and every canvas group above allow presses.
  bool IsInteractable() const;
  bool isPressed() const { return pointerDown_ && pointerInside_; }
  State currentState() const;
  Graphic* target() const;
  // Applies the state's tint to the target (the UISystem does it every layout).
  void RefreshTint();
  // The same when the canvas groups above are known to allow presses or not.
  void RefreshTint(bool groupsAllow);

  uint32_t pointerEvents() const override;
  void OnPointerDown(PointerEventData& d) override;
  void OnPointerUp(PointerEventData& d) override;
  void OnPointerEnter(PointerEventData& d) override;
  void OnPointerExit(PointerEventData& d) override;
  void OnDisabled() override;

 protected:
  State StateFor(bool canPress) const;
  explicit Control(uint32_t kind) : UIComponent(kControl | kind) {}
  bool pointerDown_ = false;
  bool pointerInside_ = false;
};

}  // namespace eng::ui
