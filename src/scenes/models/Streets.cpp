/*
 * Generates a road mesh and a ground texture in code. Road stacks flat coloured rectangles at
 * slightly different heights and closes both sides with box kerbs. GroundTexture computes its
 * pixels from position hashes on the first call and hands the same texture to later callers.
 */
#include "scenes/models/Streets.h"

#include <algorithm>

#include "scenes/models/Procedural.h"

namespace models {

using detail::Hash;
using eng::MeshBuilder;
using eng::Rgb255;
using eng::Vec4;

namespace {

// An upward-facing rectangle between x0..x1 and z0..z1 at height y.
void FlatRect(MeshBuilder& b, float x0, float z0, float x1, float z1, float y) {
  // Needs x0 < x1 and z0 < z1: the corners then run counter-clockwise seen from above, and
  // swapping a pair would turn the face downward. The texture coordinates are zero because the
  // colour comes from the vertices.
  b.AddQuad({x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}, {0, 0}, {0, 0}, {0, 0}, {0, 0});
}

}  // namespace

std::shared_ptr<eng::Mesh> Road(float length, float width, bool centreLine) {
  MeshBuilder b;
  length = std::max(length, 0.1f);
  width = std::max(width, 1.f);
  float hw = width * 0.5f;
  b.color = Rgb255(58, 58, 62);
  FlatRect(b, -hw, 0.f, hw, length, 0.02f);
  b.color = Rgb255(230, 230, 222);
  const float line = 0.15f, inset = 0.3f;
  // Markings lie 5 mm above the asphalt, since surfaces at equal height would flicker against each
  // other.
  FlatRect(b, -hw + inset, 0.f, -hw + inset + line, length, 0.025f);
  FlatRect(b, hw - inset - line, 0.f, hw - inset, length, 0.025f);
  if (centreLine)
    for (float z = 1.f; z < length; z += 6.f) FlatRect(b, -line * 0.5f, z, line * 0.5f, std::min(z + 3.f, length), 0.025f);
  // Kerbs along both sides.
  b.color = Rgb255(150, 148, 142);
  // The kerbs lie outside `width`, 0.3 on each side, so a road of width 8 takes up 8.6.
  b.AddBox({-hw - 0.15f, 0.08f, length * 0.5f}, {0.3f, 0.16f, length});
  b.AddBox({hw + 0.15f, 0.08f, length * 0.5f}, {0.3f, 0.16f, length});
  return b.Build("road");
}

std::shared_ptr<eng::Texture> GroundTexture() {
  // A function-local static is initialised once, even when several threads make the first call
  // together.
  static std::shared_ptr<eng::Texture> tex = [] {
    const int size = 128;
    std::vector<uint8_t> px(size_t(size) * size * 4);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        // Two octaves of blocky noise, tiling because it wraps on the cell grid.
        float a = Hash(uint32_t((x / 8) % 16 + (y / 8) % 16 * 16 + 1));
        // Each pixel has its own hash input here, giving fine grain over the 8-pixel blocks of a.
        // Together they keep v between 0.8 and 1.
        float b = Hash(uint32_t(x + y * size + 77));
        float v = 0.8f + 0.12f * a + 0.08f * b;
        detail::PutPixel(px, size, x, y, Vec4(0.47f * v, 0.52f * v, 0.42f * v, 1.f));
      }
    return eng::Texture::Create(size, size, std::move(px), "ground");
  }();
  return tex;
}

}  // namespace models
