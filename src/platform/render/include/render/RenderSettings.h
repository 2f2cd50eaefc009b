#pragma once
// Scene-wide look: fog, ambient light, the sun and the sky gradient. Reset() restores the
// defaults (scene builders set their own; test fixtures reset).
#include "core/Math.h"

namespace eng {

enum class FogMode { Linear, Exponential, ExponentialSquared };

class RenderSettings {
 public:
  static inline bool fog = false;
  static inline FogMode fogMode = FogMode::ExponentialSquared;
  static inline Vec4 fogColor{0.62f, 0.68f, 0.75f, 1.f};
  static inline float fogDensity = 0.01f;       // exponential modes
  static inline float fogStartDistance = 0.f;   // linear mode
  static inline float fogEndDistance = 300.f;   // linear mode

  static inline Vec4 ambientLight{0.42f, 0.44f, 0.48f, 1.f};
  // The direction the sunlight travels (pointing from the sun), unless a Light is enabled.
  static inline Vec3 sunDirection{-0.35f, -0.8f, 0.45f};
  static inline Vec4 sunColor{1.f, 0.96f, 0.88f, 1.f};
  static inline float sunIntensity = 0.75f;

  // Sky gradient drawn by cameras that clear to the skybox.
  static inline Vec4 skyColor{0.32f, 0.52f, 0.80f, 1.f};
  static inline Vec4 horizonColor{0.74f, 0.80f, 0.86f, 1.f};
  static inline Vec4 groundColor{0.36f, 0.35f, 0.33f, 1.f};

  static void Reset();
  // Effective sun (a Light if enabled), as direction of travel and colour times intensity.
  static Vec3 EffectiveSunDirection();
  static Vec3 EffectiveSunColor();
};

}  // namespace eng
