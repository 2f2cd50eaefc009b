#pragma once
// What people carry and wear, and the marker over a target: plain coloured blocks, shared by
// every person of a template.
#include <memory>

#include "render/Mesh.h"

namespace models {

struct AccessoryMeshes {
  std::shared_ptr<eng::Mesh> gun, hat, suitcase, headphone, bag, suicideBomb;
};

AccessoryMeshes Accessories();
// The red block floating over a target; `size` is its edge.
std::shared_ptr<eng::Mesh> TargetArrow(float size);

}  // namespace models
