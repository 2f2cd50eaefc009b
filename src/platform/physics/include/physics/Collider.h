#pragma once
// Colliders: the shapes that rays hit, triggers report and rigidbodies are made of.
//
// A collider follows its object's world pose and lossy scale; `center` is an offset in the
// object's local space. It is in the world while it is enabled and its object is active; a
// disabled or destroyed collider is not hit and reports nothing. Its layer is its object's layer.
// Colliders on an object with a RigidBody, or on its descendants (up to a nearer RigidBody), are
// parts of that body; triggers and mesh colliders among them ride along with it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Component.h"
#include "core/Math.h"
#include "physics/Types.h"

namespace eng {

namespace detail {
struct ColliderState;
struct WorldImpl;
}  // namespace detail

class RigidBody;

// Triangle data shared by any number of mesh colliders. Immutable once made.
class CollisionMesh {
 public:
  // Checks the data (a whole number of triangles, indices in range, finite vertices) and builds the
  // search tree. Bad data logs an error naming `name` and returns null.
  static std::shared_ptr<const CollisionMesh> Create(std::vector<Vec3> vertices, std::vector<uint32_t> indices,
                                                     const std::string& name = "mesh");
  ~CollisionMesh();
  CollisionMesh(const CollisionMesh&) = delete;
  CollisionMesh& operator=(const CollisionMesh&) = delete;

  size_t vertexCount() const;
  size_t triangleCount() const;
  const std::string& name() const;

  struct Impl;
  Impl& impl() const { return *impl_; }

 private:
  CollisionMesh();
  std::unique_ptr<Impl> impl_;
};

class Collider : public Component {
 public:
  ~Collider() override;

  bool isTrigger = false;  // reports overlaps instead of colliding; ignored by ray casts
  Vec3 center{0.f};        // local offset of the shape

  // The rigidBody this collider is a part of, if any.
  RigidBody* attachedRigidBody() const;
  // World bounds of the shape; empty (zero extents at the object's position) when not in the world.
  Bounds bounds() const;
  // Whether the collider is currently part of the physics world.
  bool inWorld() const { return state_ != nullptr; }

  void OnEnabled() override;
  void OnDisabled() override;
  void OnDestroyed() override;

  // What a collider's shape is made from; compared at each sync to see what changed.
  struct Shape {
    enum class Kind { Box, Sphere, Capsule, Mesh, Character };
    Kind kind = Kind::Box;
    Vec3 size{1.f};
    float radius = 0.5f;
    float height = 2.f;
    int axis = 1;
    std::shared_ptr<const CollisionMesh> mesh;
    bool operator==(const Shape& o) const {
      return kind == o.kind && size == o.size && radius == o.radius && height == o.height && axis == o.axis &&
             mesh == o.mesh;
    }
  };
  virtual Shape DescribeShape() const = 0;
  // Whether DescribeShape() would equal `built`, without making one (each sync asks every collider).
  virtual bool ShapeMatches(const Shape& built) const { return DescribeShape() == built; }

 private:
  friend struct detail::WorldImpl;
  friend class CharacterController;
  detail::ColliderState* state_ = nullptr;
};

class BoxCollider : public Collider {
 public:
  Vec3 size{1.f};
  Shape DescribeShape() const override;
  bool ShapeMatches(const Shape& built) const override;
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
  Shape DescribeShape() const override;
  bool ShapeMatches(const Shape& built) const override;
};

class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.f;  // end to end, caps included
  int direction = 1;   // axis of the height: 0 = X, 1 = Y, 2 = Z
  Shape DescribeShape() const override;
  bool ShapeMatches(const Shape& built) const override;
};

// A static triangle mesh. On a non-kinematic rigidBody it still rides along and is hit by rays,
// but takes no part in the body's collisions (a warning says so).
class MeshCollider : public Collider {
 public:
  std::shared_ptr<const CollisionMesh> sharedMesh;
  // Builds a new mesh from the arrays; false (and an error) when the data is bad.
  bool SetMesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices);
  Shape DescribeShape() const override;
  bool ShapeMatches(const Shape& built) const override;
};

}  // namespace eng
