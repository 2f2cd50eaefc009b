#pragma once
// The city's buildings: boxes whose walls repeat one shared window texture, with a parapet round
// the roof.
#include <memory>

#include "core/Math.h"
#include "render/Mesh.h"
#include "render/RenderTypes.h"

namespace models {

struct BuildingStyle {
  float floorHeight = 3.f;
  float windowSpacing = 2.5f;
};

// A box building standing on the origin; its walls map the shared window texture, one window per
// `windowSpacing` by `floorHeight`. Draw it with BuildingMaterial.
std::shared_ptr<eng::Mesh> Building(const eng::Vec3& size, const BuildingStyle& style = {});
// A material with the shared window texture, tinted by the wall colour.
std::shared_ptr<eng::Material> BuildingMaterial(const eng::Vec4& wall = eng::Rgb255(190, 180, 165));
// The shared window pattern: walls white, windows dark glass, some lit (4 by 4 cells).
std::shared_ptr<eng::Texture> WindowTexture();

}  // namespace models
