/*
 * Makes box-shaped buildings whose windows are painted rather than modelled: one generated texture
 * of 4 by 4 windows repeats over the walls. Mesh and material are made separately but depend on
 * each other, since the mesh's texture coordinates count in that 4 by 4 tile and its roof relies
 * on where the tile is plain wall. The wall colour comes from the material; the mesh adds only
 * shades of grey.
 */
#include "scenes/models/Buildings.h"

#include <algorithm>

#include "scenes/models/Procedural.h"

namespace models {

using detail::Hash;
using eng::MeshBuilder;
using eng::Rgb255;
using eng::Vec2;
using eng::Vec3;
using eng::Vec4;

std::shared_ptr<eng::Texture> WindowTexture() {
  static std::shared_ptr<eng::Texture> tex = [] {
    const int cell = 64, n = 4, size = cell * n;
    std::vector<uint8_t> px(size_t(size) * size * 4);
    for (int cy = 0; cy < n; ++cy)
      for (int cx = 0; cx < n; ++cx) {
        float h = Hash(uint32_t(cy * 17 + cx * 131 + 7));
        bool lit = h < 0.22f;
        Vec4 glass = lit ? Rgb255(240, 222, 160) : Rgb255(70, 86, 108);
        float shade = 0.85f + 0.3f * Hash(uint32_t(cy * 5 + cx * 3 + 99));
        for (int y = 0; y < cell; ++y)
          for (int x = 0; x < cell; ++x) {
            Vec4 c(1.f);
            // In its 64-pixel cell a window covers x 14 to 49 and y 10 to 49, with a 2-pixel frame
            // and a bar at y 28 to 30. Columns below 12 stay plain wall, which the bare patch in
            // Building relies on.
            bool inWindow = x >= 14 && x < 50 && y >= 10 && y < 50;
            bool frame = inWindow && (x < 16 || x >= 48 || y < 12 || y >= 48 || (y >= 28 && y < 31));
            bool sill = x >= 12 && x < 52 && y >= 50 && y < 54;
            if (frame)
              c = Rgb255(215, 215, 212);
            else if (inWindow)
              c = glass * Vec4(Vec3(lit ? 1.f : shade), 1.f) + Vec4(Vec3(0.05f * (y - 10) / 40.f), 0.f);
            else if (sill)
              c = Rgb255(200, 198, 194);
            else
              c = Vec4(Vec3(0.94f + 0.06f * Hash(uint32_t(x * 7 + y * 911 + cx * 3 + cy))), 1.f);
            c.w = 1.f;
            detail::PutPixel(px, size, cx * cell + x, cy * cell + y, c);
          }
      }
    auto t = eng::Texture::Create(size, size, std::move(px), "windows");
    // A wall wider than four windows has coordinates above 1, so the tile must repeat.
    t->repeat = true;
    return t;
  }();
  return tex;
}

std::shared_ptr<eng::Material> BuildingMaterial(const Vec4& wall) {
  auto m = eng::Material::Create(wall, WindowTexture());
  m->name = "building";
  return m;
}

std::shared_ptr<eng::Mesh> Building(const Vec3& sizeIn, const BuildingStyle& style) {
  // With the parapet 0.25 thick, the least width of 0.5 gives ix = 0.25 - 0.25 = 0: the roof can
  // shrink to nothing but never turns inside out.
  Vec3 size = glm::max(sizeIn, Vec3(0.5f));
  float hx = size.x * 0.5f, hz = size.z * 0.5f, h = size.y;
  // One texture holds 4 by 4 windows.
  float su = 1.f / (std::max(style.windowSpacing, 0.5f) * 4.f);
  // A floor height of 3 gives sv = 1/12, so a building 11.5 high, 12 with its parapet, reaches v =
  // 1, which is four rows. Nothing is rounded, so other sizes can end in a cut window.
  float sv = 1.f / (std::max(style.floorHeight, 0.5f) * 4.f);
  MeshBuilder b;
  b.color = Vec4(1.f);
  // Walls run up past the roof to make a parapet, each with u along it and v up it.
  const float p = 0.25f, ph = 0.5f;
  float top = h + ph;
  // In each quad the first edge crossed with the second points to the side meant to be seen; keep
  // that corner order. The base at y = 0 has no face.
  b.AddQuad({hx, 0, -hz}, {hx, top, -hz}, {hx, top, hz}, {hx, 0, hz}, {0, 0}, {0, top * sv}, {size.z * su, top * sv},
            {size.z * su, 0});
  b.AddQuad({-hx, 0, hz}, {-hx, top, hz}, {-hx, top, -hz}, {-hx, 0, -hz}, {0, 0}, {0, top * sv},
            {size.z * su, top * sv}, {size.z * su, 0});
  b.AddQuad({hx, 0, hz}, {hx, top, hz}, {-hx, top, hz}, {-hx, 0, hz}, {0, 0}, {0, top * sv}, {size.x * su, top * sv},
            {size.x * su, 0});
  b.AddQuad({-hx, 0, -hz}, {-hx, top, -hz}, {hx, top, -hz}, {hx, 0, -hz}, {0, 0}, {0, top * sv},
            {size.x * su, top * sv}, {size.x * su, 0});
  // The roof and the parapet's inner faces and rim sample a bare patch of wall, darker.
  Vec2 bare(0.02f, 0.02f);
  float ix = hx - p, iz = hz - p;
  b.color = Vec4(0.72f, 0.72f, 0.72f, 1.f);
  // All four corners take one point, 0.02 * 256 = 5.12, so pixel column 5, clear of window and
  // sill.
  b.AddQuad({-ix, h, -iz}, {-ix, h, iz}, {ix, h, iz}, {ix, h, -iz}, bare, bare, bare, bare);
  b.color = Vec4(0.8f, 0.8f, 0.8f, 1.f);
  // Inner faces look toward the middle of the roof.
  b.AddQuad({ix, h, iz}, {ix, top, iz}, {ix, top, -iz}, {ix, h, -iz}, bare, bare, bare, bare);
  b.AddQuad({-ix, h, -iz}, {-ix, top, -iz}, {-ix, top, iz}, {-ix, h, iz}, bare, bare, bare, bare);
  b.AddQuad({-ix, h, iz}, {-ix, top, iz}, {ix, top, iz}, {ix, h, iz}, bare, bare, bare, bare);
  b.AddQuad({ix, h, -iz}, {ix, top, -iz}, {-ix, top, -iz}, {-ix, h, -iz}, bare, bare, bare, bare);
  b.color = Vec4(0.9f, 0.9f, 0.9f, 1.f);
  // The rim: four strips between the outer and inner edges.
  b.AddQuad({-hx, top, -hz}, {-ix, top, -iz}, {ix, top, -iz}, {hx, top, -hz}, bare, bare, bare, bare);
  b.AddQuad({hx, top, hz}, {ix, top, iz}, {-ix, top, iz}, {-hx, top, hz}, bare, bare, bare, bare);
  b.AddQuad({-hx, top, hz}, {-ix, top, iz}, {-ix, top, -iz}, {-hx, top, -hz}, bare, bare, bare, bare);
  b.AddQuad({hx, top, -hz}, {ix, top, -iz}, {ix, top, iz}, {hx, top, hz}, bare, bare, bare, bare);
  return b.Build("building");
}

}  // namespace models
