#pragma once
// A scroll view: dragging moves the content rectangle inside the viewport (the ScrollView's own
// rectangle unless `viewport` is set); on release the content coasts on with its drag velocity,
// slowed by decelerationRate per second, and with Elastic movement springs back when it was pulled
// past an edge (Clamped stops at the edges, Unrestricted never pulls back). Runs on unscaled time,
// so menus scroll while the game clock is stopped. Put a ClipMask on the viewport to clip.
//
// normalizedPosition is 0 at the content's left (bottom) edge and 1 at its right (top) edge.
#include "core/Component.h"
#include "core/Object.h"
#include "ui/Event.h"
#include "ui/PointerEvents.h"
#include "ui/LayoutRect.h"

namespace eng::ui {

class ScrollView : public Component, public PointerHandler {
 public:
  enum class MovementType { Unrestricted, Elastic, Clamped };

  Ref<LayoutRect> content;
  Ref<LayoutRect> viewport;
  bool horizontal = true;
  bool vertical = false;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;  // seconds to settle back
  bool inertia = true;
  float decelerationRate = 0.135f;  // velocity kept after one second
  Event<Vec2> onValueChanged;

  Vec2 velocity() const { return velocity_; }
  void SetVelocity(Vec2 v) { velocity_ = v; }
  void StopMovement() { velocity_ = Vec2(0.f); }
  bool dragging() const { return dragging_; }

  Vec2 normalizedPosition() const;
  void SetNormalizedPosition(Vec2 p);
  float horizontalNormalizedPosition() const { return normalizedPosition().x; }
  void SetHorizontalNormalizedPosition(float v);
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  void SetVerticalNormalizedPosition(float v);

  uint32_t pointerEvents() const override;
  void OnInitializePotentialDrag(PointerEventData& d) override;
  void OnBeginDrag(PointerEventData& d) override;
  void OnDrag(PointerEventData& d) override;
  void OnEndDrag(PointerEventData& d) override;
  void OnAfterFrame() override;
  void OnDisabled() override;

 private:
  struct Bounds {
    Vec2 min{0.f}, max{0.f};
    Vec2 size() const { return max - min; }
  };
  LayoutRect* View() const;
  Bounds ViewBounds() const;
  Bounds ContentBounds() const;
  Vec2 CalculateOffset(Vec2 delta) const;
  void SetContentAnchoredPosition(Vec2 p);
  void SetNormalizedAxis(int axis, float v);

  Vec2 velocity_{0.f};
  Vec2 pointerStartLocal_{0.f};
  Vec2 contentStart_{0.f};
  Vec2 prevPosition_{0.f};
  bool dragging_ = false;
  bool hasPrev_ = false;
};

}  // namespace eng::ui
