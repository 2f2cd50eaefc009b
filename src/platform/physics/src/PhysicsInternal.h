#pragma once
// Private to the physics module: the Bullet side of colliders and bodies.
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "core/Engine.h"
#include "core/Object.h"
#include "physics/CharacterController.h"
#include "physics/Collider.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"

namespace eng {

struct CollisionMesh::Impl {
  std::string name;
  std::vector<Vec3> vertices;
  std::vector<uint32_t> indices;
  std::unique_ptr<btTriangleIndexVertexArray> arrays;
  std::unique_ptr<btBvhTriangleMeshShape> shape;
};

namespace detail {

inline btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 ToVec(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat ToQuat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform MakeTransform(const Vec3& p, const Quat& q) { return btTransform(ToBt(q), ToBt(p)); }

// World pose of a transform as the hierarchy composes it.
struct Pose {
  Vec3 position{0.f};
  Quat rotation{1.f, 0.f, 0.f, 0.f};
  Vec3 scale{1.f};
  bool operator==(const Pose& o) const {
    return position == o.position && rotation == o.rotation && scale == o.scale;
  }
};

enum class PoseChange { None, Moved, Reparented };

// What a pose was last read from: the transform's world stamp, the transform and its parents.
struct PoseSource {
  uint64_t stamp = 0;  // Transform::worldStamp() when read; 0: never
  std::vector<const Transform*> chain;
};

// Brings `pose` up to date with the world pose of `t`. Costs one stamp comparison while neither
// the transform nor any of its parents moved.
PoseChange UpdatePose(const Transform& t, Pose& pose, PoseSource& source);

// What a Bullet collision object's user pointer points at.
struct Owner {
  bool isBody = false;
};

struct BodyState;

struct ColliderState : Owner {
  WorldImpl* world = nullptr;
  Collider* collider = nullptr;
  const Transform* tf = nullptr;
  CharacterController* controller = nullptr;  // when the collider is one
  size_t index = 0;                           // in WorldImpl::colliders

  BodyState* body = nullptr;  // the rigidBody it belongs to
  int part = -1;              // child index in the body's compound; -1 when standalone
  bool needsAttach = true;
  bool needsBuild = true;

  // What the shape was built from.
  Collider::Shape shapeDesc;
  Vec3 builtScale{1.f};
  Vec3 builtCenter{0.f};
  bool trigger = false;
  bool meshOnDynamicWarned = false;

  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // standalone colliders only
  bool added = false;

  Pose pose;
  PoseSource source;
  btTransform local = btTransform::getIdentity();  // pose in the body frame (parts)

  // Fast triggers riding on bodies are swept between steps.
  bool hasLastSweep = false;
  btTransform lastSweep = btTransform::getIdentity();

  int layerBit() const;
  btTransform WorldTransform(const Pose& p) const;
};

struct BodyState : Owner {
  WorldImpl* world = nullptr;
  RigidBody* rb = nullptr;
  Transform* tf = nullptr;
  size_t index = 0;  // in WorldImpl::bodies

  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  std::vector<ColliderState*> parts;   // by compound child index; null once removed
  std::vector<ColliderState*> riders;  // standalone colliders that follow the body
  bool needsBuild = true;
  bool added = false;

  Pose pose;
  PoseSource source;
  Vec3 com{0.f};  // centre of mass in the body's local (unscaled) frame

  // Settings the body was built with.
  float mass = 1.f;
  bool kinematic = false;
  bool freezeRotation = false;
  bool useGravity = true;
  float drag = -1.f;
  float angularDrag = -1.f;

  Vec3 preStepVelocity{0.f};

  BodyState() { isBody = true; }
  btTransform Frame(const Pose& p) const { return MakeTransform(p.position + p.rotation * com, p.rotation); }
  bool dynamic() const { return !kinematic; }
};

// Chooses which broadphase pairs are worth a narrow-phase test (see the pair rule).
struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

struct PairData {
  Collider* a = nullptr;  // the one with the lower instance id
  Collider* b = nullptr;
  bool trigger = false;
  std::vector<ContactPoint> points;  // normals point from b toward a
  Vec3 impulse{0.f};                 // on a
};

using PairKey = std::pair<uint64_t, uint64_t>;

struct WorldImpl {
  explicit WorldImpl(PhysicsWorld* owner);
  ~WorldImpl();

  PhysicsWorld* owner;
  Engine* engine;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  PairFilter filter;  // before the world: its pair cache points at it
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

  std::vector<std::unique_ptr<ColliderState>> colliders;
  std::vector<std::unique_ptr<BodyState>> bodies;
  std::vector<std::unique_ptr<btCollisionShape>> retiredShapes;  // may still be named by a compound
  std::vector<std::unique_ptr<btCompoundShape>> retiredCompounds;
  std::map<PairKey, PairData> pairs;

  Vec3 gravity{0.f, -9.81f, 0.f};
  bool dirty = true;           // a frame phase passed since the last sync
  bool structureDirty = true;  // colliders or bodies came or went
  long syncedFrame = -1;
  long steps = 0;
  long syncs = 0;

  // Registration (from the components' enable and disable hooks).
  void AddCollider(Collider* c);
  void RemoveCollider(Collider* c);
  void AddBody(RigidBody* rb);
  void RemoveBody(RigidBody* rb);

  // Sync
  void EnsureSynced();
  void SyncAll();
  void SyncBody(BodyState& b);
  void SyncCollider(ColliderState& s);
  void BuildCollider(ColliderState& s);
  void MoveCollider(ColliderState& s);
  void BuildBody(BodyState& b);
  void Attach(ColliderState& s, BodyState* b);
  void Detach(ColliderState& s);
  void RemoveObject(ColliderState& s);
  void RetireShape(ColliderState& s);
  BodyState* FindBody(const ColliderState& s) const;
  void ApplyBodySettings(BodyState& b);

  // Step
  void Step(float dt);
  void ApplyPendingForces(BodyState& b);
  void WriteBack(BodyState& b);
  void CollectPairs(std::map<PairKey, PairData>& out);
  void SweepRiders(std::map<PairKey, PairData>& out);
  void Deliver(std::map<PairKey, PairData>& now);

  // Queries
  ColliderState* Resolve(const btCollisionObject* o, int childIndex) const;
  bool CastRay(const Vec3& origin, const Vec3& dir, float maxDistance, RayHit* hit, int mask);
  std::vector<RayHit> CastRayAll(const Vec3& origin, const Vec3& dir, float maxDistance, int mask);
  bool CastSphere(const Vec3& origin, float radius, const Vec3& dir, float maxDistance, RayHit* hit, int mask);
  std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, int mask);
  Bounds ColliderBounds(const ColliderState& s) const;
  void FillHit(RayHit& out, ColliderState& s, const Vec3& point, const Vec3& normal, float distance,
               int triangle) const;

  // Character controllers
  struct SweepHit {
    float distance = 0.f;
    Vec3 normal{0.f};
    Vec3 point{0.f};
    ColliderState* collider = nullptr;
  };
  bool SweepController(ColliderState& s, const Vec3& from, const Vec3& dir, float distance, SweepHit& hit);
  void RecoverController(ColliderState& s, Vec3& position);
  void PlaceController(ColliderState& s, const Vec3& capsuleCenter);
  Vec3 ControllerCenter(const ColliderState& s) const;
};

// Shared filter for rays, sweeps and overlap tests: which colliders a query can see.
bool QueryVisible(const ColliderState& s, int layerMask);
inline Owner* OwnerOf(const btCollisionObject* o) { return o ? static_cast<Owner*>(o->getUserPointer()) : nullptr; }

std::unique_ptr<btCollisionShape> BuildShape(const Collider::Shape& d, const Vec3& scale);

}  // namespace detail
}  // namespace eng
