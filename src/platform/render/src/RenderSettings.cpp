/*
 * Holds the default fog, ambient, sky and sun values and decides which sun applies: a registered
 * Light wins over the stored sun fields, even after Reset.
 */
#include "render/RenderSettings.h"

#include "core/SceneObject.h"
#include "render/MeshRenderer.h"

namespace eng {

void RenderSettings::Reset() {
  fog = false;
  fogMode = FogMode::ExponentialSquared;
  fogColor = {0.62f, 0.68f, 0.75f, 1.f};
  fogDensity = 0.01f;
  fogStartDistance = 0.f;
  fogEndDistance = 300.f;
  ambientLight = {0.42f, 0.44f, 0.48f, 1.f};
  sunDirection = {-0.35f, -0.8f, 0.45f};
  sunColor = {1.f, 0.96f, 0.88f, 1.f};
  sunIntensity = 0.75f;
  skyColor = {0.32f, 0.52f, 0.80f, 1.f};
  horizonColor = {0.74f, 0.80f, 0.86f, 1.f};
  groundColor = {0.36f, 0.35f, 0.33f, 1.f};
}

Vec3 RenderSettings::EffectiveSunDirection() {
  if (Light* l = Light::sun()) return Normalized(l->transform().forward());
  Vec3 d = Normalized(sunDirection);
  // A zero sunDirection has no direction to normalise, so the light falls straight down.
  return d == Vec3(0.f) ? vec3::down : d;
}

// Intensity is already multiplied in, so callers should not apply it again. The defaults give
// (0.75, 0.72, 0.66).
Vec3 RenderSettings::EffectiveSunColor() {
  if (Light* l = Light::sun()) return Vec3(l->color) * l->intensity;
  return Vec3(sunColor) * sunIntensity;
}

}  // namespace eng
