#pragma once
// Clips the drawing and the hit area of its descendants to its own rectangle (axis-aligned, in
// screen space). Put it on a scroll view's viewport.
#include "core/Component.h"

namespace eng::ui {

class RectMask2D : public Component {};

}  // namespace eng::ui
