// Ray casts, sphere casts, overlap tests and bounds.
#include <algorithm>
#include <cmath>

#include "core/GameObject.h"
#include "core/Log.h"
#include "physics/Physics.h"
#include "physics/PhysicsInternal.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

namespace eng {
namespace detail {

namespace {
// Bullet needs finite end points; this is far past any scene.
constexpr float kMaxQueryDistance = 100000.f;

// Gate shared by the casts. On success `unit` holds the normalised direction and `maxDistance` is
// clamped in place, so callers must use the changed value afterwards. A direction of (0,0,5) with
// an infinite distance gives unit (0,0,1) and 100000. On false `unit` is not set.
bool CheckRay(const char* what, const Vec3& origin, const Vec3& dir, float& maxDistance, Vec3& unit) {
  // Infinity is refused in the vectors but allowed in `maxDistance`, where only NaN is rejected;
  // the clamp below turns it into a finite length.
  if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z) || !std::isfinite(dir.x) ||
      !std::isfinite(dir.y) || !std::isfinite(dir.z) || std::isnan(maxDistance)) {
    Log::Warning(std::string(what) + ": origin, direction and distance must be numbers; nothing is hit");
    return false;
  }
  float len = glm::length(dir);
  if (len < 1e-12f) {
    Log::Warning(std::string(what) + ": zero direction; nothing is hit");
    return false;
  }
  // A zero or negative distance is an ordinary miss, so unlike the cases above it returns without
  // a warning.
  if (maxDistance <= 0.f) return false;
  unit = dir / len;
  maxDistance = std::min(maxDistance, kMaxQueryDistance);
  return true;
}

// Keeps the nearest visible hit of one ray. `w` must be set before the cast because each result is
// resolved through it. `best` stays null until a hit is accepted, and is then updated together
// with the fraction, normal and triangle, so they always describe the same hit.
struct RayCallback : btCollisionWorld::RayResultCallback {
  const WorldImpl* w = nullptr;
  int mask = ~0;
  ColliderState* best = nullptr;
  btVector3 normal;
  int triangle = -1;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    Owner* o = OwnerOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
    if (!o) return false;
    // A body's parts can differ in visibility, so the whole body is let through here and the part
    // actually struck is tested in addSingleResult.
    if (o->isBody) return true;  // parts are checked one by one
    return QueryVisible(*static_cast<ColliderState*>(o), mask);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // The index has two meanings. On a body it is the child of the compound shape, which Resolve
    // needs to find the part; on a lone collider it is the triangle, which goes to the caller.
    // Without shape info it is -1.
    int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    bool body = OwnerOf(r.m_collisionObject) && OwnerOf(r.m_collisionObject)->isBody;
    ColliderState* s = w->Resolve(r.m_collisionObject, body ? index : -1);
    // Returning the old fraction leaves the ray unshortened, so a hidden collider does not block a
    // visible one behind it.
    if (!s || !QueryVisible(*s, mask)) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    best = s;
    triangle = body ? -1 : index;
    // A normal in the object's own space is turned by the rotation alone; a direction must not
    // pick up the object's position.
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return r.m_hitFraction;
  }
};

// The nearest hit on each collider.
struct RayAllCallback : btCollisionWorld::RayResultCallback {
  const WorldImpl* w = nullptr;
  int mask = ~0;
  struct Entry {
    ColliderState* s;
    float fraction;
    btVector3 normal;
    int triangle;
  };
  // Holds at most one entry per collider, in the order Bullet reports them; RaycastAll sorts them
  // later.
  std::vector<Entry> hits;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    Owner* o = OwnerOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
    if (!o) return false;
    if (o->isBody) return true;
    return QueryVisible(*static_cast<ColliderState*>(o), mask);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    bool body = OwnerOf(r.m_collisionObject) && OwnerOf(r.m_collisionObject)->isBody;
    ColliderState* s = w->Resolve(r.m_collisionObject, body ? index : -1);
    if (!s || !QueryVisible(*s, mask)) return m_closestHitFraction;
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // A mesh can be struck at several triangles, so the entry is looked up by collider and
    // replaced only by a nearer hit: fractions 0.6 and then 0.3 leave one entry at 0.3. Parts of
    // one body resolve to different states and keep separate entries.
    auto it = std::find_if(hits.begin(), hits.end(), [&](const Entry& e) { return e.s == s; });
    if (it == hits.end())
      hits.push_back({s, r.m_hitFraction, n, body ? -1 : index});
    else if (r.m_hitFraction < it->fraction)
      *it = {s, r.m_hitFraction, n, body ? -1 : index};
    m_collisionObject = r.m_collisionObject;
    return m_closestHitFraction;  // stays 1: see everything along the ray
  }
};

// Returns the normal on the side the cast came from. With a direction of (0,0,1), a normal of
// (0,0,1) has dot product 1 and is flipped to point along -Z; one at right angles to the ray is
// left alone.
Vec3 FacingNormal(const btVector3& n, const Vec3& dir) {
  Vec3 v = Normalized(ToVec(n));
  return glm::dot(v, dir) > 0.f ? -v : v;
}
}  // namespace

void WorldImpl::FillHit(RaycastHit& out, ColliderState& s, const Vec3& point, const Vec3& normal, float distance,
                        int triangle) const {
  out.point = point;
  out.normal = normal;
  out.distance = distance;
  out.collider = s.collider;
  out.rigidbody = s.body ? s.body->rb : nullptr;
  // Hits on a part of a body report the body's transform; a collider without a body reports its
  // own.
  out.transform = out.rigidbody ? &out.rigidbody->transform() : &s.collider->transform();
  out.triangleIndex = triangle;
}

bool WorldImpl::Raycast(const Vec3& origin, const Vec3& dir, float maxDistance, RaycastHit* hit, int mask) {
  Vec3 unit;
  // Runs first so that refused input costs no sync or cast, and because the end point below needs
  // the clamped distance: an infinite one would give an end point Bullet cannot use.
  if (!CheckRay("Raycast", origin, dir, maxDistance, unit)) return false;
  EnsureSynced();
  btVector3 from = ToBt(origin), to = ToBt(origin + unit * maxDistance);
  RayCallback cb;
  cb.w = this;
  cb.mask = mask;
  // Makes Bullet test the ray against convex shapes with its GJK convex cast instead of the
  // default subsimplex one.
  cb.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  world.rayTest(from, to, cb);
  // On a miss the caller's `hit` is left untouched.
  if (!cb.best) return false;
  if (hit) {
    // The fraction runs from 0 at the origin to 1 at the clamped end, so with a distance of 50 a
    // fraction of 0.2 means 10 units along the ray.
    float f = cb.m_closestHitFraction;
    FillHit(*hit, *cb.best, origin + unit * (maxDistance * f), FacingNormal(cb.normal, unit), maxDistance * f,
            cb.triangle);
  }
  return true;
}

std::vector<RaycastHit> WorldImpl::RaycastAll(const Vec3& origin, const Vec3& dir, float maxDistance, int mask) {
  std::vector<RaycastHit> out;
  Vec3 unit;
  if (!CheckRay("RaycastAll", origin, dir, maxDistance, unit)) return out;
  EnsureSynced();
  RayAllCallback cb;
  cb.w = this;
  cb.mask = mask;
  world.rayTest(ToBt(origin), ToBt(origin + unit * maxDistance), cb);
  // Bullet visits objects in broadphase order, not by distance, so nearest first has to be made
  // here. Every entry shares the same ray length, so comparing fractions is enough.
  std::sort(cb.hits.begin(), cb.hits.end(), [](auto& a, auto& b) { return a.fraction < b.fraction; });
  for (auto& e : cb.hits) {
    RaycastHit h;
    FillHit(h, *e.s, origin + unit * (maxDistance * e.fraction), FacingNormal(e.normal, unit),
            maxDistance * e.fraction, e.triangle);
    out.push_back(h);
  }
  return out;
}

namespace {
// Sweep counterpart of RayCallback: the same two-stage filter and nearest-hit rule, but it also
// records the contact point, which cannot be worked out from the fraction because that gives only
// the sphere's centre.
struct SphereCastCallback : btCollisionWorld::ConvexResultCallback {
  const WorldImpl* w = nullptr;
  int mask = ~0;
  ColliderState* best = nullptr;
  btVector3 normal, point;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    Owner* o = OwnerOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
    if (!o) return false;
    if (o->isBody) return true;
    return QueryVisible(*static_cast<ColliderState*>(o), mask);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    // Keeping the old fraction lets the sweep go on to colliders further along.
    if (r.m_hitFraction <= 0.f) return m_closestHitFraction;  // overlapping at the start
    int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    bool body = OwnerOf(r.m_hitCollisionObject) && OwnerOf(r.m_hitCollisionObject)->isBody;
    ColliderState* s = w->Resolve(r.m_hitCollisionObject, body ? index : -1);
    if (!s || !QueryVisible(*s, mask)) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    best = s;
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    point = r.m_hitPointLocal;
    return r.m_hitFraction;
  }
};
}  // namespace

bool WorldImpl::SphereCast(const Vec3& origin, float radius, const Vec3& dir, float maxDistance, RaycastHit* hit,
                           int mask) {
  Vec3 unit;
  if (!CheckRay("SphereCast", origin, dir, maxDistance, unit)) return false;
  // Written as a negated comparison so that a NaN radius is refused as well.
  if (!(radius > 0.f)) {
    Log::Warning("SphereCast: radius must be positive; nothing is hit");
    return false;
  }
  EnsureSynced();
  btSphereShape sphere(radius);
  SphereCastCallback cb;
  cb.w = this;
  cb.mask = mask;
  btTransform from(btQuaternion::getIdentity(), ToBt(origin));
  btTransform to(btQuaternion::getIdentity(), ToBt(origin + unit * maxDistance));
  world.convexSweepTest(&sphere, from, to, cb);
  if (!cb.best) return false;
  if (hit) {
    // This is how far the sphere's centre travels, not the distance to the contact point. With a
    // distance of 20 and a fraction of 0.25 the centre moves 5 units, while the point reported
    // lies on the sphere's surface. The triangle is always given as -1.
    float d = maxDistance * cb.m_closestHitFraction;
    FillHit(*hit, *cb.best, ToVec(cb.point), FacingNormal(cb.normal, unit), d, -1);
  }
  return true;
}

namespace {
// Collects each visible collider touching a probe object. `probe` must be set as well as `w`,
// since it is how a contact's two sides are told apart.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
  const WorldImpl* w = nullptr;
  const btCollisionObject* probe = nullptr;
  int mask = ~0;
  std::vector<ColliderState*> found;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    Owner* o = OwnerOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
    if (!o) return false;
    if (o->isBody) return true;
    return QueryVisible(*static_cast<ColliderState*>(o), mask);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    // Bullet can also report points where the shapes are near but still apart, with a positive
    // distance. Exactly touching, at 0, counts as an overlap.
    if (cp.getDistance() > 0.f) return 0;
    // The probe may come as either side of the pair, so the other object and its child index must
    // be taken from the same, opposite side.
    bool probeFirst = w0->getCollisionObject() == probe;
    const btCollisionObject* other = probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
    int index = probeFirst ? index1 : index0;
    bool body = OwnerOf(other) && OwnerOf(other)->isBody;
    ColliderState* s = w->Resolve(other, body ? index : -1);
    // One collider can yield several contact points, hence the search before adding it.
    if (s && QueryVisible(*s, mask) && std::find(found.begin(), found.end(), s) == found.end()) found.push_back(s);
    return 0;
  }
};
}  // namespace

std::vector<Collider*> WorldImpl::OverlapSphere(const Vec3& center, float radius, int mask) {
  std::vector<Collider*> out;
  if (!(radius > 0.f) || !std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(center.z)) {
    Log::Warning("OverlapSphere: needs a finite centre and a positive radius; nothing is found");
    return out;
  }
  EnsureSynced();
  btSphereShape sphere(radius);
  // A temporary object that is never added to the world; it only carries the sphere and its
  // position into contactTest.
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  OverlapCallback cb;
  cb.w = this;
  cb.probe = &probe;
  cb.mask = mask;
  world.contactTest(&probe, cb);
  // The result follows the order in which contacts were reported, not distance from the centre.
  for (ColliderState* s : cb.found) out.push_back(s->collider);
  return out;
}

Bounds WorldImpl::ColliderBounds(const ColliderState& s) const {
  if (!s.shape) return {s.pose.position, Vec3(0.f)};
  btTransform t;
  // A part is placed from the live body pose and its offset within the body, so the bounds follow
  // the simulation; other colliders use their own recorded pose.
  if (s.part >= 0 && s.body && s.body->body)
    t = s.body->body->getWorldTransform() * s.local;
  else
    t = s.WorldTransform(s.pose);
  btVector3 mn, mx;
  s.shape->getAabb(t, mn, mx);
  // Turns corners into centre and half size: (0,0,0) and (2,4,6) give centre (1,2,3) and extents
  // (1,2,3).
  return {ToVec((mn + mx) * 0.5f), ToVec((mx - mn) * 0.5f)};
}

}  // namespace detail

// ---------------------------------------------------------------- facade

namespace {
PhysicsWorld* WorldFor(const char* what) {
  PhysicsWorld* w = PhysicsWorld::Get();
  static Engine* warned = nullptr;
  // Only the last engine warned about is remembered, so repeated queries in one engine log a
  // single line rather than one per call.
  if (!w && Engine::Current() != warned) {
    warned = Engine::Current();
    Log::Warning(std::string("Physics.") + what + ": no physics world in this engine; nothing is hit");
  }
  return w;
}
}  // namespace

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit* hit, int layerMask) {
  PhysicsWorld* w = WorldFor("Raycast");
  return w && w->Raycast(origin, direction, maxDistance, hit, layerMask);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                            int layerMask) {
  PhysicsWorld* w = WorldFor("RaycastAll");
  return w ? w->RaycastAll(origin, direction, maxDistance, layerMask) : std::vector<RaycastHit>{};
}

bool Physics::Linecast(const Vec3& start, const Vec3& end, RaycastHit* hit, int layerMask) {
  Vec3 d = end - start;
  float len = glm::length(d);
  // Coincident points give no direction, so this is a quiet miss before the world is even looked
  // up.
  if (len <= 0.f) return false;
  PhysicsWorld* w = WorldFor("Linecast");
  // The unnormalised difference can be passed because the cast normalises it; its length is the
  // limit. From (0,0,0) to (3,0,4) the ray stops after 5 units.
  return w && w->Raycast(start, d, len, hit, layerMask);
}

bool Physics::SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit* hit, float maxDistance,
                         int layerMask) {
  PhysicsWorld* w = WorldFor("SphereCast");
  // The distance and `hit` swap places between this signature and the world's.
  return w && w->SphereCast(origin, radius, direction, maxDistance, hit, layerMask);
}

std::vector<Collider*> Physics::OverlapSphere(const Vec3& center, float radius, int layerMask) {
  PhysicsWorld* w = WorldFor("OverlapSphere");
  return w ? w->OverlapSphere(center, radius, layerMask) : std::vector<Collider*>{};
}

Vec3 Physics::gravity() {
  PhysicsWorld* w = PhysicsWorld::Get();
  // Reading gravity without a world is not an error: it gives the default and logs nothing.
  return w ? w->gravity() : Vec3(0.f, -9.81f, 0.f);
}

void Physics::SetGravity(const Vec3& g) {
  // Without a world the value is dropped with a warning, not kept for a later one.
  if (PhysicsWorld* w = WorldFor("SetGravity")) w->SetGravity(g);
}

void Physics::SyncTransforms() {
  if (PhysicsWorld* w = PhysicsWorld::Get()) w->SyncTransforms();
}

}  // namespace eng
