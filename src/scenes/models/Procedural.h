#pragma once
// Deterministic noise and pixel writes shared by the model recipes, so that every run draws the
// same windows, trees and ground.
#include <cstdint>
#include <vector>

#include "core/Math.h"

namespace models::detail {

// Hash noise in [0, 1).
inline float Hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return float(x & 0xFFFFFF) / float(0x1000000);
}

// Writes one RGBA8 pixel of a `w` pixels wide image.
inline void PutPixel(std::vector<uint8_t>& px, int w, int x, int y, const eng::Vec4& c) {
  uint8_t* p = &px[(size_t(y) * w + x) * 4];
  p[0] = uint8_t(eng::Clamp01(c.x) * 255.f);
  p[1] = uint8_t(eng::Clamp01(c.y) * 255.f);
  p[2] = uint8_t(eng::Clamp01(c.z) * 255.f);
  p[3] = uint8_t(eng::Clamp01(c.w) * 255.f);
}

}  // namespace models::detail
