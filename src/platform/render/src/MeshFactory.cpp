#include "render/MeshFactory.h"

#include <algorithm>
#include <cmath>

#include "core/Engine.h"
#include "core/SceneObject.h"
#include "render/MeshRenderer.h"

namespace eng {

namespace {

// Deterministic hash noise in [0, 1).
float Hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return float(x & 0xFFFFFF) / float(0x1000000);
}

// An upward-facing rectangle between x0..x1 and z0..z1 at height y.
void FlatRect(MeshBuilder& b, float x0, float z0, float x1, float z1, float y, float uvTile = 0.f) {
  auto uv = [&](float x, float z) { return uvTile > 0 ? Vec2(x / uvTile, z / uvTile) : Vec2(0.f); };
  b.AddQuad({x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}, uv(x0, z0), uv(x0, z1), uv(x1, z1), uv(x1, z0));
}

void Put(std::vector<uint8_t>& px, int w, int x, int y, const Vec4& c) {
  uint8_t* p = &px[(size_t(y) * w + x) * 4];
  p[0] = uint8_t(Clamp01(c.x) * 255.f);
  p[1] = uint8_t(Clamp01(c.y) * 255.f);
  p[2] = uint8_t(Clamp01(c.z) * 255.f);
  p[3] = uint8_t(Clamp01(c.w) * 255.f);
}

}  // namespace

// ---------------------------------------------------------------- textures

std::shared_ptr<Texture> MeshFactory::WindowTexture() {
  static std::shared_ptr<Texture> tex = [] {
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
            Put(px, size, cx * cell + x, cy * cell + y, c);
          }
      }
    auto t = Texture::Create(size, size, std::move(px), "windows");
    t->repeat = true;
    return t;
  }();
  return tex;
}

std::shared_ptr<Texture> MeshFactory::GroundTexture() {
  static std::shared_ptr<Texture> tex = [] {
    const int size = 128;
    std::vector<uint8_t> px(size_t(size) * size * 4);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        // Two octaves of blocky noise, tiling because it wraps on the cell grid.
        float a = Hash(uint32_t((x / 8) % 16 + (y / 8) % 16 * 16 + 1));
        float b = Hash(uint32_t(x + y * size + 77));
        float v = 0.8f + 0.12f * a + 0.08f * b;
        Put(px, size, x, y, Vec4(0.47f * v, 0.52f * v, 0.42f * v, 1.f));
      }
    return Texture::Create(size, size, std::move(px), "ground");
  }();
  return tex;
}

std::shared_ptr<Material> MeshFactory::BuildingMaterial(const Vec4& wall) {
  auto m = Material::Create(wall, WindowTexture());
  m->name = "building";
  return m;
}

// ---------------------------------------------------------------- ground, roads, buildings

std::shared_ptr<Mesh> MeshFactory::Ground(float sizeX, float sizeZ, float tile, const Vec4& color) {
  MeshBuilder b;
  b.color = color;
  float sx = std::max(sizeX, 0.01f), sz = std::max(sizeZ, 0.01f);
  // A grid rather than one quad: lighting and fog are taken per vertex.
  const float cell = 25.f;
  int nx = std::max(1, int(std::ceil(sx / cell))), nz = std::max(1, int(std::ceil(sz / cell)));
  for (int i = 0; i < nx; ++i)
    for (int k = 0; k < nz; ++k) {
      float x0 = -sx * 0.5f + sx * i / nx, x1 = -sx * 0.5f + sx * (i + 1) / nx;
      float z0 = -sz * 0.5f + sz * k / nz, z1 = -sz * 0.5f + sz * (k + 1) / nz;
      FlatRect(b, x0, z0, x1, z1, 0.f, tile > 0 ? tile : 0.f);
    }
  return b.Build("ground");
}

std::shared_ptr<Mesh> MeshFactory::Road(float length, float width, bool centreLine) {
  MeshBuilder b;
  length = std::max(length, 0.1f);
  width = std::max(width, 1.f);
  float hw = width * 0.5f;
  b.color = Rgb255(58, 58, 62);
  FlatRect(b, -hw, 0.f, hw, length, 0.02f);
  b.color = Rgb255(230, 230, 222);
  const float line = 0.15f, inset = 0.3f;
  FlatRect(b, -hw + inset, 0.f, -hw + inset + line, length, 0.025f);
  FlatRect(b, hw - inset - line, 0.f, hw - inset, length, 0.025f);
  if (centreLine)
    for (float z = 1.f; z < length; z += 6.f) FlatRect(b, -line * 0.5f, z, line * 0.5f, std::min(z + 3.f, length), 0.025f);
  // Kerbs along both sides.
  b.color = Rgb255(150, 148, 142);
  b.AddBox({-hw - 0.15f, 0.08f, length * 0.5f}, {0.3f, 0.16f, length});
  b.AddBox({hw + 0.15f, 0.08f, length * 0.5f}, {0.3f, 0.16f, length});
  return b.Build("road");
}

std::shared_ptr<Mesh> MeshFactory::Building(const Vec3& sizeIn, const BuildingStyle& style) {
  Vec3 size = glm::max(sizeIn, Vec3(0.5f));
  float hx = size.x * 0.5f, hz = size.z * 0.5f, h = size.y;
  // One texture holds 4 by 4 windows.
  float su = 1.f / (std::max(style.windowSpacing, 0.5f) * 4.f);
  float sv = 1.f / (std::max(style.floorHeight, 0.5f) * 4.f);
  MeshBuilder b;
  b.color = Vec4(1.f);
  // Walls run up past the roof to make a parapet, each with u along it and v up it.
  const float p = 0.25f, ph = 0.5f;
  float top = h + ph;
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

// ---------------------------------------------------------------- people

PersonMeshes MeshFactory::Person(const PersonStyle& style) {
  float s = std::max(style.height, 0.5f) / 1.8f;
  PersonMeshes p;
  MeshBuilder b;

  b.AddSphere({0, 0, 0}, Vec3(0.1f, 0.12f, 0.11f) * s, 9, 6);
  // A fringe of darker hair at the back and top of the head.
  b.color = Vec4(0.35f, 0.25f, 0.2f, 1.f);
  b.AddSphere({0, 0.03f * s, -0.015f * s}, Vec3(0.103f, 0.1f, 0.105f) * s, 7, 3);
  b.color = Vec4(1.f);
  p.head = {"head", b.Build("person head"), Vec3(0, 1.68f, 0) * s, style.skin};

  b.AddCylinder({0, 0, 0}, {0, 0.13f * s, 0}, 0.055f * s, 6, false);  // hidden ends
  p.neck = {"neck", b.Build("person neck"), Vec3(0, 1.44f, 0) * s, style.skin};

  b.AddBox(Vec3(0, 0.3f, 0) * s, Vec3(0.42f, 0.56f, 0.24f) * s);
  b.AddBox(Vec3(0, 0.02f, 0) * s, Vec3(0.38f, 0.1f, 0.22f) * s);  // belt line
  p.torso = {"body", b.Build("person torso"), Vec3(0, 0.86f, 0) * s, style.shirt};

  auto arm = [&](const char* name) {
    b.AddBox(Vec3(0, -0.29f, 0) * s, Vec3(0.11f, 0.58f, 0.12f) * s);
    b.color = Vec4(0.9f, 0.85f, 0.8f, 1.f);
    b.AddBox(Vec3(0, -0.62f, 0) * s, Vec3(0.09f, 0.1f, 0.09f) * s);  // the hand, paler
    b.color = Vec4(1.f);
    return b.Build(name);
  };
  p.leftArm = {"leftArm", arm("person left arm"), Vec3(-0.275f, 1.4f, 0) * s, style.shirt};
  p.rightArm = {"rightArm", arm("person right arm"), Vec3(0.275f, 1.4f, 0) * s, style.shirt};

  auto leg = [&](const char* name) {
    b.AddBox(Vec3(0, -0.41f, 0) * s, Vec3(0.16f, 0.82f, 0.18f) * s);
    b.color = Vec4(0.3f, 0.3f, 0.3f, 1.f);
    b.AddBox(Vec3(0, -0.82f, 0.04f) * s, Vec3(0.17f, 0.08f, 0.27f) * s);  // the shoe
    b.color = Vec4(1.f);
    return b.Build(name);
  };
  p.leftLeg = {"leftLeg", leg("person left leg"), Vec3(-0.1f, 0.86f, 0) * s, style.pants};
  p.rightLeg = {"rightLeg", leg("person right leg"), Vec3(0.1f, 0.86f, 0) * s, style.pants};
  return p;
}

// ---------------------------------------------------------------- vehicles

VehicleMeshes MeshFactory::Vehicle(const VehicleStyle& st) {
  VehicleMeshes v;
  float L = std::max(st.length, 1.f), W = std::max(st.width, 0.8f), r = std::max(st.wheelRadius, 0.1f);
  bool van = st.kind == VehicleKind::Van;
  float bodyBottom = r * 0.7f, bodyH = van ? 0.7f : 0.55f;
  MeshBuilder b;
  b.AddBox({0, bodyBottom + bodyH * 0.5f, 0}, {W, bodyH, L});
  // Bumpers and lights.
  b.color = Vec4(0.25f, 0.25f, 0.25f, 1.f);
  b.AddBox({0, bodyBottom + 0.08f, L * 0.5f + 0.04f}, {W * 0.96f, 0.16f, 0.08f});
  b.AddBox({0, bodyBottom + 0.08f, -L * 0.5f - 0.04f}, {W * 0.96f, 0.16f, 0.08f});
  b.color = Vec4(1.f, 1.f, 0.85f, 1.f);
  for (float x : {-W * 0.35f, W * 0.35f}) b.AddBox({x, bodyBottom + bodyH * 0.65f, L * 0.5f + 0.01f}, {0.3f, 0.12f, 0.04f});
  b.color = Vec4(0.8f, 0.1f, 0.1f, 1.f);
  for (float x : {-W * 0.38f, W * 0.38f}) b.AddBox({x, bodyBottom + bodyH * 0.65f, -L * 0.5f - 0.01f}, {0.25f, 0.1f, 0.04f});
  b.color = Vec4(1.f);
  v.body = {"body", b.Build("vehicle body"), Vec3(0.f), st.body};

  // The cabin's glass is painted dark in the vertex colours, so it reads whatever the paint.
  float top = bodyBottom + bodyH;
  float cl = van ? L * 0.85f : L * 0.5f, ch = van ? 0.9f : 0.5f, cz = van ? -L * 0.05f : -L * 0.06f;
  float cw = W * 0.92f;
  b.AddBox({0, top + ch * 0.5f, cz}, {cw, ch, cl});
  b.color = Vec4(0.16f, 0.2f, 0.25f, 1.f);
  float gh = ch * 0.62f, gy = top + ch * 0.55f;
  b.AddBox({0, gy, cz}, {cw + 0.02f, gh, cl * 0.86f});         // side windows
  b.AddBox({0, gy, cz + cl * 0.5f}, {cw * 0.88f, gh, 0.03f});   // windscreen
  b.AddBox({0, gy, cz - cl * 0.5f}, {cw * 0.88f, gh, 0.03f});   // rear window
  if (st.kind == VehicleKind::Police) {
    b.color = Vec4(0.9f, 0.1f, 0.1f, 1.f);
    b.AddBox({-0.25f, top + ch + 0.06f, cz}, {0.4f, 0.12f, 0.22f});
    b.color = Vec4(0.1f, 0.2f, 0.95f, 1.f);
    b.AddBox({0.25f, top + ch + 0.06f, cz}, {0.4f, 0.12f, 0.22f});
  }
  b.color = Vec4(1.f);
  Vec4 cabinColor = st.kind == VehicleKind::Police ? Rgb255(235, 235, 235) : st.body;
  v.cabin = {"cabin", b.Build("vehicle cabin"), Vec3(0.f), cabinColor};

  // A wheel turning about its X axis: a dark tyre, a pale shallow hub on both faces (the mesh is
  // shared by the left and right wheels).
  const float tw = 0.24f;
  b.color = Vec4(0.12f, 0.12f, 0.13f, 1.f);
  b.AddCylinder({-tw * 0.5f, 0, 0}, {tw * 0.5f, 0, 0}, r, 12);
  b.color = Vec4(0.7f, 0.7f, 0.72f, 1.f);
  b.AddFrustum({tw * 0.5f, 0, 0}, {tw * 0.5f + 0.02f, 0, 0}, r * 0.6f, 0.f, 8, false);
  b.AddFrustum({-tw * 0.5f, 0, 0}, {-tw * 0.5f - 0.02f, 0, 0}, r * 0.6f, 0.f, 8, false);
  b.color = Vec4(1.f);
  auto wheel = b.Build("vehicle wheel");
  float wx = W * 0.5f - tw * 0.5f, wz = L * 0.5f - r * 1.35f;
  const char* names[4] = {"wheelFL", "wheelFR", "wheelRL", "wheelRR"};
  Vec3 at[4] = {{-wx, r, wz}, {wx, r, wz}, {-wx, r, -wz}, {wx, r, -wz}};
  for (int i = 0; i < 4; ++i) v.wheels[i] = {names[i], wheel, at[i], Vec4(1.f)};
  return v;
}

// ---------------------------------------------------------------- rifles

RifleStyle RifleStyle::ForModel(int model) {
  model = std::clamp(model, 1, 30);
  uint32_t k = uint32_t(model) * 2654435761u;
  RifleStyle s;
  s.length = 0.95f + 0.3f * Hash(k + 1);
  s.barrelFraction = 0.38f + 0.14f * Hash(k + 2);
  s.barrelRadius = 0.009f + 0.005f * Hash(k + 3);
  s.scopeLength = 0.24f + 0.14f * Hash(k + 4);
  s.scopeRadius = 0.018f + 0.01f * Hash(k + 5);
  s.stockDrop = 0.02f + 0.05f * Hash(k + 6);
  static const Vec4 bodies[] = {Rgb255(38, 40, 38), Rgb255(78, 84, 56), Rgb255(150, 130, 95), Rgb255(92, 94, 98),
                                Rgb255(58, 70, 52), Rgb255(30, 34, 44)};
  static const Vec4 stocks[] = {Rgb255(92, 64, 40), Rgb255(30, 30, 30), Rgb255(140, 118, 84), Rgb255(70, 74, 50),
                                Rgb255(120, 80, 50)};
  s.body = bodies[(model - 1) % 6];
  s.stock = stocks[(model * 7) % 5];
  s.metal = Rgb255(20 + model % 3 * 6, 20 + model % 3 * 6, 24);
  return s;
}

RifleMeshes MeshFactory::Rifle(const RifleStyle& st) {
  RifleMeshes r;
  float L = std::max(st.length, 0.3f);
  float bl = L * Clamp(st.barrelFraction, 0.1f, 0.7f);
  float rl = L * 0.3f;
  float sl = std::max(L - bl - rl, 0.05f);
  MeshBuilder b;

  b.AddBox({0, 0, 0}, {0.05f, 0.07f, rl});
  b.AddBox({0, -0.005f, rl * 0.5f + 0.06f}, {0.055f, 0.05f, 0.12f});  // the fore-end
  b.color = Vec4(0.7f, 0.7f, 0.7f, 1.f);
  b.AddBox({0.027f, 0.015f, 0.f}, {0.006f, 0.02f, rl * 0.35f});  // the ejection port
  b.AddBox({0, -0.05f, -rl * 0.2f}, {0.012f, 0.03f, 0.05f});     // trigger guard
  b.color = Vec4(1.f);
  r.receiver = {"receiver", b.Build("rifle receiver"), Vec3(0.f), st.body};

  b.AddCylinder({0, 0, 0}, {0, 0, bl}, st.barrelRadius, 10);
  b.AddCylinder({0, 0, bl - 0.05f}, {0, 0, bl + 0.01f}, st.barrelRadius * 1.7f, 10);  // muzzle brake
  r.barrel = {"barrel", b.Build("rifle barrel"), Vec3(0, 0.012f, rl * 0.5f), st.metal};

  // The stock: a grip, then a butt that drops toward the shoulder.
  b.AddBox({0, -0.045f, -0.02f}, {0.035f, 0.08f, 0.05f});
  float drop = st.stockDrop;
  float angle = std::atan2(drop, sl) * kRad2Deg;
  b.transform = glm::rotate(Mat4(1.f), angle * kDeg2Rad, Vec3(1, 0, 0));
  b.AddBox({0, -0.01f, -sl * 0.5f}, {0.04f, 0.07f, sl});
  b.AddBox({0, -0.025f, -sl + 0.01f}, {0.045f, 0.12f, 0.02f});  // butt plate
  b.transform = Mat4(1.f);
  r.stock = {"stock", b.Build("rifle stock"), Vec3(0, 0, -rl * 0.5f), st.stock};

  float sr = std::max(st.scopeRadius, 0.008f), sL = std::max(st.scopeLength, 0.08f);
  b.AddCylinder({0, 0, -sL * 0.3f}, {0, 0, sL * 0.3f}, sr, 14);
  b.AddFrustum({0, 0, sL * 0.3f}, {0, 0, sL * 0.5f}, sr, sr * 1.45f, 14);
  b.AddFrustum({0, 0, -sL * 0.3f}, {0, 0, -sL * 0.5f}, sr, sr * 1.3f, 14);
  b.AddCylinder({0, 0, -0.02f}, {0, sr * 1.8f, -0.02f}, sr * 0.5f, 8);  // elevation turret
  b.AddBox({0, -sr - 0.006f, sL * 0.18f}, {0.012f, 0.02f, 0.02f});     // mounts
  b.AddBox({0, -sr - 0.006f, -sL * 0.18f}, {0.012f, 0.02f, 0.02f});
  b.color = Vec4(0.35f, 0.5f, 0.7f, 1.f);
  b.AddCylinder({0, 0, sL * 0.5f}, {0, 0, sL * 0.5f + 0.002f}, sr * 1.3f, 14);  // objective glass
  b.color = Vec4(1.f);
  float scopeY = 0.035f + sr + 0.016f;
  r.scope = {"scope", b.Build("rifle scope"), Vec3(0, scopeY, 0.f), st.metal};

  b.transform = glm::rotate(Mat4(1.f), 12.f * kDeg2Rad, Vec3(1, 0, 0));
  b.AddBox({0, -0.05f, 0}, {0.03f, 0.1f, 0.07f});
  b.transform = Mat4(1.f);
  r.magazine = {"magazine", b.Build("rifle magazine"), Vec3(0, -0.035f, rl * 0.15f), st.metal};

  r.muzzlePoint = {0, 0.012f, rl * 0.5f + bl + 0.01f};
  r.shellEjectPoint = {0.03f, 0.015f, 0.f};
  r.scopeEyePoint = {0, scopeY, -sL * 0.5f - 0.08f};
  return r;
}

std::shared_ptr<Mesh> MeshFactory::Bullet(float length, float radius) {
  MeshBuilder b;
  b.color = Rgb255(190, 120, 60);
  b.AddCylinder({0, 0, 0}, {0, 0, length * 0.55f}, radius, 10);
  b.AddFrustum({0, 0, length * 0.55f}, {0, 0, length}, radius, 0.f, 10);
  return b.Build("bullet");
}

std::shared_ptr<Mesh> MeshFactory::CartridgeCase(float length, float radius) {
  MeshBuilder b;
  b.color = Rgb255(205, 160, 80);
  b.AddCylinder({0, 0, 0}, {0, 0, 0.006f}, radius * 1.1f, 10);  // rim
  b.AddCylinder({0, 0, 0.006f}, {0, 0, length * 0.75f}, radius, 10);
  b.AddFrustum({0, 0, length * 0.75f}, {0, 0, length * 0.85f}, radius, radius * 0.65f, 10, false);
  b.AddCylinder({0, 0, length * 0.85f}, {0, 0, length}, radius * 0.65f, 10);
  return b.Build("cartridge case");
}

// ---------------------------------------------------------------- props

std::shared_ptr<Mesh> MeshFactory::LampPost(float h) {
  h = std::max(h, 1.f);
  MeshBuilder b;
  b.color = Rgb255(55, 58, 62);
  b.AddFrustum({0, 0, 0}, {0, 0.5f, 0}, 0.16f, 0.09f, 10);
  b.AddCylinder({0, 0.5f, 0}, {0, h, 0}, 0.07f, 10);
  b.AddBox({0, h - 0.05f, 0.45f}, {0.08f, 0.08f, 0.9f});
  b.AddBox({0, h - 0.1f, 0.85f}, {0.3f, 0.12f, 0.45f});
  b.color = Rgb255(255, 244, 200);
  b.AddBox({0, h - 0.17f, 0.85f}, {0.24f, 0.03f, 0.38f});
  return b.Build("lamp post");
}

std::shared_ptr<Mesh> MeshFactory::Tree(float h, uint32_t seed) {
  h = std::max(h, 1.f);
  MeshBuilder b;
  b.color = Rgb255(92, 66, 44);
  b.AddFrustum({0, 0, 0}, {0, h * 0.5f, 0}, h * 0.05f, h * 0.03f, 8);
  int blobs = 2 + int(Hash(seed) * 2.f);
  for (int i = 0; i < blobs; ++i) {
    float a = Hash(seed * 31 + i) * 2.f * kPi;
    float d = i == 0 ? 0.f : h * 0.12f;
    float y = h * (0.6f + 0.12f * Hash(seed * 7 + i));
    float rad = h * (0.2f + 0.07f * Hash(seed * 13 + i));
    float g = 0.8f + 0.25f * Hash(seed * 17 + i);
    b.color = Vec4(0.24f * g, 0.45f * g, 0.2f * g, 1.f);
    b.AddSphere({std::cos(a) * d, y, std::sin(a) * d}, Vec3(rad, rad * 0.85f, rad), 8, 5);
  }
  return b.Build("tree");
}

std::shared_ptr<Mesh> MeshFactory::Bench(float len) {
  len = std::max(len, 0.5f);
  MeshBuilder b;
  b.color = Rgb255(130, 92, 56);
  for (int i = 0; i < 3; ++i) b.AddBox({0, 0.45f, -0.15f + i * 0.15f}, {len, 0.04f, 0.12f});
  for (int i = 0; i < 2; ++i) b.AddBox({0, 0.65f + i * 0.16f, -0.25f}, {len, 0.1f, 0.03f});
  b.color = Rgb255(50, 52, 56);
  for (float x : {-len * 0.42f, len * 0.42f}) {
    b.AddBox({x, 0.22f, 0}, {0.05f, 0.44f, 0.4f});
    b.AddBox({x, 0.62f, -0.26f}, {0.05f, 0.4f, 0.04f});
  }
  return b.Build("bench");
}

std::shared_ptr<Mesh> MeshFactory::Crate(float size) {
  size = std::max(size, 0.1f);
  MeshBuilder b;
  b.color = Rgb255(170, 130, 80);
  b.AddBox({0, size * 0.5f, 0}, Vec3(size));
  // Darker boards along the edges, a little proud of the faces.
  b.color = Rgb255(120, 88, 52);
  float t = size * 0.1f, c = size * 0.5f;
  for (float y : {t * 0.5f, size - t * 0.5f}) {
    b.AddBox({0, y, c}, {size + 0.01f, t, 0.012f});
    b.AddBox({0, y, -c}, {size + 0.01f, t, 0.012f});
    b.AddBox({c, y, 0}, {0.012f, t, size + 0.01f});
    b.AddBox({-c, y, 0}, {0.012f, t, size + 0.01f});
  }
  return b.Build("crate");
}

std::shared_ptr<Mesh> MeshFactory::Box(const Vec3& size, const Vec4& color) {
  MeshBuilder b;
  b.color = color;
  b.AddBox({0, 0, 0}, size);
  return b.Build("box");
}

std::shared_ptr<Mesh> MeshFactory::Quad(float w, float h, const Vec4& color) {
  MeshBuilder b;
  b.color = color;
  float x = w * 0.5f, y = h * 0.5f;
  // Facing -Z: cross(p1 - p0, p3 - p0) = -Z.
  b.AddQuad({-x, -y, 0}, {-x, y, 0}, {x, y, 0}, {x, -y, 0}, {0, 0}, {0, 1}, {1, 1}, {1, 0});
  return b.Build("quad");
}

std::vector<SceneObject*> MeshFactory::AttachParts(Transform& parent, const std::vector<MeshPart>& parts,
                                                  bool isStatic) {
  std::vector<SceneObject*> out;
  Engine& e = Engine::Get();
  for (const MeshPart& p : parts) {
    SceneObject* go = e.CreateObject(p.name, &parent);
    go->layer = parent.sceneObject().layer;
    go->transform().SetLocalPosition(p.localPosition);
    auto* r = go->AddComponent<MeshRenderer>(p.mesh, Material::Create(p.color));
    r->isStatic = isStatic;
    out.push_back(go);
  }
  return out;
}

}  // namespace eng
