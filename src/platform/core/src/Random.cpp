/*
 * Draws uniform integers and floats from a generator; the static forms use the one held by the
 * Engine.
 */
#include "core/Random.h"

#include "core/Engine.h"

namespace eng {

// max is exclusive, and an empty or reversed range returns min without a draw.
int Random::Range(int min, int max) {
  if (max <= min) return min;
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  // Rejection keeps every value equally likely.
  uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
  uint64_t x;
  do {
    x = gen_();
  } while (x >= limit);
  return static_cast<int>(min + static_cast<int64_t>(x % span));
}

// The upper 24 bits fit a float exactly, and the divisor makes both 0 and 1 reachable.
float Random::value() { return static_cast<float>(gen_() >> 8) / static_cast<float>((1u << 24) - 1); }

float Random::Range(float min, float max) { return min + (max - min) * value(); }

int Random::RangeInt(int min, int max) { return Engine::Get().random().Range(min, max); }
float Random::RangeFloat(float min, float max) { return Engine::Get().random().Range(min, max); }
float Random::Value() { return Engine::Get().random().value(); }

}  // namespace eng
