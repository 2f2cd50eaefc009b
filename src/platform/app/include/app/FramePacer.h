#pragma once
// Holds the window's frames to a rate when the display does not (vsync off): the loop asks how
// long to wait before the next frame and says when each one starts. Times are seconds on any
// steady clock, so tests can drive it with their own.
#include <limits>

namespace eng {

class FramePacer {
 public:
  static constexpr int kMinFps = 1;
  static constexpr int kMaxFps = 1000;

  // `fps` outside kMinFps..kMaxFps is clamped into it.
  explicit FramePacer(double fps);

  double period() const { return period_; }
  // Seconds still to wait at `now` before the next frame is due (0 when it is).
  double WaitBefore(double now) const;
  // A frame starts at `now`. Frames keep to a fixed beat, so the rate holds on average without
  // drifting; one that starts more than a period late restarts the beat, so a stall is not made
  // up by a burst of frames.
  void FrameStarted(double now);

 private:
  double period_;
  double next_ = -std::numeric_limits<double>::infinity();
};

}  // namespace eng
