#pragma once
// The city's ground: asphalt roads with their markings and kerbs, and the mottled texture of the
// open ground between the blocks.
#include <memory>

#include "render/Mesh.h"
#include "render/RenderTypes.h"

namespace models {

// A road along +Z from z = 0 to `length`, centred on x = 0: asphalt, white edge lines and a dashed
// centre line (vertex colours), lifted 2 cm off the ground.
std::shared_ptr<eng::Mesh> Road(float length, float width = 8.f, bool centreLine = true);
// A gently mottled ground texture (grey-green); it tiles.
std::shared_ptr<eng::Texture> GroundTexture();

}  // namespace models
