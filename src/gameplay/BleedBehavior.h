#pragma once
// The screen's blood overlay. BloodAmount (0 to 1) is set to 0.6 by the HUD when the player is
// hit and fades each frame while above 0: minus 0.05 x frame time, then times 0.5 to the power of
// the frame time (from 0.6 it is below 0.1 after about 2 s). While enabled, the overlay draws a
// red vignette through the 2D layer under the UI at the strength of the frame's fade.
#include "core/Component.h"
#include "render/Renderer2D.h"

class BleedBehavior : public eng::Component {
 public:
  static float BloodAmount;

  static constexpr float kLinearFadePerSecond = 0.05f;
  static constexpr float kHalvingPerSecond = 0.5f;

  // What the overlay draws: BloodAmount as of this frame's fade, 0 while disabled.
  float strength() const { return strength_; }

  void OnEnabled() override;
  void OnFrame() override;
  void OnDisabled() override;
  ~BleedBehavior() override;

  // One frame of the fade, on its own.
  static float Faded(float amount, float dt);
  // The vignette at `strength` (0 draws nothing): its opacity follows the square root.
  static void Draw(eng::Renderer2D& r, float strength);

 private:
  float strength_ = 0.f;
  int drawer_ = 0;
};
