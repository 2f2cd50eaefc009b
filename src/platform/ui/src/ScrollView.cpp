/*
 * Moves a content rectangle within a view by dragging, by inertia and by normalized position. Both
 * bounds are compared in the view's local space, and CalculateOffset tells how far the content
 * must shift to cover the view again. Dragging and the per-frame step both use that offset,
 * strictly or with a rubber band depending on movementType. While a drag lasts, OnAfterFrame
 * derives a velocity from the content's movement, and after release it lets the content glide on
 * or spring back.
 */
#include "ui/ScrollView.h"

#include <cmath>
#include <limits>

#include "core/Engine.h"
#include "core/SceneObject.h"

namespace eng::ui {

namespace {
float RubberDelta(float overStretching, float viewSize) {
  if (viewSize <= 0) return 0.f;
  // The result grows ever more slowly and stays below viewSize. A stretch of 100 in a view of 200:
  // 100 * 0.55 / 200 = 0.275, and (1 - 1 / 1.275) * 200 is about 43.
  return (1.f - 1.f / (std::fabs(overStretching) * 0.55f / viewSize + 1.f)) * viewSize * (overStretching < 0 ? -1.f : 1.f);
}

// A critically damped spring towards `target` that settles in about `smoothTime`.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.f / smoothTime;
  float x = omega * dt;
  // Approximates exp(-x), and stays between 0 and 1 for long frames as well.
  float e = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float originalTo = target;
  target = current - change;
  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * e;
  float out = target + (change + temp) * e;
  // True when the step went past the target; the value then stops on it with zero velocity. The
  // division needs dt above zero, which OnAfterFrame checks.
  if ((originalTo - current > 0.f) == (out > originalTo)) {
    out = originalTo;
    velocity = (out - originalTo) / dt;
  }
  return out;
}
}  // namespace

LayoutRect* ScrollView::View() const {
  if (LayoutRect* v = viewport.get()) return v;
  return GetComponent<LayoutRect>();
}

ScrollView::Bounds ScrollView::ViewBounds() const {
  LayoutRect* v = View();
  if (!v) return {};
  Rect r = v->rect();
  return {r.min(), r.max()};
}

ScrollView::Bounds ScrollView::ContentBounds() const {
  LayoutRect* v = View();
  LayoutRect* c = content.get();
  if (!v || !c) return {};
  Vec3 corners[4];
  c->GetWorldCorners(corners);
  // Going through world corners takes the content's own scale and rotation into account.
  Mat4 toView = v->transform().worldToLocalMatrix();
  Bounds b{Vec2(std::numeric_limits<float>::max()), Vec2(std::numeric_limits<float>::lowest())};
  for (auto& w : corners) {
    Vec2 p(toView * Vec4(w, 1.f));
    b.min = glm::min(b.min, p);
    b.max = glm::max(b.max, p);
  }
  // Content smaller than the view is treated as view-sized, placed by its pivot.
  Bounds view = ViewBounds();
  Vec2 size = b.size(), centre = (b.min + b.max) * 0.5f;
  for (int a = 0; a < 2; ++a) {
    float excess = view.size()[a] - size[a];
    if (excess > 0) {
      // Content of 0 to 60 in a view of 100 with pivot 0: the excess is 40, the centre moves from
      // 30 to 50, and the bounds become 0 to 100. The edge at the pivot stays where it was.
      centre[a] -= excess * (c->pivot[a] - 0.5f);
      size[a] = view.size()[a];
    }
  }
  return {centre - size * 0.5f, centre + size * 0.5f};
}

Vec2 ScrollView::CalculateOffset(Vec2 delta) const {
  Vec2 offset(0.f);
  if (movementType == MovementType::Unrestricted) return offset;
  Bounds view = ViewBounds(), cb = ContentBounds();
  const bool axes[2] = {horizontal, vertical};
  for (int a = 0; a < 2; ++a) {
    if (!axes[a]) continue;
    // delta is a move not yet made. With the view at 0 to 100 and the content at -150 to 50, the
    // upper edge leaves a gap and the offset is 50. Content bounds are at least view-sized, so
    // both edges cannot leave a gap at once.
    float mn = cb.min[a] + delta[a], mx = cb.max[a] + delta[a];
    float minOffset = view.min[a] - mn, maxOffset = view.max[a] - mx;
    if (minOffset < -0.001f)
      offset[a] = minOffset;
    else if (maxOffset > 0.001f)
      offset[a] = maxOffset;
  }
  return offset;
}

void ScrollView::SetContentAnchoredPosition(Vec2 p) {
  LayoutRect* c = content.get();
  if (!c) return;
  Vec2 cur = c->anchoredPosition();
  // An axis that is switched off keeps its current position.
  if (!horizontal) p.x = cur.x;
  if (!vertical) p.y = cur.y;
  if (p == cur) return;
  c->SetAnchoredPosition(p);
  onValueChanged.CallLater(normalizedPosition());
}

Vec2 ScrollView::normalizedPosition() const {
  Bounds view = ViewBounds(), cb = ContentBounds();
  Vec2 out(0.f);
  for (int a = 0; a < 2; ++a) {
    float hidden = cb.size()[a] - view.size()[a];
    // Nothing is hidden, so there is no ratio to form and the result is one of the two ends.
    // Otherwise, with content 300, view 100 and the content starting 50 below the view, it is 50 /
    // 200 = 0.25.
    if (hidden <= 0.001f)
      out[a] = view.min[a] > cb.min[a] + 0.001f ? 1.f : 0.f;
    else
      out[a] = (view.min[a] - cb.min[a]) / hidden;
  }
  return out;
}

void ScrollView::SetNormalizedAxis(int a, float v) {
  LayoutRect* c = content.get();
  if (!c) return;
  Bounds view = ViewBounds(), cb = ContentBounds();
  float hidden = cb.size()[a] - view.size()[a];
  // The inverse of normalizedPosition: v of 0.25 with 200 hidden puts the content's lower edge 50
  // below the view's.
  float wantedMin = view.min[a] - v * hidden;
  Vec2 p = c->anchoredPosition();
  float np = p[a] + wantedMin - cb.min[a];
  if (std::fabs(np - p[a]) > 0.01f) {
    p[a] = np;
    c->SetAnchoredPosition(p);
    // Stops any glide on this axis, which would carry the content away from the position just set.
    velocity_[a] = 0;
    onValueChanged.CallLater(normalizedPosition());
  }
}

void ScrollView::SetNormalizedPosition(Vec2 p) {
  SetNormalizedAxis(0, p.x);
  SetNormalizedAxis(1, p.y);
}
void ScrollView::SetHorizontalNormalizedPosition(float v) { SetNormalizedAxis(0, v); }
void ScrollView::SetVerticalNormalizedPosition(float v) { SetNormalizedAxis(1, v); }

uint32_t ScrollView::pointerEvents() const {
  return PointerEventType::InitializePotentialDrag | PointerEventType::BeginDrag | PointerEventType::Drag |
         PointerEventType::EndDrag;
}

// A press halts gliding content even if no drag follows.
void ScrollView::OnInitializePotentialDrag(PointerEventData&) { velocity_ = Vec2(0.f); }

void ScrollView::OnBeginDrag(PointerEventData& d) {
  LayoutRect* v = View();
  LayoutRect* c = content.get();
  if (!v || !c) return;
  pointerStartLocal_ = Vec2(0.f);
  LayoutRectUtility::ScreenToLocalPoint(*v, d.position, &pointerStartLocal_);
  contentStart_ = c->anchoredPosition();
  dragging_ = true;
}

void ScrollView::OnDrag(PointerEventData& d) {
  LayoutRect* v = View();
  LayoutRect* c = content.get();
  if (!dragging_ || !v || !c) return;
  Vec2 local;
  if (!LayoutRectUtility::ScreenToLocalPoint(*v, d.position, &local)) return;
  // Measured from the start of the drag rather than from the last event, so movement held back at
  // an edge does not build up as an error.
  Vec2 position = contentStart_ + (local - pointerStartLocal_);
  Vec2 offset = CalculateOffset(position - c->anchoredPosition());
  position += offset;
  if (movementType == MovementType::Elastic) {
    Bounds view = ViewBounds();
    // The content was just put back at the edge; this lets it out again by the damped amount, so
    // 100 past the edge of a 200 view shows as about 43.
    for (int a = 0; a < 2; ++a)
      if (offset[a] != 0.f) position[a] -= RubberDelta(offset[a], view.size()[a]);
  }
  SetContentAnchoredPosition(position);
}

void ScrollView::OnEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollView::OnAfterFrame() {
  LayoutRect* c = content.get();
  if (!c) return;
  const float dt = Engine::Get().realFrameTime();
  if (dt > 0.f) {
    Vec2 offset = CalculateOffset(Vec2(0.f));
    if (!dragging_ && (offset != Vec2(0.f) || velocity_ != Vec2(0.f))) {
      Vec2 cur = c->anchoredPosition();
      Vec2 position = cur;
      for (int a = 0; a < 2; ++a) {
        if (movementType == MovementType::Elastic && offset[a] != 0.f) {
          float speed = velocity_[a];
          position[a] = SmoothDamp(cur[a], cur[a] + offset[a], speed, elasticity, dt);
          if (std::fabs(speed) < 1.f) speed = 0.f;
          velocity_[a] = speed;
        } else if (inertia) {
          // decelerationRate is the share of speed left after one second, whatever the frame rate:
          // 0.25 over half a second leaves 0.5.
          velocity_[a] *= std::pow(decelerationRate, dt);
          if (std::fabs(velocity_[a]) < 1.f) velocity_[a] = 0.f;
          position[a] += velocity_[a] * dt;
        } else {
          velocity_[a] = 0.f;
        }
      }
      if (movementType == MovementType::Clamped) position += CalculateOffset(position - cur);
      SetContentAnchoredPosition(position);
    }
    if (dragging_ && inertia && hasPrev_) {
      Vec2 newVelocity = (c->anchoredPosition() - prevPosition_) / dt;
      // Blending evens out jerky frames: at dt 0.02 the new velocity weighs 0.2.
      velocity_ = glm::mix(velocity_, newVelocity, std::min(1.f, dt * 10.f));
    }
  }
  prevPosition_ = c->anchoredPosition();
  hasPrev_ = true;
}

void ScrollView::OnDisabled() {
  dragging_ = false;
  velocity_ = Vec2(0.f);
  // The content may move while this is disabled, and the old position would then give a false
  // velocity.
  hasPrev_ = false;
}

}  // namespace eng::ui
