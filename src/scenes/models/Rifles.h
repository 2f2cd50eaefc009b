#pragma once
// The player's rifles, the arms that hold them, and what they fire: bullets and cartridge cases.
#include <memory>
#include <vector>

#include "render/MeshFactory.h"
#include "render/RenderTypes.h"

namespace models {

struct RifleStyle {
  float length = 1.1f;  // muzzle to butt
  float barrelFraction = 0.45f;
  float barrelRadius = 0.011f;
  float scopeLength = 0.32f;
  float scopeRadius = 0.022f;
  float stockDrop = 0.04f;
  eng::Vec4 body = eng::Rgb255(40, 42, 40);
  eng::Vec4 metal = eng::Rgb255(24, 24, 26);
  eng::Vec4 stock = eng::Rgb255(92, 64, 40);
};

// Receiver at the origin, barrel ahead (+Z), stock behind, scope on top, magazine below. The named
// points are in the rifle's space.
struct RifleMeshes {
  eng::MeshPart receiver, barrel, scope, stock, magazine;
  eng::Vec3 muzzlePoint{0.f};
  eng::Vec3 shellEjectPoint{0.f};
  eng::Vec3 scopeEyePoint{0.f};
  std::vector<eng::MeshPart> parts() const { return {receiver, barrel, scope, stock, magazine}; }
};

RifleMeshes Rifle(const RifleStyle& style = {});
// The arms holding the rifle in the player's view, as one mesh in the rifle's space (vertex
// colours: draw it with a white material).
std::shared_ptr<eng::Mesh> RifleArms();
// Along +Z, tip ahead, base at the origin.
std::shared_ptr<eng::Mesh> Bullet(float length = 0.06f, float radius = 0.005f);
std::shared_ptr<eng::Mesh> CartridgeCase(float length = 0.05f, float radius = 0.006f);

}  // namespace models
