#pragma once
// The one seeded random generator. Integer ranges exclude the maximum; float ranges include it.
#include <cstdint>
#include <random>

namespace eng {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { InitState(seed); }
  void InitState(uint64_t seed) { gen_.seed(static_cast<std::mt19937::result_type>(seed ^ (seed >> 32))); }
  // [min, max); returns min when max <= min.
  int Range(int min, int max);
  // [min, max]
  float Range(float min, float max);
  // [0, 1]
  float value();
  std::mt19937& generator() { return gen_; }

  // Facades over the current engine's generator.
  static int RangeInt(int min, int max);
  static float RangeFloat(float min, float max);
  static float Value();

 private:
  std::mt19937 gen_;
};

}  // namespace eng
