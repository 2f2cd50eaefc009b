#pragma once
// The frame figures on screen, top left over everything but a movie: frames per second and the
// mean and 99th-percentile frame times of the last frames, in a small built-in block font. Shown
// or hidden per engine; while shown it is a 2D layer at RenderHooks::kTopOrder.
#include <string>

namespace eng {

class FrameTimes;
class Renderer2D;

class FrameFigureDisplay {
 public:
  static void SetShown(bool shown);
  static bool shown();
  static void Toggle() { SetShown(!shown()); }
  // "60 FPS 16.7 MS P99 18.2" (no frames yet: "- FPS").
  static std::string Text(const FrameTimes& frames);
  // `text` in the block font with its top left at (x, y), cells of `pixel` screen pixels; the
  // characters it has no shape for are left blank.
  static void DrawText(Renderer2D& r, const std::string& text, float x, float y, float pixel);
};

}  // namespace eng
