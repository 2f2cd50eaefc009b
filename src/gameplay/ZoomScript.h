#pragma once
// A drag bar that zooms the look camera: while it is dragged, the pointer's height between
// Height_Min and Height_Max (viewport units) becomes whole zoom steps for look control. The handle
// may be a world object in front of the main camera (placed at depth 10) or a control on a screen
// canvas (placed at the pointer's height in screen pixels).
#include <cstdint>

#include "core/Component.h"
#include "core/Math.h"
#include "core/Transform.h"

class ZoomScript : public eng::Component {
 public:
  static inline ZoomScript* myScript = nullptr;

  eng::Transform* SliderObj = nullptr;  // the bar's handle
  float Height_Min = 0.f, Height_Max = 1.f;
  float Height_Total = 1.f;
  bool Touch_Enable = false;  // set by the bar's press event
  eng::Vec3 Pos_Touch{0.f};   // last pointer position, viewport units
  int32_t ZoomValue = 0;

  void OnCreated() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnDestroyed() override;

  // Whole zoom steps for a handle at a viewport height.
  int32_t ZoomStepsFor(float handleHeight) const;

 private:
  float HandleHeight() const;
  void MoveHandleTo(float height);
};
