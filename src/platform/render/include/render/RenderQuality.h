#pragma once
// How much the renderers draw, for the game to set from its own rating of the device. Each engine
// has its own, drawing everything until told otherwise (RenderQuality::Current()); scene builders
// reset the look, never the quality, which belongs to the device.
#include "core/Engine.h"
#include "core/Math.h"

namespace eng {

class RenderQuality {
 public:
  static constexpr int kLowestDetail = 0;
  static constexpr int kFullDetail = 2;

  // Metres: nothing wholly farther from a camera is drawn (0 = each camera's far plane and layer
  // distances). Over its last quarter the world fades into the fog colour, so the edge does not show.
  float drawDistance = 0.f;
  // Renderers whose `detail` is above it are not drawn.
  int detailLevel = kFullDetail;
  // Share of every particle system's emission that is emitted (0..1); a burst or shot of one or
  // more particles still emits at least one.
  float particleBudget = 1.f;
  // The share of the screen's width and height the 3D view is drawn at, then stretched to the
  // screen (the 2D layers are always drawn at full size); kLowestRenderScale..1.
  float renderScale = 1.f;
  // Below renderScale, the window's renderer lowers the scale as far as this while frames cost
  // more than frameRateGoal allows, and raises it back towards renderScale when there is room.
  // At renderScale or above: the scale stays where it is set.
  float lowestRenderScale = 1.f;
  int frameRateGoal = 60;
  static constexpr float kLowestRenderScale = 0.25f;

  // The current engine's.
  static RenderQuality& Current() { return Engine::Get().ModuleState<RenderQuality>(); }
  // The current engine's back to drawing everything.
  static void Reset() { Current() = RenderQuality{}; }
  // Where the fade into the fog begins, for a draw distance.
  static float FadeStart(float distance) { return distance * 0.75f; }
  // The current engine's render scale within kLowestRenderScale..1 (a bad value counts as 1).
  static float Scale() {
    const float s = Current().renderScale;
    return s >= kLowestRenderScale && s <= 1.f ? s : 1.f;
  }
  // The current engine's budget within 0..1 (a bad value counts as the whole).
  static float Budget() {
    const float b = Current().particleBudget;
    return b >= 0.f && b <= 1.f ? b : 1.f;
  }
};

}  // namespace eng
