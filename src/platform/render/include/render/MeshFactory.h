#pragma once
// Ready-made meshes for the common shapes, and models made of separate parts. Meshes come in local
// space with +Z forward and Y up, their faces lit by normals. Every call makes new meshes: build
// each once and share it between renderers.
#include <memory>
#include <string>
#include <vector>

#include "core/Math.h"
#include "render/Mesh.h"
#include "render/RenderTypes.h"

namespace eng {

class SceneObject;
class Transform;

// A separate piece of a model: its mesh (in the piece's own space), where it sits in the model,
// and the colour suggested for its material.
struct MeshPart {
  std::string name;
  std::shared_ptr<Mesh> mesh;
  Vec3 localPosition{0.f};
  Vec4 color{1.f};
};

class MeshFactory {
 public:
  // A flat plane of sizeX by sizeZ centred on the origin, facing up; uvs repeat every `tile` units
  // (0: no uvs). Made of a grid of cells, since lighting and fog are taken per vertex.
  static std::shared_ptr<Mesh> Plane(float sizeX, float sizeZ, float tile = 4.f, const Vec4& color = Vec4(1.f));
  static std::shared_ptr<Mesh> Box(const Vec3& size, const Vec4& color = Vec4(1.f));

  // Builds a child object per part under `parent` (named after the part, placed at its local
  // position) with a MeshRenderer and its own material of the part's colour. Returns them in the
  // order given.
  static std::vector<SceneObject*> AttachParts(Transform& parent, const std::vector<MeshPart>& parts,
                                              bool isStatic = false);
};

}  // namespace eng
