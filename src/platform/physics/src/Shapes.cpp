// Shapes from collider descriptions, shared triangle meshes, world poses from the hierarchy.
#include <algorithm>
#include <cmath>

#include "core/SceneObject.h"
#include "core/Log.h"
#include "core/Transform.h"
#include "PhysicsInternal.h"

namespace eng {

// extents are half sizes and the faces belong to the box: with centre 0 and extents 1, x = 1 is
// inside.
bool Bounds::Contains(const Vec3& p) const {
  Vec3 d = glm::abs(p - center);
  return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
}

// Boxes overlap when they do so on all three axes, and touching counts: extents 1 and 2 with
// centres 3 apart intersect.
bool Bounds::Intersects(const Bounds& o) const {
  Vec3 d = glm::abs(o.center - center);
  Vec3 e = extents + o.extents;
  return d.x <= e.x && d.y <= e.y && d.z <= e.z;
}

CollisionMesh::CollisionMesh() : impl_(std::make_unique<Impl>()) {}
CollisionMesh::~CollisionMesh() = default;
size_t CollisionMesh::vertexCount() const { return impl_->vertices.size(); }
size_t CollisionMesh::triangleCount() const { return impl_->indices.size() / 3; }
const std::string& CollisionMesh::name() const { return impl_->name; }

// Checks all input before building anything; bad input is logged and gives null. The mesh then
// owns the arrays, and Bullet's structures point into them.
std::shared_ptr<const CollisionMesh> CollisionMesh::Create(std::vector<Vec3> vertices, std::vector<uint32_t> indices,
                                                           const std::string& name) {
  if (indices.empty() || indices.size() % 3 != 0) {
    Log::Error("collision mesh '" + name + "': " + std::to_string(indices.size()) +
               " indices is not a whole, non-zero number of triangles");
    return nullptr;
  }
  // Bullet does not check indices against the vertex count when it reads triangles. With 3
  // vertices, 2 is the highest index accepted.
  for (size_t i = 0; i < indices.size(); ++i)
    if (indices[i] >= vertices.size()) {
      Log::Error("collision mesh '" + name + "': index " + std::to_string(i) + " is " + std::to_string(indices[i]) +
                 ", past the " + std::to_string(vertices.size()) + " vertices");
      return nullptr;
    }
  for (size_t i = 0; i < vertices.size(); ++i) {
    const Vec3& v = vertices[i];
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
      Log::Error("collision mesh '" + name + "': vertex " + std::to_string(i) + " is not finite");
      return nullptr;
    }
  }
  std::shared_ptr<CollisionMesh> m(new CollisionMesh());
  Impl& d = *m->impl_;
  d.name = name;
  // Moved in before the data() calls below: Bullet keeps bare pointers to these buffers, so they
  // must not be resized or freed while the shape exists.
  d.vertices = std::move(vertices);
  d.indices = std::move(indices);
  btIndexedMesh part;
  part.m_numTriangles = static_cast<int>(d.indices.size() / 3);
  part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(d.indices.data());
  // Strides are in bytes: three 4-byte indices make 12 per triangle.
  part.m_triangleIndexStride = 3 * sizeof(uint32_t);
  part.m_numVertices = static_cast<int>(d.vertices.size());
  part.m_vertexBase = reinterpret_cast<const unsigned char*>(d.vertices.data());
  part.m_vertexStride = sizeof(Vec3);
  part.m_indexType = PHY_INTEGER;
  part.m_vertexType = PHY_FLOAT;
  d.arrays = std::make_unique<btTriangleIndexVertexArray>();
  d.arrays->addIndexedMesh(part, PHY_INTEGER);
  // The flags ask for quantized bounds and for the tree to be built now, so the cost falls on
  // creation.
  d.shape = std::make_unique<btBvhTriangleMeshShape>(d.arrays.get(), true, true);
  return m;
}

namespace detail {

namespace {
float MaxAbs(float a, float b) { return std::max(std::abs(a), std::abs(b)); }
// Floor for half extents and radii, so a zero size or scale still gives a shape with some volume.
constexpr float kMinExtent = 1e-4f;
}  // namespace

// Primitives use the absolute scale, so mirroring does not change them; only meshes keep the sign.
// Returns null for a mesh collider without a mesh.
std::unique_ptr<btCollisionShape> BuildShape(const Collider::Shape& d, const Vec3& scale) {
  Vec3 a = glm::abs(scale);
  switch (d.kind) {
    case Collider::Shape::Kind::Box: {
      // Bullet wants half extents: size 2 at scale 3 gives 3. The margin below is a fifth of the
      // smallest one, capped at 0.04, so 0.1 gives 0.02.
      Vec3 he = glm::max(glm::abs(d.size * a) * 0.5f, Vec3(kMinExtent));
      auto s = std::make_unique<btBoxShape>(ToBt(he));
      // The default margin would eat thin boxes; the box keeps its full size either way.
      s->setMargin(std::min(0.04f, 0.2f * std::min({he.x, he.y, he.z})));
      return s;
    }
    case Collider::Shape::Kind::Sphere:
      // A sphere cannot stretch, so the largest axis scale wins: radius 0.5 at scale (1,2,3)
      // becomes 1.5.
      return std::make_unique<btSphereShape>(std::max(kMinExtent, std::abs(d.radius) * std::max({a.x, a.y, a.z})));
    case Collider::Shape::Kind::Capsule:
    case Collider::Shape::Kind::Character: {
      // Characters stand along Y whatever d.axis says; the clamp keeps a[axis] in range.
      int axis = d.kind == Collider::Shape::Kind::Character ? 1 : std::clamp(d.axis, 0, 2);
      float across = axis == 0 ? MaxAbs(a.y, a.z) : axis == 1 ? MaxAbs(a.x, a.z) : MaxAbs(a.x, a.y);
      float r = std::max(kMinExtent, std::abs(d.radius) * across);
      float h = std::abs(d.height) * a[axis];
      // height includes both caps, while Bullet takes only the part between them: height 2 and
      // radius 0.5 leave 1. A height below the diameter leaves 0, a sphere.
      float cyl = std::max(0.f, h - 2.f * r);
      if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, cyl);
      if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, cyl);
      return std::make_unique<btCapsuleShape>(r, cyl);
    }
    case Collider::Shape::Kind::Mesh:
      if (!d.mesh) return nullptr;
      // Wraps the shared tree without copying it, so the CollisionMesh must outlive this shape.
      return std::make_unique<btScaledBvhTriangleMeshShape>(d.mesh->impl().shape.get(), ToBt(scale));
  }
  return nullptr;
}

// An unchanged stamp ends the call early. Otherwise the parent chain is compared, then the pose; a
// new chain reports Reparented even if the pose is equal, and a move that ends where it began
// reports None.
PoseChange UpdatePose(const Transform& t, Pose& pose, PoseSource& source) {
  uint64_t stamp = t.worldStamp();
  if (stamp == source.stamp) return PoseChange::None;
  source.stamp = stamp;
  // The chain only tells a new parent (the body may have changed) from a move.
  std::vector<const Transform*>& chain = source.chain;
  bool reparented = false;
  size_t depth = 0;
  for (const Transform* c = &t; c; c = c->parent(), ++depth)
    if (depth >= chain.size() || chain[depth] != c) {
      reparented = true;
      break;
    }
  // The loop misses a chain that only got shorter: stored {t, a, b} against {t, a} ends at depth 2
  // of 3.
  if (reparented || depth != chain.size()) {
    reparented = true;
    chain.clear();
    for (const Transform* c = &t; c; c = c->parent()) chain.push_back(c);
  }
  Pose next{t.position(), t.rotation(), t.lossyScale()};
  if (!reparented && next == pose) return PoseChange::None;
  pose = next;
  return reparented ? PoseChange::Reparented : PoseChange::Moved;
}

}  // namespace detail
}  // namespace eng
