#pragma once
// Scene queries over the current engine's physics world, and the module's umbrella header.
// Without a physics world every query logs a warning (once per world-less engine) and finds nothing.
#include <limits>
#include <vector>

#include "physics/CharacterController.h"
#include "physics/Collider.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "physics/Types.h"

namespace eng {

class Physics {
 public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();
  static constexpr int kAllLayers = ~0;

  // The first solid collider the ray meets within maxDistance (triggers are ignored). A collider
  // that contains the origin is not hit. `hit` may be null.
  static bool CastRay(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
                      RayHit* hit = nullptr, int layerMask = kAllLayers);
  // Every solid collider the ray meets (its nearest point on each), nearest first.
  static std::vector<RayHit> CastRayAll(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
                                            int layerMask = kAllLayers);
  static bool CastSegment(const Vec3& start, const Vec3& end, RayHit* hit = nullptr, int layerMask = kAllLayers);
  // The first solid collider a sphere swept along the ray meets (colliders it starts in are skipped).
  static bool CastSphere(const Vec3& origin, float radius, const Vec3& direction, RayHit* hit = nullptr,
                         float maxDistance = kInfinity, int layerMask = kAllLayers);
  // Solid colliders overlapping the sphere.
  static std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, int layerMask = kAllLayers);

  static Vec3 gravity();
  static void SetGravity(const Vec3& g);
  static void SyncTransforms();
};

}  // namespace eng
