/*
 * Computes rectangles from anchors, pivot and size delta, and keeps the transform's local position
 * in step with the anchored position. A rectangle lies in its own object's space with the pivot at
 * the origin, and it depends on the parent's size, so rect() climbs until a root canvas or the top
 * of the tree ends the search. The position is held twice: written_ is the local position last set
 * here, and a transform that differs from it was moved directly, so the anchored position is then
 * derived from the transform. The detail helpers convert between screen and local points.
 */
#include "ui/LayoutRect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Engine.h"
#include "core/SceneObject.h"
#include "ui/Canvas.h"
#include "Geometry.h"

namespace eng::ui {

namespace {
const Canvas* RootCanvasOn(const SceneObject& go) {
  auto* c = go.GetComponent<Canvas>();
  return c && c->isRootCanvas() ? c : nullptr;
}
Rect CanvasRect(const Canvas& c) {
  Vec2 s = c.size();
  return {-s.x * 0.5f, -s.y * 0.5f, s.x, s.y};
}
}  // namespace

Rect LocalRectOf(const SceneObject& go) {
  if (const Canvas* c = RootCanvasOn(go)) return CanvasRect(*c);
  if (auto* rt = go.GetComponent<LayoutRect>()) return rt->rect();
  // An object with neither a root canvas nor a LayoutRect passes on its parent's rectangle
  // unchanged; with no parent left the result is empty.
  if (Transform* p = go.transform().parent()) return LocalRectOf(p->sceneObject());
  return {};
}

LayoutRect& RectOf(SceneObject& go) {
  if (auto* rt = go.GetComponent<LayoutRect>()) return *rt;
  return *go.AddComponent<LayoutRect>();
}

SceneObject* CreateUIObject(const std::string& name, Transform* parent) {
  SceneObject* go = Engine::Get().CreateObject(name, parent);
  go->AddComponent<LayoutRect>();
  return go;
}

SceneObject* CreateFillingUIObject(const std::string& name, Transform* parent) {
  SceneObject* go = CreateUIObject(name, parent);
  auto* rt = go->GetComponent<LayoutRect>();
  rt->SetAnchors({0.f, 0.f}, {1.f, 1.f});
  rt->sizeDelta = {0.f, 0.f};
  return go;
}

void PlaceAtAnchor(LayoutRect& rt, Vec2 anchor, Vec2 size, Vec2 pos) {
  rt.SetAnchors(anchor, anchor);
  // With the pivot equal to the anchor, pos is the gap to that corner or edge: anchor (1, 1) and
  // pos (-10, -10) leave 10 units at the top and right.
  rt.pivot = anchor;
  rt.sizeDelta = size;
  rt.SetAnchoredPosition(pos);
}

Rect LayoutRect::ParentRect() const {
  Transform* p = transform().parent();
  return p ? LocalRectOf(p->sceneObject()) : Rect{};
}

Vec2 LayoutRect::ParentSize() const { return ParentRect().size(); }

Rect LayoutRect::rect() const {
  if (const Canvas* c = RootCanvasOn(sceneObject())) return CanvasRect(*c);
  return RectFor(ParentSize());
}

Rect LayoutRect::RectFor(Vec2 parentSize) const {
  // Anchors give a share of the parent and sizeDelta is added to it. Parent width 200, anchors
  // 0.25 to 0.75, sizeDelta 10: 200 * 0.5 + 10 = 110, and a pivot of 0.5 puts the left edge at
  // -55.
  Vec2 size = parentSize * (anchorMax - anchorMin) + sizeDelta;
  return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Vec2 LayoutRect::AnchorReference(const Rect& parentRect) const {
  // The pivot picks the point within the anchor span from which anchoredPosition is measured.
  Vec2 a = anchorMin + (anchorMax - anchorMin) * pivot;
  return parentRect.min() + parentRect.size() * a;
}

Vec2 LayoutRect::anchoredPosition() const {
  const Vec3& lp = transform().localPosition();
  // Before the first write there is nothing to compare with, so the stored value stands.
  if (hasWritten_ && lp != written_) return Vec2(lp) - AnchorReference(ParentRect());
  return anchoredPosition_;
}

void LayoutRect::SetAnchoredPosition(Vec2 p) {
  anchoredPosition_ = p;
  Vec3 np(AnchorReference(ParentRect()) + p, transform().localPosition().z);
  transform().SetLocalPosition(np);
  written_ = np;
  hasWritten_ = true;
}

void LayoutRect::SyncLocalPosition(const Rect& parentRect) {
  if (!RootCanvasOn(sceneObject())) SyncChildLocalPosition(parentRect);
}

void LayoutRect::SyncChildLocalPosition(const Rect& parentRect) {
  const Vec3 lp = transform().localPosition();
  Vec2 ref = AnchorReference(parentRect);
  // A direct move of the transform is taken over first; otherwise the next lines would put the
  // object back where it was.
  if (hasWritten_ && lp != written_) anchoredPosition_ = Vec2(lp) - ref;
  Vec3 np(ref + anchoredPosition_, lp.z);
  if (np != lp) transform().SetLocalPosition(np);
  written_ = np;
  hasWritten_ = true;
}

Vec2 LayoutRect::offsetMin() const { return anchoredPosition() - sizeDelta * pivot; }
Vec2 LayoutRect::offsetMax() const { return anchoredPosition() + sizeDelta * (Vec2(1.f) - pivot); }

void LayoutRect::SetOffsetMin(Vec2 v) {
  Vec2 ap = anchoredPosition();
  Vec2 offset = v - (ap - sizeDelta * pivot);
  sizeDelta -= offset;
  // The upper right corner stays put. Size 100, pivot 0.5, position 0, new minimum -40: offset is
  // 10, the size becomes 90 and the position 5, so the maximum is still 50.
  SetAnchoredPosition(ap + offset * (Vec2(1.f) - pivot));
}

void LayoutRect::SetOffsetMax(Vec2 v) {
  Vec2 ap = anchoredPosition();
  Vec2 offset = v - (ap + sizeDelta * (Vec2(1.f) - pivot));
  sizeDelta += offset;
  SetAnchoredPosition(ap + offset * pivot);
}

void LayoutRect::SetSizeWithCurrentAnchors(int axis, float size) {
  axis = axis == 0 ? 0 : 1;
  // Solves RectFor for sizeDelta: size 200 in a parent of 300 with anchors 0 to 1 needs -100.
  sizeDelta[axis] = size - ParentSize()[axis] * (anchorMax[axis] - anchorMin[axis]);
}

void LayoutRect::GetWorldCorners(Vec3 out[4]) const {
  Rect r = rect();
  Mat4 m = transform().localToWorldMatrix();
  // Corner order is lower left, upper left, upper right, lower right.
  const Vec2 c[4] = {{r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
  for (int i = 0; i < 4; ++i) out[i] = Vec3(m * Vec4(c[i], 0.f, 1.f));
}

Rect LayoutRect::screenRect() const { return detail::ScreenBounds(transform().localToWorldMatrix(), rect()); }

Vec2 LayoutRect::screenCenter() const {
  Rect r = rect();
  return Vec2(transform().localToWorldMatrix() * Vec4(r.center(), 0.f, 1.f));
}

bool LayoutRectUtility::ScreenToLocalPoint(const LayoutRect& rect, Vec2 screenPoint,
                                                              Vec2* localPoint) {
  return detail::ScreenToLocal(rect.transform().localToWorldMatrix(), screenPoint, localPoint);
}

bool LayoutRectUtility::ContainsScreenPoint(const LayoutRect& rect, Vec2 screenPoint) {
  Vec2 local;
  return ScreenToLocalPoint(rect, screenPoint, &local) && rect.rect().Contains(local);
}

Vec2 LayoutRectUtility::WorldToLocal(const LayoutRect& space, const Vec3& worldPosition) {
  return Vec2(space.transform().InverseTransformPoint(worldPosition));
}

namespace detail {

bool ScreenToLocal(const Mat4& world, Vec2 sp, Vec2* local) {
  Vec3 o(world[3]);
  Vec3 n = glm::cross(Vec3(world[0]), Vec3(world[1]));
  float len = glm::length(n);
  // Refuses a plane collapsed by zero scale or seen edge-on, where the division by n.z below has
  // no usable result. The negated comparison also catches NaN.
  if (!(len > 1e-12f) || std::fabs(n.z) < 1e-6f * len) return false;
  Vec3 p0(sp, 0.f);
  // Distance along z from the screen point to the rectangle's plane, so tilted rectangles work
  // too.
  float t = glm::dot(o - p0, n) / n.z;
  Vec3 p = p0 + Vec3(0.f, 0.f, t);
  Vec4 l = glm::inverse(world) * Vec4(p, 1.f);
  if (!std::isfinite(l.x) || !std::isfinite(l.y)) return false;
  if (local) *local = Vec2(l);
  return true;
}

Rect ScreenBounds(const Mat4& world, const Rect& r) {
  const Vec2 c[4] = {{r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
  // Starting inverted lets the first corner set both limits; a rotated rectangle yields the box
  // around it.
  Vec2 mn(std::numeric_limits<float>::max()), mx(std::numeric_limits<float>::lowest());
  for (auto& p : c) {
    Vec2 s(world * Vec4(p, 0.f, 1.f));
    mn = glm::min(mn, s);
    mx = glm::max(mx, s);
  }
  return Rect::MinMax(mn, mx);
}

Rect Intersect(const Rect& a, const Rect& b) {
  Vec2 mn = glm::max(a.min(), b.min());
  Vec2 mx = glm::min(a.max(), b.max());
  // Rectangles that are apart or merely touch give a zero size, never a negative one.
  if (mx.x <= mn.x || mx.y <= mn.y) return {mn.x, mn.y, 0.f, 0.f};
  return Rect::MinMax(mn, mx);
}

Mat4 LocalMatrix(const Vec3& position, const Quat& rotation, const Vec3& scale) {
  // Applied to a point from right to left: scale, rotation, then translation.
  return glm::translate(Mat4(1.f), position) * glm::mat4_cast(rotation) * glm::scale(Mat4(1.f), scale);
}

}  // namespace detail
}  // namespace eng::ui
