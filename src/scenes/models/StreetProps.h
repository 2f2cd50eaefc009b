#pragma once
// Street furniture standing on the origin, painted by vertex colours (draw it with a white
// material).
#include <cstdint>
#include <memory>

#include "render/Mesh.h"

namespace models {

std::shared_ptr<eng::Mesh> LampPost(float height = 5.f);
// The crown's blobs vary with `seed`.
std::shared_ptr<eng::Mesh> Tree(float height = 5.f, uint32_t seed = 1);
std::shared_ptr<eng::Mesh> Bench(float length = 1.8f);
std::shared_ptr<eng::Mesh> Crate(float size = 1.f);

}  // namespace models
