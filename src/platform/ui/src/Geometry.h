#pragma once
// Internal helpers shared by layout, hit testing and drawing.
#include "core/Math.h"
#include "ui/LayoutRect.h"

namespace eng::ui {
class Canvas;
}

namespace eng::ui::detail {

// Places a root canvas on the screen and lays out everything below it, active or not.
void LayoutCanvas(Canvas& canvas);

// The local point of the plane z = 0 of `world` under a screen point (an orthographic view along
// +z). False when the plane is degenerate or edge-on.
bool ScreenToLocal(const Mat4& world, Vec2 screenPoint, Vec2* local);
// Axis-aligned screen bounds of a local rectangle.
Rect ScreenBounds(const Mat4& world, const Rect& local);
Rect Intersect(const Rect& a, const Rect& b);  // empty (zero size) when apart
Mat4 LocalMatrix(const Vec3& position, const Quat& rotation, const Vec3& scale);

}  // namespace eng::ui::detail
