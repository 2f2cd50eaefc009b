#pragma once
// Clips the drawing and the hit area of its descendants to its own rectangle (axis-aligned, in
// screen space). Put it on a scroll view's viewport.
#include "ui/UIComponent.h"

namespace eng::ui {

class ClipMask : public UIComponent {
 public:
  ClipMask() : UIComponent(kMask) {}
};

}  // namespace eng::ui
