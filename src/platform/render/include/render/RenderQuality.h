#pragma once
// How much the renderers draw, for the game to set from its own rating of the device. Process-wide
// like RenderSettings: test fixtures and scene builders call Reset(), which draws everything.
#include "core/Math.h"

namespace eng {

class RenderQuality {
 public:
  static constexpr int kLowestDetail = 0;
  static constexpr int kFullDetail = 2;

  // Metres: nothing wholly farther from a camera is drawn (0 = each camera's far plane and layer
  // distances). Over its last quarter the world fades into the fog colour, so the edge does not show.
  static inline float drawDistance = 0.f;
  // Renderers whose `detail` is above it are not drawn.
  static inline int detailLevel = kFullDetail;
  // Share of every particle system's emission that is emitted (0..1); a burst or shot of one or
  // more particles still emits at least one.
  static inline float particleBudget = 1.f;

  static void Reset() {
    drawDistance = 0.f;
    detailLevel = kFullDetail;
    particleBudget = 1.f;
  }
  // Where the fade into the fog begins, for a draw distance.
  static float FadeStart(float distance) { return distance * 0.75f; }
  // The budget within 0..1 (a bad value counts as the whole).
  static float Budget() { return particleBudget >= 0.f && particleBudget <= 1.f ? particleBudget : 1.f; }
};

}  // namespace eng
