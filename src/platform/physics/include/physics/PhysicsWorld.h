#pragma once
// The physics engine service: owns the simulated world, steps it at each fixed step, and
// answers the queries of the Physics facade.
//
// Each fixed step: colliders and bodies whose objects moved are brought up to date, the world
// advances by the step time, dynamic bodies' poses are written to their transforms, and then the
// trigger and contact pairs that began or ended are delivered to the components of both objects
// (and of the object holding each side's rigidBody, when that is another one).
//
// Pair rule: a pair is reported only when at least one side has a RigidBody or is a
// CharacterController. Triggers: any such pair. Contacts between solid colliders: one side must be
// a non-kinematic rigidBody. A collider that leaves the world ends its pairs silently.
//
// Queries see transforms moved in earlier phases of the frame: the world is brought up to date
// before the first query after each frame phase (not before every query; call SyncTransforms(),
// or set autoSyncTransforms, to see a move made in the same phase after an earlier query).
#include <memory>
#include <vector>

#include "core/Engine.h"
#include "core/Math.h"
#include "physics/Types.h"

namespace eng {

namespace detail {
struct WorldImpl;
}

class PhysicsWorld : public EngineService {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;

  // The current engine's physics world, or null.
  static PhysicsWorld* Get();

  Vec3 gravity() const;
  void SetGravity(const Vec3& g);

  // Brings every collider and body up to date with its transform now.
  void SyncTransforms();
  bool autoSyncTransforms = false;

  bool CastRay(const Vec3& origin, const Vec3& direction, float maxDistance, RayHit* hit, int layerMask);
  std::vector<RayHit> CastRayAll(const Vec3& origin, const Vec3& direction, float maxDistance, int layerMask);
  bool CastSphere(const Vec3& origin, float radius, const Vec3& direction, float maxDistance, RayHit* hit,
                  int layerMask);
  std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, int layerMask);

  struct Stats {
    size_t colliders = 0;
    size_t bodies = 0;
    long steps = 0;
    long syncs = 0;
    size_t pairs = 0;  // trigger and contact pairs in touch after the last step
  };
  Stats stats() const;

  void OnFrameBegin() override;
  void OnPhysicsStep(float dt) override;
  void OnFrame() override;
  void OnAfterFrame() override;
  void OnFrameEnd() override;

  detail::WorldImpl& impl() { return *impl_; }

 private:
  std::unique_ptr<detail::WorldImpl> impl_;
};

}  // namespace eng
