#pragma once
// Full-screen pictures drawn through the 2D layer under the UI: the rifle scope (a black mask with
// a round opening, crosshair lines and an aim indicator) and the blood overlay (a red vignette
// whose opacity follows the square root of a strength from 0 to 1). Owned by the renderer.
#include <vector>

#include "core/Component.h"
#include "core/Object.h"
#include "render/Renderer2D.h"

namespace eng {

class SceneObject;

enum class AimIndicatorShape { Dot, Ring, Cross };

struct ScopeStyle {
  float openingRadius = 0.46f;  // fraction of the screen height
  Vec4 maskColor{0.f, 0.f, 0.f, 1.f};
  Vec4 lineColor{0.f, 0.f, 0.f, 0.9f};
  float lineWidth = 1.5f;       // pixels
  float postWidth = 5.f;        // the thick outer part of each line
  int segments = 96;
};

class ScreenOverlays {
 public:
  // The current renderer's overlays, or null without a renderer.
  static ScreenOverlays* Get();

  void SetScopeVisible(bool visible) { scopeVisible_ = visible; }
  bool scopeVisible() const { return scopeVisible_; }
  ScopeStyle& scopeStyle() { return style_; }

  void SetAimIndicatorVisible(bool visible) { aimVisible_ = visible; }
  bool aimIndicatorVisible() const { return aimVisible_; }
  void SetAimIndicator(const Vec4& color, AimIndicatorShape shape = AimIndicatorShape::Dot, float sizePixels = 6.f);
  const Vec4& aimIndicatorColor() const { return aimColor_; }
  AimIndicatorShape aimIndicatorShape() const { return aimShape_; }

  // Clamped to [0, 1]; 0 draws nothing.
  void SetBloodStrength(float strength);
  float bloodStrength() const { return blood_; }

  // Submits the visible overlays (the renderer calls it as a screen-effects layer).
  void Draw(Renderer2D& r) const;

 private:
  void DrawScope(Renderer2D& r) const;
  void DrawBlood(Renderer2D& r) const;
  bool scopeVisible_ = false;
  bool aimVisible_ = true;
  ScopeStyle style_;
  Vec4 aimColor_{1.f, 0.1f, 0.1f, 1.f};
  AimIndicatorShape aimShape_ = AimIndicatorShape::Dot;
  float aimSize_ = 6.f;
  float blood_ = 0.f;
};

// Put on a scope object: while it is active and enabled the scope overlay shows. The aim
// indicator follows `aimIndicator`'s active state each frame (by default the object's second
// child, when it has one).
class ScopeView : public Component {
 public:
  Ref<SceneObject> aimIndicator;

  void OnEnabled() override;
  void OnDisabled() override;
  void OnAfterFrame() override;

 private:
  SceneObject* Indicator() const;
};

}  // namespace eng
