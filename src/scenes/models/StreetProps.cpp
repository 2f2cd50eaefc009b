/*
 * Builds street furniture as single meshes that rise from y = 0 and carry their colours in the
 * vertices. Each function raises its size to a minimum, then adds shapes to a fresh MeshBuilder,
 * where a colour holds until the next one is set. Tree takes its variation from hashes of the
 * seed, so equal arguments give an equal tree.
 */
#include "scenes/models/StreetProps.h"

#include <algorithm>
#include <cmath>

#include "render/RenderTypes.h"
#include "scenes/models/Procedural.h"

namespace models {

using detail::Hash;
using eng::MeshBuilder;
using eng::Rgb255;
using eng::Vec3;
using eng::Vec4;

std::shared_ptr<eng::Mesh> LampPost(float h) {
  h = std::max(h, 1.f);
  MeshBuilder b;
  b.color = Rgb255(55, 58, 62);
  b.AddFrustum({0, 0, 0}, {0, 0.5f, 0}, 0.16f, 0.09f, 10);
  b.AddCylinder({0, 0.5f, 0}, {0, h, 0}, 0.07f, 10);
  b.AddBox({0, h - 0.05f, 0.45f}, {0.08f, 0.08f, 0.9f});
  b.AddBox({0, h - 0.1f, 0.85f}, {0.3f, 0.12f, 0.45f});
  b.color = Rgb255(255, 244, 200);
  // The lit panel straddles the lamp head's underside at h - 0.16 and hangs 2.5 cm below it, so it
  // can be seen from the street.
  b.AddBox({0, h - 0.17f, 0.85f}, {0.24f, 0.03f, 0.38f});
  return b.Build("lamp post");
}

std::shared_ptr<eng::Mesh> Tree(float h, uint32_t seed) {
  h = std::max(h, 1.f);
  MeshBuilder b;
  b.color = Rgb255(92, 66, 44);
  b.AddFrustum({0, 0, 0}, {0, h * 0.5f, 0}, h * 0.05f, h * 0.03f, 8);
  // Hash stays below 1, so the cast adds 0 or 1 and the crown has two or three blobs.
  int blobs = 2 + int(Hash(seed) * 2.f);
  for (int i = 0; i < blobs; ++i) {
    // Angle, height, radius and shade use different multipliers to draw separate hashes: with seed
    // 1, blob 0 hashes 31, 7, 13 and 17.
    float a = Hash(seed * 31 + i) * 2.f * eng::kPi;
    // The first blob sits on the trunk's axis; the others move out by 0.12 h in their hashed
    // direction.
    float d = i == 0 ? 0.f : h * 0.12f;
    float y = h * (0.6f + 0.12f * Hash(seed * 7 + i));
    float rad = h * (0.2f + 0.07f * Hash(seed * 13 + i));
    // One factor from 0.8 to 1.05 scales the three channels together, varying the brightness but
    // not the hue.
    float g = 0.8f + 0.25f * Hash(seed * 17 + i);
    b.color = Vec4(0.24f * g, 0.45f * g, 0.2f * g, 1.f);
    b.AddSphere({std::cos(a) * d, y, std::sin(a) * d}, Vec3(rad, rad * 0.85f, rad), 8, 5);
  }
  return b.Build("tree");
}

std::shared_ptr<eng::Mesh> Bench(float len) {
  len = std::max(len, 0.5f);
  MeshBuilder b;
  b.color = Rgb255(130, 92, 56);
  // Slats 0.12 deep at a spacing of 0.15 leave gaps of 3 cm.
  for (int i = 0; i < 3; ++i) b.AddBox({0, 0.45f, -0.15f + i * 0.15f}, {len, 0.04f, 0.12f});
  for (int i = 0; i < 2; ++i) b.AddBox({0, 0.65f + i * 0.16f, -0.25f}, {len, 0.1f, 0.03f});
  b.color = Rgb255(50, 52, 56);
  for (float x : {-len * 0.42f, len * 0.42f}) {
    // The supports end at 0.44, inside the seat slats that begin at 0.43, so no gap shows.
    b.AddBox({x, 0.22f, 0}, {0.05f, 0.44f, 0.4f});
    b.AddBox({x, 0.62f, -0.26f}, {0.05f, 0.4f, 0.04f});
  }
  return b.Build("bench");
}

std::shared_ptr<eng::Mesh> Crate(float size) {
  size = std::max(size, 0.1f);
  MeshBuilder b;
  b.color = Rgb255(170, 130, 80);
  b.AddBox({0, size * 0.5f, 0}, Vec3(size));
  // Darker boards along the edges, a little proud of the faces.
  b.color = Rgb255(120, 88, 52);
  // t is the boards' height and c the distance from the centre to a face. Boards 0.012 thick
  // centred on the face stand out 6 mm; for size 1 they sit at y = 0.05 and 0.95, flush with
  // bottom and top.
  float t = size * 0.1f, c = size * 0.5f;
  for (float y : {t * 0.5f, size - t * 0.5f}) {
    b.AddBox({0, y, c}, {size + 0.01f, t, 0.012f});
    b.AddBox({0, y, -c}, {size + 0.01f, t, 0.012f});
    b.AddBox({c, y, 0}, {0.012f, t, size + 0.01f});
    b.AddBox({-c, y, 0}, {0.012f, t, size + 0.01f});
  }
  return b.Build("crate");
}

}  // namespace models
