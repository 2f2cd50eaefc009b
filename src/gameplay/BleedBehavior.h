#pragma once
// The screen's blood overlay. BloodAmount (0 to 1) is set to 0.6 by the HUD when the player is
// hit and fades each frame while above 0: minus 0.05 x frame time, then times 0.5 to the power of
// the frame time (from 0.6 it is below 0.1 after about 2 s). The renderer's overlay follows it.
#include "core/Component.h"

class BleedBehavior : public eng::Component {
 public:
  static float BloodAmount;

  static constexpr float kLinearFadePerSecond = 0.05f;
  static constexpr float kHalvingPerSecond = 0.5f;

  void OnFrame() override;
  void OnDisabled() override;

  // One frame of the fade, on its own.
  static float Faded(float amount, float dt);
};
