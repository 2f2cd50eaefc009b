#pragma once
// The rifle scope's picture, drawn through the 2D layer under the UI while the scope object is
// active and enabled: a black mask with a round opening, crosshair lines with range marks, and a
// red dot in the middle (the aim indicator) while the indicator object is active. The indicator
// is `aimIndicator`, by default the object's second child.
#include "core/Component.h"
#include "core/Object.h"
#include "render/Renderer2D.h"

class ScopeView : public eng::Component {
 public:
  eng::Ref<eng::SceneObject> aimIndicator;

  // Just above the blood overlay, so the blood tints only the opening.
  static int DrawOrder();

  bool showing() const { return drawer_ != 0; }
  bool aimIndicatorShowing() const { return aimVisible_; }

  void OnEnabled() override;
  void OnDisabled() override;
  void OnAfterFrame() override;
  ~ScopeView() override;

  // The picture for a screen, as submitted each frame.
  static void Draw(eng::Renderer2D& r, bool withAimIndicator);

 private:
  // Tells the renderer that only the opening's square of the 3D view can be seen.
  static void ClipSceneTo(eng::Vec2 screen);
  eng::SceneObject* Indicator() const;
  int drawer_ = 0;
  bool aimVisible_ = true;
};
