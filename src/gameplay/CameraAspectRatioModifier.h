#pragma once
// A field of view derived from the screen's aspect ratio, for the menu pages (and twice that
// elsewhere).
#include "core/Component.h"

class CameraAspectRatioModifier : public eng::Component {
 public:
  float myDesiredHorizontalFov = 30.f;
  float _fOriginalFieldOfView = 0.f;

  void OnFirstFrame() override;
  void ChangeFieldOfView(bool isMenu);
  // Measures the camera's aspect again (what the first start does), for a screen that changed
  // shape; false when the camera has no size.
  bool Measure();

  // desired x (1.62 below an aspect of 1.4, else 1.71) / aspect.
  static float FieldOfViewForAspect(float desiredHorizontalFov, float aspect);
};
