#pragma once
// A value between minValue and maxValue, set by pressing or dragging along the slider. The fill
// rectangle stretches from the start to the value (a filled image's fill amount follows instead);
// the handle sits at the value. Dragging maps the pointer along the handle's parent rectangle (or
// the fill's parent without a handle); a press on the handle keeps the handle's offset under the
// pointer. Values are clamped to the range and rounded with wholeNumbers; onValueChanged runs
// whenever the value changes, except through SetValueWithoutNotify.
#include "core/Object.h"
#include "ui/Event.h"
#include "ui/LayoutRect.h"
#include "ui/Control.h"

namespace eng::ui {

class Slider : public Control {
 public:
  Slider() : Control(kSlider) {}
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  Ref<LayoutRect> fillRect;
  Ref<LayoutRect> handleRect;
  Direction direction = Direction::LeftToRight;
  bool wholeNumbers = false;
  Event<float> onValueChanged;

  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  void SetRange(float min, float max);  // the value is clamped into the new range
  float value() const { return value_; }
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void SetNormalizedValue(float n);
  // Places the fill and the handle for the current value.
  void UpdateVisuals();
  // The rectangle a drag maps along: the handle's parent, else the fill's parent, else the slider.
  LayoutRect* dragArea() const;
  // The screen point of the drag area's centre line at which a drag gives `v`.
  Vec2 ScreenPointForValue(float v) const;

  uint32_t pointerEvents() const override;
  void OnPointerDown(PointerEventData& d) override;
  void OnInitializePotentialDrag(PointerEventData& d) override;
  void OnDrag(PointerEventData& d) override;
  void OnFirstFrame() override { UpdateVisuals(); }

 private:
  float Clamped(float v) const;
  void Set(float v, bool notify);
  void UpdateDrag(Vec2 screenPoint);
  int axis() const;
  bool reversed() const;

  float min_ = 0.f, max_ = 1.f, value_ = 0.f;
  Vec2 offset_{0.f};
};

}  // namespace eng::ui
