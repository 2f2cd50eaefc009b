/*
 * Builds the carried and worn items and the target marker as single-colour boxes, with the sizes
 * and colours fixed here except for the marker's edge.
 */
#include "scenes/models/Accessories.h"

#include "render/MeshFactory.h"

namespace models {

using eng::MeshFactory;
using eng::Rgb255;

// Asks the factory for every mesh on each call, so keep the result to share it.
AccessoryMeshes Accessories() {
  AccessoryMeshes m;
  m.gun = MeshFactory::Box({0.05f, 0.08f, 0.7f}, Rgb255(30, 30, 32));
  m.hat = MeshFactory::Box({0.26f, 0.08f, 0.26f}, Rgb255(40, 35, 30));
  m.suitcase = MeshFactory::Box({0.1f, 0.3f, 0.42f}, Rgb255(70, 45, 25));
  m.headphone = MeshFactory::Box({0.25f, 0.07f, 0.07f}, Rgb255(20, 20, 20));
  m.bag = MeshFactory::Box({0.3f, 0.36f, 0.14f}, Rgb255(60, 80, 50));
  m.suicideBomb = MeshFactory::Box({0.44f, 0.2f, 0.1f}, Rgb255(170, 20, 20));
  return m;
}

std::shared_ptr<eng::Mesh> TargetArrow(float size) {
  return MeshFactory::Box(eng::Vec3(size), Rgb255(230, 30, 30));
}

}  // namespace models
