/*
 * Builds ready-made plane and box meshes with MeshBuilder, and turns a list of parts into child
 * objects that each carry a MeshRenderer.
 */
#include "render/MeshFactory.h"

#include <algorithm>
#include <cmath>

#include "core/Engine.h"
#include "core/SceneObject.h"
#include "render/MeshRenderer.h"

namespace eng {

std::shared_ptr<Mesh> MeshFactory::Plane(float sizeX, float sizeZ, float tile, const Vec4& color) {
  MeshBuilder b;
  b.color = color;
  // A zero or negative size is raised to 0.01, so the quads still have an area and a normal.
  float sx = std::max(sizeX, 0.01f), sz = std::max(sizeZ, 0.01f);
  const float cell = 25.f;
  // Splits each side into cells no longer than 25: a 60 by 10 plane becomes 3 by 1 cells, each 20
  // by 10.
  int nx = std::max(1, int(std::ceil(sx / cell))), nz = std::max(1, int(std::ceil(sz / cell)));
  auto uv = [&](float x, float z) { return tile > 0 ? Vec2(x / tile, z / tile) : Vec2(0.f); };
  for (int i = 0; i < nx; ++i)
    for (int k = 0; k < nz; ++k) {
      // Both edges use the same formula, so a cell's x1 equals the next cell's x0 and no gap
      // opens. The corner order below makes the quads face +Y.
      float x0 = -sx * 0.5f + sx * i / nx, x1 = -sx * 0.5f + sx * (i + 1) / nx;
      float z0 = -sz * 0.5f + sz * k / nz, z1 = -sz * 0.5f + sz * (k + 1) / nz;
      b.AddQuad({x0, 0.f, z0}, {x0, 0.f, z1}, {x1, 0.f, z1}, {x1, 0.f, z0}, uv(x0, z0), uv(x0, z1), uv(x1, z1),
                uv(x1, z0));
    }
  return b.Build("plane");
}

std::shared_ptr<Mesh> MeshFactory::Box(const Vec3& size, const Vec4& color) {
  MeshBuilder b;
  b.color = color;
  b.AddBox({0, 0, 0}, size);
  return b.Build("box");
}

// Returns the new objects in the order of parts. Each gets a material of its own, while the mesh
// is shared with the part. The parent's layer is copied once, so a later change to it has to be
// passed on by the caller.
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
