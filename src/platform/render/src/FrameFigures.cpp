#include "render/FrameFigures.h"

#include <algorithm>
#include <cmath>

namespace eng {

FrameTimes::FrameTimes(size_t capacity) : samples_(std::max<size_t>(capacity, 1), 0.0) {}

void FrameTimes::Add(double seconds) {
  if (!(seconds >= 0.0)) return;
  samples_[next_] = seconds;
  next_ = (next_ + 1) % samples_.size();
  count_ = std::min(count_ + 1, samples_.size());
}

void FrameTimes::Clear() { next_ = count_ = 0; }

double FrameTimes::mean() const {
  if (!count_) return 0.0;
  double sum = 0;
  for (size_t i = 0; i < count_; ++i) sum += samples_[i];
  return sum / double(count_);
}

double FrameTimes::Percentile(double share) const {
  if (!count_) return 0.0;
  std::vector<double> v(samples_.begin(), samples_.begin() + long(count_));
  share = std::clamp(share, 0.0, 1.0);
  size_t rank = size_t(std::ceil(share * double(count_)));
  rank = std::clamp<size_t>(rank, 1, count_);
  std::nth_element(v.begin(), v.begin() + long(rank - 1), v.end());
  return v[rank - 1];
}

RenderScaleKeeper::RenderScaleKeeper(Settings settings, float start) { Reset(settings, start); }

void RenderScaleKeeper::Reset(Settings settings, float start) {
  if (!(settings.step > 0.f)) settings.step = 0.05f;
  if (!(settings.highest > 0.f) || settings.highest > 1.f) settings.highest = 1.f;
  if (!(settings.lowest > 0.f) || settings.lowest > settings.highest) settings.lowest = settings.highest;
  settings.window = std::max(settings.window, 1);
  if (!(settings.goalSeconds > 0.0)) settings.goalSeconds = 1.0 / 60;
  settings_ = settings;
  scale_ = Snap(start);
  seen_.clear();
  roomy_ = 0;
  probeWait_ = kProbeWait;
  probing_ = false;
}

float RenderScaleKeeper::Snap(float s) const {
  if (!(s > 0.f)) s = settings_.highest;
  // Rounded to the step (a hair of tolerance, so 0.85 / 0.05 stays 17), then kept in range.
  float snapped = std::floor(s / settings_.step + 1e-3f) * settings_.step;
  return std::clamp(snapped, settings_.lowest, settings_.highest);
}

float RenderScaleKeeper::Add(double seconds) {
  if (!(seconds >= 0.0) || seconds > kStallSeconds) return scale_;
  seen_.push_back(seconds);
  if (seen_.size() < size_t(settings_.window)) return scale_;
  // The median: a few slow frames (a burst of particles, a texture upload) do not move the scale.
  std::nth_element(seen_.begin(), seen_.begin() + long(seen_.size() / 2), seen_.end());
  const double typical = seen_[seen_.size() / 2];
  seen_.clear();
  const double goal = settings_.goalSeconds;
  // The drawing's cost goes with the pixel count, the square of the scale; aim a little under the
  // goal so the scale does not swing about it.
  const double aim = goal * 0.85;
  const bool tried = probing_;
  probing_ = false;
  if (typical > goal * 0.95) {
    // A try that does not hold goes back where it came from, which held.
    float wanted = tried ? scale_ - settings_.step : scale_ * float(std::sqrt(aim / typical));
    scale_ = Snap(std::min(wanted, scale_ - settings_.step) + (tried ? settings_.step * 0.5f : 0.f));
    roomy_ = 0;
    if (tried) probeWait_ = std::min(probeWait_ * 2, kLongestProbeWait);
    return scale_;
  }
  if (tried) probeWait_ = kProbeWait;
  roomy_ = typical < aim ? roomy_ + 1 : 0;
  if (scale_ >= settings_.highest) return scale_;
  const float up = scale_ + settings_.step;
  const double r = double(up) / double(scale_);
  const bool fits = typical * r * r < aim;
  if (fits || roomy_ >= probeWait_) {
    probing_ = !fits;
    roomy_ = 0;
    scale_ = Snap(up + settings_.step * 0.5f);
  }
  return scale_;
}

}  // namespace eng
