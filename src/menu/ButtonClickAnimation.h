#pragma once
// Press feedback of a button: a short elastic punch of its scale, restarted from (1, 1, 1) by
// every press so quick presses never stack.
#include "core/Component.h"
#include "ui/PointerEvents.h"

class ButtonClickAnimation : public eng::Component, public eng::ui::PointerHandler {
 public:
  uint32_t pointerEvents() const override;
  void OnPointerDown(eng::ui::PointerEventData& d) override;
  void OnPointerUp(eng::ui::PointerEventData& d) override {}
  // What a press does, for callers without a pointer.
  void Punch();
};
