#pragma once
// Triangle meshes and a builder for procedural ones. A mesh is shared (std::shared_ptr) between
// every renderer that shows it; the GL renderer uploads it once and again after MarkChanged.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Math.h"
#include "render/RenderTypes.h"

namespace eng {

class Mesh {
 public:
  std::string name;
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;  // empty or one per position
  std::vector<Vec2> uvs;      // empty or one per position
  std::vector<Vec4> colors;   // empty (white) or one per position
  std::vector<uint32_t> indices;  // triangle list

  const Aabb& bounds() const { return bounds_; }
  size_t vertexCount() const { return positions.size(); }
  size_t triangleCount() const { return indices.size() / 3; }

  // Call after editing the arrays: bounds follow and renderers upload the new contents.
  void MarkChanged();
  void RecalculateBounds();
  uint64_t version() const { return version_; }
  // False with the reason when the arrays disagree in size or an index is out of range.
  bool Validate(std::string* error = nullptr) const;

 private:
  Aabb bounds_;
  uint64_t version_ = 1;
};

// Appends primitives with flat-shaded faces (smooth for spheres). Triangles face outward; the
// current transform and colour apply to what is added after they are set.
class MeshBuilder {
 public:
  Mat4 transform{1.f};
  Vec4 color{1.f};

  // Box centred on `center`. `uvScale` > 0 maps uvs in world units / uvScale on each face.
  void AddBox(const Vec3& center, const Vec3& size, float uvScale = 0.f);
  // Cylinder (capped) from `a` to `b`.
  void AddCylinder(const Vec3& a, const Vec3& b, float radius, int segments = 12, bool caps = true);
  // Tapered cylinder: radius ra at `a`, rb at `b` (rb 0 = cone).
  void AddFrustum(const Vec3& a, const Vec3& b, float ra, float rb, int segments = 12, bool caps = true);
  void AddSphere(const Vec3& center, float radius, int segments = 12, int rings = 8);
  void AddSphere(const Vec3& center, const Vec3& radii, int segments, int rings);
  // Quad with corners in order around its edge; it faces along cross(p1 - p0, p3 - p0).
  void AddQuad(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec2& uv0 = {0, 0},
               const Vec2& uv1 = {1, 0}, const Vec2& uv2 = {1, 1}, const Vec2& uv3 = {0, 1});
  void AddTriangle(const Vec3& a, const Vec3& b, const Vec3& c);
  // Appends a whole mesh through the current transform; its colours are multiplied by `color`.
  void Append(const Mesh& m);

  size_t vertexCount() const { return mesh_.positions.size(); }
  // Returns the mesh built so far (bounds computed) and starts afresh.
  std::shared_ptr<Mesh> Build(std::string name = {});

 private:
  uint32_t Vertex(const Vec3& p, const Vec3& n, const Vec2& uv);
  Mesh mesh_;
};

}  // namespace eng
