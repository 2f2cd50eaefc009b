#pragma once
// The rectangle of a UI object, laid out inside its parent's rectangle.
//
// Units are canvas units (the canvas's reference resolution, see Canvas.h); y points up. The
// rectangle's anchors are fractions of the parent's rectangle; `anchoredPosition` is the offset of
// the pivot from the anchor reference point (the anchors blended by the pivot); `sizeDelta` is
// what the rectangle adds to the span of its anchors. The object's own Transform carries the
// result: its local position is kept equal to the laid-out pivot position, so world positions,
// InverseTransformPoint and tweens of local position or scale all work on UI objects. Scale and
// rotation are the Transform's (a scale tween on the object scales its drawing and hit area).
//
// Who wins when both change: setting anchoredPosition writes the local position at once; a local
// position written by someone else (a tween, SetParent) is adopted as the new anchoredPosition at
// the next layout. Under a root canvas, world space is screen pixels, origin bottom left, y up.
#include "ui/UIComponent.h"
#include "core/Math.h"

namespace eng {
class SceneObject;
}

namespace eng::ui {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;  // lower-left corner and size

  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + width, y + height}; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  Vec2 size() const { return {width, height}; }
  bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
  static Rect MinMax(Vec2 mn, Vec2 mx) { return {mn.x, mn.y, mx.x - mn.x, mx.y - mn.y}; }
};

class LayoutRect : public UIComponent {
 public:
  LayoutRect() : UIComponent(kRect) {}
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 sizeDelta{100.f, 100.f};

  Vec2 anchoredPosition() const;
  void SetAnchoredPosition(Vec2 p);
  // Anchors and size together, e.g. a full stretch: SetAnchors({0,0},{1,1}) with sizeDelta 0.
  void SetAnchors(Vec2 min, Vec2 max) {
    anchorMin = min;
    anchorMax = max;
  }
  // Edges relative to the anchor corners (left/bottom and right/top).
  Vec2 offsetMin() const;
  Vec2 offsetMax() const;
  void SetOffsetMin(Vec2 v);
  void SetOffsetMax(Vec2 v);
  // Makes the rectangle `size` long on one axis (0 x, 1 y) whatever its anchors.
  void SetSizeWithCurrentAnchors(int axis, float size);

  // The rectangle in the object's own space (pivot at the origin).
  Rect rect() const;
  // The same for a parent of the given size.
  Rect RectFor(Vec2 parentSize) const;
  // The four corners in world space (screen pixels under a root canvas): lower left, upper left,
  // upper right, lower right.
  void GetWorldCorners(Vec3 out[4]) const;
  // Axis-aligned bounds of the world corners.
  Rect screenRect() const;
  Vec2 screenCenter() const;

  // Recomputes the Transform's local position from the parent's rectangle (done by layout).
  void SyncLocalPosition(const Rect& parentRect);
  // The same, for an object known not to be a root canvas.
  void SyncChildLocalPosition(const Rect& parentRect);
  // The anchor reference point in the parent's space.
  Vec2 AnchorReference(const Rect& parentRect) const;

 private:
  Vec2 ParentSize() const;
  Rect ParentRect() const;
  mutable Vec2 anchoredPosition_{0.f};
  mutable Vec3 written_{0.f};
  mutable bool hasWritten_ = false;
};

// The rectangle of any object under a canvas: its LayoutRect's, a root canvas's size, or, for an
// object without a LayoutRect, its parent's rectangle.
Rect LocalRectOf(const SceneObject& go);
// The object's LayoutRect, added when missing.
LayoutRect& RectOf(SceneObject& go);
// A new UI object (with a LayoutRect) under `parent`.
SceneObject* CreateUIObject(const std::string& name, Transform* parent = nullptr);
// The same, stretched to fill its parent.
SceneObject* CreateFillingUIObject(const std::string& name, Transform* parent);
// Gives the rectangle `size`, anchors it and its pivot at the point `anchor` of its parent, and
// puts the pivot `pos` away from that point.
void PlaceAtAnchor(LayoutRect& rt, Vec2 anchor, Vec2 size, Vec2 pos);

class LayoutRectUtility {
 public:
  // The point of the rectangle's plane under a screen point, in the rectangle's own space. False
  // when the plane is edge-on to the screen.
  static bool ScreenToLocalPoint(const LayoutRect& rect, Vec2 screenPoint, Vec2* localPoint);
  static bool ContainsScreenPoint(const LayoutRect& rect, Vec2 screenPoint);
  // A world position (for example another rectangle's transform position) in `space`'s local
  // coordinates, as a 2D point.
  static Vec2 WorldToLocal(const LayoutRect& space, const Vec3& worldPosition);
};

}  // namespace eng::ui
