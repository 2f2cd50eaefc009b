#pragma once
// Frame figures: the times of the last frames (a fixed number of them) with their mean and 99th
// percentile, and the keeper of the 3D view's render scale, which lowers the scale when frames
// cost more than the goal allows and raises it again when there is room. Both are plain values fed
// with seconds, so tests drive them with their own numbers.
#include <cstddef>
#include <vector>

namespace eng {

class FrameTimes {
 public:
  static constexpr size_t kDefaultCapacity = 240;  // 4 s at 60 fps
  explicit FrameTimes(size_t capacity = kDefaultCapacity);

  // A frame took `seconds` (negative or not a number: ignored).
  void Add(double seconds);
  void Clear();
  size_t count() const { return count_; }
  size_t capacity() const { return samples_.size(); }
  // 0 while empty.
  double last() const { return count_ ? samples_[(next_ + samples_.size() - 1) % samples_.size()] : 0.0; }
  double mean() const;
  // The time that 99 % of the kept frames do not exceed (nearest rank).
  double percentile99() const { return Percentile(0.99); }
  double Percentile(double share) const;

 private:
  std::vector<double> samples_;
  size_t next_ = 0, count_ = 0;
};

class RenderScaleKeeper {
 public:
  struct Settings {
    double goalSeconds = 1.0 / 60;  // a frame's cost to stay within
    float lowest = 0.5f;            // the scale is kept within lowest..highest
    float highest = 1.f;
    float step = 0.05f;             // scales are multiples of it
    int window = 30;                // frames looked at per decision
  };
  static constexpr double kStallSeconds = 0.25;  // a load or a screenshot, not the drawing's cost
  // Windows in a row with room to spare before a step up is tried where the pixel count says it
  // would not fit (the cost follows the pixels less than their count when much of it is per
  // triangle); a try that has to be taken back doubles the wait, up to kLongestProbeWait.
  static constexpr int kProbeWait = 8;
  static constexpr int kLongestProbeWait = 128;

  RenderScaleKeeper() : RenderScaleKeeper(Settings{}, 1.f) {}
  RenderScaleKeeper(Settings settings, float start);

  // A frame drawn at scale() cost `seconds`. Returns the scale for the next frames: it changes
  // only once a whole window of frames at the current scale has been seen, and frames longer than
  // kStallSeconds are left out. Over 95 % of the goal it goes down as far as the pixel count says
  // it must to come to 85 %; under that it goes up a step when the pixel count says the step fits,
  // or, failing that, after kProbeWait windows of room (a try).
  float Add(double seconds);
  float scale() const { return scale_; }
  const Settings& settings() const { return settings_; }
  // A new start (and new settings); the frames seen so far are forgotten.
  void Reset(Settings settings, float start);

 private:
  float Snap(float s) const;
  Settings settings_;
  float scale_ = 1.f;
  std::vector<double> seen_;
  int roomy_ = 0;  // windows in a row under the aim, at this scale
  int probeWait_ = kProbeWait;
  bool probing_ = false;  // the last step up was a try
};

}  // namespace eng
