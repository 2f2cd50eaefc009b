#pragma once
// Chooses the look-control scheme when first started: drag with the mouse on the desktop (1),
// drag a finger on Android or when the scene forces it (3).
#include <cstdint>

#include "core/Component.h"

class GameVar : public eng::Component {
 public:
  // The instance, set when its object is created; cleared when that object is destroyed so that
  // no caller reaches a dead one.
  static GameVar* myScript;
  // 0 before OnFirstFrame: touches are read but the camera does not turn.
  static int32_t GameControlles;

  static constexpr int32_t kMouseDrag = 1;
  static constexpr int32_t kTouchDrag = 3;

  bool Is_Test = false;  // set in the scene: forces the touch scheme

  void OnCreated() override;
  void OnFirstFrame() override;
  void OnDestroyed() override;
};
