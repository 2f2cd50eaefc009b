/*
 * Spaces frames evenly by keeping the time at which the next one is due.
 */
#include "app/FramePacer.h"

#include <algorithm>
#include <cmath>

namespace eng {

FramePacer::FramePacer(double fps) {
  if (!std::isfinite(fps)) fps = kMaxFps;
  period_ = 1.0 / std::clamp(fps, double(kMinFps), double(kMaxFps));
}

double FramePacer::WaitBefore(double now) const { return std::max(0.0, next_ - now); }

void FramePacer::FrameStarted(double now) {
  // More than one period late restarts the schedule from now, so missed frames are not caught up
  // in a burst.
  if (!std::isfinite(next_) || now - next_ > period_)
    next_ = now + period_;
  else
    next_ += period_;
}

}  // namespace eng
