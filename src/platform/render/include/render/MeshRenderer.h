#pragma once
// Draws a mesh with a material at its object's transform, on its object's layer.
#include <memory>

#include "core/Component.h"
#include "render/Mesh.h"
#include "render/RenderTypes.h"

namespace eng {

class MeshRenderer : public Component {
 public:
  std::shared_ptr<Mesh> mesh;
  std::shared_ptr<Material> material;  // null draws white
  // A promise that the object never moves and its material stays as it is, so the GL renderer may
  // merge it with other static renderers of the same texture. One that moves, or whose material
  // changes, is drawn on its own from then on.
  bool isStatic = false;
  // Drawn only while the engine's RenderQuality::detailLevel is at least this (0: always).
  int detail = 0;

  MeshRenderer() = default;
  MeshRenderer(std::shared_ptr<Mesh> m, std::shared_ptr<Material> mat) : mesh(std::move(m)), material(std::move(mat)) {}
  void Set(std::shared_ptr<Mesh> m, std::shared_ptr<Material> mat) {
    mesh = std::move(m);
    material = std::move(mat);
  }

  void OnEnabled() override;
  void OnDisabled() override;
  ~MeshRenderer() override;

  // Bookkeeping of the renderers (not for game code).
  struct StaticSlot {
    uint64_t generation = 0;  // batch generation it belongs to; 0 = none
    int batch = -1;
    uint32_t firstIndex = 0, indexCount = 0;
    Mat4 matrix{1.f};
    const Material* material = nullptr;  // as merged: its colour, texture and lighting are baked
    Vec4 color{1.f};
    const Texture* texture = nullptr;
    bool unlit = false;
    bool moved = false;  // excluded from batching for good
  };
  StaticSlot staticSlot;
  // World bounds as last computed, redone when the transform, the mesh or its bounds change.
  struct WorldBounds {
    uint64_t stamp = 0;  // the transform's world stamp; 0: never computed
    const Mesh* mesh = nullptr;
    Aabb local;
    Aabb world;
  };
  WorldBounds worldBounds;
  size_t registryIndex = static_cast<size_t>(-1);
};

// A directional light: the sun. The first enabled one overrides RenderSettings' sun direction
// (its forward axis), colour and intensity.
class Light : public Component {
 public:
  Vec4 color{1.f, 0.96f, 0.88f, 1.f};
  float intensity = 1.f;

  void OnEnabled() override;
  void OnDisabled() override;
  ~Light() override;

  // The first enabled light, or null.
  static Light* sun();

 private:
  bool registered_ = false;
};

}  // namespace eng
