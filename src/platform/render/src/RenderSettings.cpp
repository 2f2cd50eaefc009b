#include "render/RenderSettings.h"

#include "core/Engine.h"
#include "core/SceneObject.h"
#include "render/MeshRenderer.h"

namespace eng {

RenderSettings& RenderSettings::Current() { return Engine::Get().ModuleState<RenderSettings>(); }

void RenderSettings::Reset() { Current() = RenderSettings{}; }

Vec3 RenderSettings::EffectiveSunDirection() {
  if (Light* l = Light::sun()) return Normalized(l->transform().forward());
  Vec3 d = Normalized(Current().sunDirection);
  return d == Vec3(0.f) ? vec3::down : d;
}

Vec3 RenderSettings::EffectiveSunColor() {
  if (Light* l = Light::sun()) return Vec3(l->color) * l->intensity;
  const RenderSettings& s = Current();
  return Vec3(s.sunColor) * s.sunIntensity;
}

}  // namespace eng
