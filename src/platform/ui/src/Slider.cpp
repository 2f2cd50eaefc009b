/*
 * Maps a value within a range to the anchors of a fill and a handle, and pointer positions back to
 * the value. Value changes go through Set, which limits the value, refreshes the visuals and
 * reports only when it really changed. Fractions run from 0 to 1 along the axis, and reversed
 * directions mirror them both when drawing and when reading the pointer.
 */
#include "ui/Slider.h"

#include <cmath>

#include "core/SceneObject.h"
#include "ui/Image.h"

namespace eng::ui {

float Slider::Clamped(float v) const {
  // NaN and infinities become the minimum, since Clamp cannot be relied on to sort out NaN.
  if (!std::isfinite(v)) v = min_;
  v = Clamp(v, min_, max_);
  if (wholeNumbers) v = std::round(v);
  return v;
}

void Slider::SetRange(float min, float max) {
  min_ = min;
  // An inverted range shrinks to the single value min.
  max_ = max < min ? min : max;
  Set(value_, true);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::Set(float v, bool notify) {
  v = Clamped(v);
  bool changed = v != value_;
  value_ = v;
  // Runs even if the value is unchanged, because SetRange may have altered its place in the range.
  UpdateVisuals();
  if (changed && notify) onValueChanged.CallLater(v);
}

float Slider::normalizedValue() const { return Approximately(min_, max_) ? 0.f : InverseLerp(min_, max_, value_); }
void Slider::SetNormalizedValue(float n) { SetValue(LerpUnclamped(min_, max_, Clamp01(n))); }

int Slider::axis() const { return direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1; }
bool Slider::reversed() const { return direction == Direction::RightToLeft || direction == Direction::TopToBottom; }

void Slider::UpdateVisuals() {
  const float nv = normalizedValue();
  const int a = axis();
  if (LayoutRect* fill = fillRect.get()) {
    Vec2 mn(0.f), mx(1.f);
    auto* img = fill->GetComponent<Image>();
    if (img && img->fillMethod != FillMethod::None) {
      // A filled image shows the value by its fill amount, so its rectangle keeps the full
      // anchors.
      img->SetFillAmount(nv);
    } else if (reversed()) {
      // At 0.3 a reversed fill spans 0.7 to 1, a normal one 0 to 0.3.
      mn[a] = 1.f - nv;
    } else {
      mx[a] = nv;
    }
    fill->SetAnchors(mn, mx);
  }
  if (LayoutRect* handle = handleRect.get()) {
    Vec2 mn(0.f), mx(1.f);
    // Equal anchors pin the handle to one point along the axis, while it still stretches across
    // the other.
    mn[a] = mx[a] = reversed() ? 1.f - nv : nv;
    handle->SetAnchors(mn, mx);
  }
}

LayoutRect* Slider::dragArea() const {
  // The handle's parent is preferred, then the fill's, because their anchors are fractions of that
  // rectangle.
  for (LayoutRect* r : {handleRect.get(), fillRect.get()})
    if (r && r->transform().parent())
      if (auto* p = r->transform().parent()->sceneObject().GetComponent<LayoutRect>()) return p;
  return GetComponent<LayoutRect>();
}

Vec2 Slider::ScreenPointForValue(float v) const {
  LayoutRect* area = dragArea();
  if (!area) return Vec2(0.f);
  float span = max_ - min_;
  // The reverse of UpdateDrag without the grab offset: 2.5 in 0 to 10 is 0.25, or 0.75 when
  // reversed.
  float n = span > 0 ? (Clamped(v) - min_) / span : 0.f;
  if (reversed()) n = 1.f - n;
  Rect r = area->rect();
  Vec2 local = r.center();
  local[axis()] = r.min()[axis()] + n * r.size()[axis()];
  return Vec2(area->transform().localToWorldMatrix() * Vec4(local, 0.f, 1.f));
}

uint32_t Slider::pointerEvents() const {
  return Control::pointerEvents() | PointerEventType::InitializePotentialDrag | PointerEventType::Drag;
}

void Slider::OnPointerDown(PointerEventData& d) {
  Control::OnPointerDown(d);
  if (!IsInteractable()) return;
  offset_ = Vec2(0.f);
  LayoutRect* handle = handleRect.get();
  Vec2 local;
  if (handle && LayoutRectUtility::ContainsScreenPoint(*handle, d.position) &&
      LayoutRectUtility::ScreenToLocalPoint(*handle, d.position, &local)) {
    // Grabbing the handle off its pivot keeps that distance during the drag, so the handle does
    // not jump. A press elsewhere moves the value to the pointer at once.
    offset_ = local;
  } else {
    UpdateDrag(d.position);
  }
}

void Slider::OnInitializePotentialDrag(PointerEventData& d) { d.useDragThreshold = false; }

void Slider::OnDrag(PointerEventData& d) {
  if (IsInteractable()) UpdateDrag(d.position);
}

void Slider::UpdateDrag(Vec2 screenPoint) {
  LayoutRect* cr = dragArea();
  if (!cr) return;
  Vec2 local;
  if (!LayoutRectUtility::ScreenToLocalPoint(*cr, screenPoint, &local)) return;
  local -= offset_;
  Rect r = cr->rect();
  const int a = axis();
  // An area without length has no fraction to compute, so the value stays.
  if (r.size()[a] <= 0) return;
  float n = Clamp01((local[a] - r.min()[a]) / r.size()[a]);
  SetNormalizedValue(reversed() ? 1.f - n : n);
}

}  // namespace eng::ui
