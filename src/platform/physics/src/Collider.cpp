/*
 * Ties collider components to their records in the physics world and describes their shapes to it.
 * Enabling registers a collider with the current world, if there is one; disabling, destruction
 * and the destructor all unregister it, and state_ is null once that has happened, so repeats do
 * nothing. The world's sync calls ShapeMatches to see cheaply whether the fields still fit the
 * built shape, and uses DescribeShape when they may not.
 */
#include "physics/Collider.h"

#include "core/SceneObject.h"
#include "core/Log.h"
#include "PhysicsInternal.h"

namespace eng {

Collider::~Collider() {
  if (state_) state_->world->RemoveCollider(this);
}

void Collider::OnEnabled() {
  if (PhysicsWorld* w = PhysicsWorld::Get()) w->impl().AddCollider(this);
}

void Collider::OnDisabled() {
  if (state_) state_->world->RemoveCollider(this);
}

void Collider::OnDestroyed() {
  if (state_) state_->world->RemoveCollider(this);
}

RigidBody* Collider::attachedRigidBody() const {
  if (!state_) return nullptr;
  // Until the next sync the recorded body may be out of date, so the hierarchy is searched
  // instead, without changing the record.
  if (state_->needsAttach) {
    detail::BodyState* b = state_->world->FindBody(*state_);
    return b ? b->rb : nullptr;
  }
  return state_->body ? state_->body->rb : nullptr;
}

Bounds Collider::bounds() const {
  if (!state_) return {transform().position(), Vec3(0.f)};
  state_->world->EnsureSynced();
  if (!state_) return {transform().position(), Vec3(0.f)};
  return state_->world->ColliderBounds(*state_);
}

Collider::Shape BoxCollider::DescribeShape() const {
  Shape s;
  s.kind = Shape::Kind::Box;
  s.size = size;
  return s;
}

Collider::Shape SphereCollider::DescribeShape() const {
  Shape s;
  s.kind = Shape::Kind::Sphere;
  s.radius = radius;
  return s;
}

Collider::Shape CapsuleCollider::DescribeShape() const {
  Shape s;
  s.kind = Shape::Kind::Capsule;
  s.radius = radius;
  s.height = height;
  s.axis = direction;
  return s;
}

// Each compares every field DescribeShape sets, against the defaults for the others.
bool BoxCollider::ShapeMatches(const Shape& b) const {
  const Shape d;
  return b.kind == Shape::Kind::Box && b.size == size && b.radius == d.radius && b.height == d.height &&
         b.axis == d.axis && !b.mesh;
}

bool SphereCollider::ShapeMatches(const Shape& b) const {
  const Shape d;
  return b.kind == Shape::Kind::Sphere && b.radius == radius && b.size == d.size && b.height == d.height &&
         b.axis == d.axis && !b.mesh;
}

bool CapsuleCollider::ShapeMatches(const Shape& b) const {
  const Shape d;
  return b.kind == Shape::Kind::Capsule && b.radius == radius && b.height == height && b.axis == direction &&
         b.size == d.size && !b.mesh;
}

bool MeshCollider::ShapeMatches(const Shape& b) const {
  const Shape d;
  return b.kind == Shape::Kind::Mesh && b.mesh == sharedMesh && b.size == d.size && b.radius == d.radius &&
         b.height == d.height && b.axis == d.axis;
}

bool MeshCollider::SetMesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices) {
  // When creation fails the previous mesh stays in place. A new mesh needs no further call, since
  // the next sync finds that sharedMesh no longer matches.
  auto m = CollisionMesh::Create(std::move(vertices), std::move(indices), sceneObject().name);
  if (!m) return false;
  sharedMesh = std::move(m);
  return true;
}

Collider::Shape MeshCollider::DescribeShape() const {
  Shape s;
  s.kind = Shape::Kind::Mesh;
  s.mesh = sharedMesh;
  return s;
}

}  // namespace eng
