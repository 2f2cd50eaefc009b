#pragma once
// Plain values the physics module hands out: query hits, contacts, bounds, force modes.
#include <cstdint>
#include <vector>

#include "core/Math.h"

namespace eng {

class Collider;
class RigidBody;
class SceneObject;
class Transform;

// How a force-like vector is applied to a body:
//   Force           newtons, over the next physics step (scaled by step time and mass)
//   Acceleration    units/s², over the next step, whatever the mass
//   Impulse         newton-seconds, at the next step (scaled by mass)
//   VelocityChange  units/s, at the next step, whatever the mass
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// An axis-aligned box in world space.
struct Bounds {
  Vec3 center{0.f};
  Vec3 extents{0.f};  // half the size

  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
  Vec3 size() const { return extents * 2.f; }
  bool Contains(const Vec3& p) const;
  bool Intersects(const Bounds& o) const;
};

struct RayHit {
  Vec3 point{0.f};
  Vec3 normal{0.f};  // faces the ray's origin
  float distance = 0.f;
  Collider* collider = nullptr;
  // The hit collider's body transform when it has a rigidBody, else its own transform.
  Transform* transform = nullptr;
  RigidBody* rigidBody = nullptr;
  int triangleIndex = -1;  // mesh colliders only
};

struct ContactPoint {
  Vec3 point{0.f};
  Vec3 normal{0.f};        // points from the other collider toward this one
  float separation = 0.f;  // negative while they overlap
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

// What a component is told when its collider starts or stops touching another. Pointers name
// the other side and stay valid for the duration of the call.
struct Collision {
  Collider* collider = nullptr;    // the other collider
  RigidBody* rigidBody = nullptr;  // its rigidBody, if any
  SceneObject* sceneObject = nullptr;
  Transform* transform = nullptr;  // its rigidBody's transform, else its own
  Vec3 relativeVelocity{0.f};      // the other side's velocity minus this side's, before the step
  Vec3 impulse{0.f};               // total impulse of the contact during the step
  std::vector<ContactPoint> contacts;  // empty on exit
};

// What a character controller's move touched.
enum class CollisionFlags : uint32_t { None = 0, Sides = 1, Above = 2, Below = 4 };
inline CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
  return static_cast<CollisionFlags>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
inline CollisionFlags& operator|=(CollisionFlags& a, CollisionFlags b) { return a = a | b; }
inline bool HasFlag(CollisionFlags set, CollisionFlags f) {
  return (static_cast<uint32_t>(set) & static_cast<uint32_t>(f)) != 0;
}

}  // namespace eng
