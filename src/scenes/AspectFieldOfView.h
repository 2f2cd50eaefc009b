#pragma once
// Keeps a camera's field of view on its CameraAspectRatioModifier's widened (not menu) value: when
// the camera first starts, and again whenever the screen changes shape (a resized window), so the
// view keeps its width from a 16:9 screen to a 21:9 one.
#include "core/Component.h"
#include "core/Math.h"

namespace scenes {

class AspectFieldOfView : public eng::Component {
 public:
  void OnFirstFrame() override;
  void OnFrame() override;

 private:
  void Apply();
  eng::Vec2 screen_{0.f};
};

}  // namespace scenes
