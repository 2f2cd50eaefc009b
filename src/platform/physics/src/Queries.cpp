// Ray casts, sphere casts, overlap tests and bounds.
#include <algorithm>
#include <cmath>

#include "core/SceneObject.h"
#include "core/Log.h"
#include "physics/Physics.h"
#include "PhysicsInternal.h"


namespace eng {
namespace detail {

namespace {
// Bullet needs finite end points; this is far past any scene.
constexpr float kMaxQueryDistance = 100000.f;

// Turns caller input into a unit direction and a bounded distance. `unit` and `maxDistance` are
// written only on the path that returns true. A direction of (0, 3, 4) has length 5 and becomes
// (0, 0.6, 0.8).
bool CheckRay(const char* what, const Vec3& origin, const Vec3& dir, float& maxDistance, Vec3& unit) {
  // Distance is tested only for NaN, because an infinite one is legal and gets clamped below.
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
  // A zero or negative distance is an ordinary miss, so it logs nothing.
  if (maxDistance <= 0.f) return false;
  unit = dir / len;
  // The clamp goes back to the caller by reference, since hit fractions are later multiplied by
  // this same length.
  maxDistance = std::min(maxDistance, kMaxQueryDistance);
  return true;
}

// Exact ray tests against the primitive shapes, in the shape's own frame with a unit direction.
// Each gives the entry distance and the outward normal; a ray that starts inside gives no hit.
bool RayBox(const btVector3& o, const btVector3& d, const btVector3& he, float maxT, float& t, btVector3& n) {
  // Slab method: [tmin, tmax] is the stretch of the ray inside all slabs handled so far, and
  // `axis` is the slab entered last, whose face is the one hit.
  float tmin = -BT_LARGE_FLOAT, tmax = BT_LARGE_FLOAT;
  int axis = -1;
  for (int i = 0; i < 3; ++i) {
    if (std::abs(d[i]) < 1e-12f) {
      // A ray parallel to this slab either misses the box outright or is not limited by the slab;
      // dividing by d[i] here would blow up.
      if (std::abs(o[i]) > he[i]) return false;
      continue;
    }
    float inv = 1.f / d[i];
    float t1 = (-he[i] - o[i]) * inv, t2 = (he[i] - o[i]) * inv;
    // With a negative direction the far face comes out first, so the pair is put in entry, exit
    // order.
    if (t1 > t2) std::swap(t1, t2);
    if (t1 > tmin) {
      tmin = t1;
      axis = i;
    }
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return false;
  }
  // A negative tmin means the origin is inside the box or the box is behind. From (-3, 0, 0) along
  // +x into half extents of 1, the x slab gives 2 and 4, so t is 2 and the normal is -x.
  if (axis < 0 || tmin < 0.f || tmin > maxT) return false;
  t = tmin;
  n.setValue(0, 0, 0);
  n[axis] = d[axis] > 0.f ? -1.f : 1.f;
  return true;
}

// Solves t*t + 2*b*t + c = 0, which needs `d` to be unit length. From (0, 0, -5) along +z with r =
// 2: c = 21, b = -5, disc = 4, so t = 3 and the normal is (0, 0, -1).
bool RaySphere(const btVector3& o, const btVector3& d, float r, float maxT, float& t, btVector3& n) {
  float c = o.dot(o) - r * r;
  if (c < 0.f) return false;  // inside
  float b = o.dot(d);
  if (b > 0.f) return false;  // heading away
  float disc = b * b - c;
  if (disc < 0.f) return false;
  // The nearer root. It cannot be negative, because c >= 0 and b <= 0 hold by now.
  t = -b - std::sqrt(disc);
  if (t > maxT) return false;
  n = (o + d * t) / r;
  return true;
}

// The capsule is a core segment from -h to h on axis `up`, swept by r. The side wall is tried
// first, then both end spheres, with `best` shrinking from maxT as hits are found.
bool RayCapsule(const btVector3& o, const btVector3& d, int up, float h, float r, float maxT, float& t,
                btVector3& n) {
  btVector3 a(0, 0, 0);
  a[up] = 1.f;
  // Inside when the origin is within r of the core segment.
  float oa = std::clamp(o[up], -h, h);
  if ((o - a * oa).length2() < r * r) return false;
  bool found = false;
  float best = maxT;
  // Dropping the axis component turns the side wall into a circle test in the plane across the
  // axis.
  btVector3 dp = d - a * d[up], op = o - a * o[up];
  float A = dp.dot(dp);
  // A ray running along the axis has almost no component across it, so it can only enter through a
  // cap.
  if (A > 1e-12f) {
    float B = op.dot(dp), C = op.dot(op) - r * r;
    float disc = B * B - A * C;
    if (disc >= 0.f) {
      float tc = (-B - std::sqrt(disc)) / A;
      float y = o[up] + tc * d[up];
      // The quadratic describes an endless cylinder, so the hit counts only between the cap
      // centres. With h = 1, r = 0.5, a ray from (-3, 0.5, 0) along +x and y as the axis, tc is
      // 2.5 and y is 0.5, which is kept.
      if (tc >= 0.f && tc <= best && std::abs(y) <= h) {
        best = tc;
        n = (op + dp * tc) / r;
        found = true;
      }
    }
  }
  for (float side : {h, -h}) {
    float ts;
    btVector3 ns;
    if (RaySphere(o - a * side, d, r, best, ts, ns)) {
      float y = o[up] + ts * d[up];
      // Only the outer half of each end sphere is capsule surface; the inner half lies within the
      // cylinder.
      if ((side > 0.f ? y >= h : y <= -h) && ts <= best) {
        best = ts;
        n = ns;
        found = true;
      }
    }
  }
  if (found) t = best;
  return found;
}

// `t` is a distance in world units along the unit ray. `triangle` is -1 for boxes, spheres and
// capsules.
struct ShapeHit {
  float t;
  btVector3 normal;  // world
  int triangle;
};

// Tests one shape placed at `xf`; `d` is a unit world direction.
bool RayShape(const btCollisionShape* shape, const btTransform& xf, const btVector3& from, const btVector3& d,
              float maxT, btCollisionObject* object, ShapeHit& out) {
  const btMatrix3x3& basis = xf.getBasis();
  btVector3 lo = (from - xf.getOrigin()) * basis;  // row vector times basis: the inverse rotation
  // Rotation keeps lengths, so `ld` is still a unit vector and the t found in the local frame is
  // also the world distance.
  btVector3 ld = d * basis;
  float t;
  btVector3 n;
  bool hit = false;
  switch (shape->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE:
      // Bullet stores box extents reduced by the collision margin; this getter gives the full size
      // back.
      hit = RayBox(lo, ld, static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(), maxT, t, n);
      break;
    case SPHERE_SHAPE_PROXYTYPE:
      hit = RaySphere(lo, ld, static_cast<const btSphereShape*>(shape)->getRadius(), maxT, t, n);
      break;
    case CAPSULE_SHAPE_PROXYTYPE: {
      auto* c = static_cast<const btCapsuleShape*>(shape);
      hit = RayCapsule(lo, ld, c->getUpAxis(), c->getHalfHeight(), c->getRadius(), maxT, t, n);
      break;
    }
    default: {
      // Triangle meshes: Bullet's own tree walk.
      struct Closest : btCollisionWorld::ClosestRayResultCallback {
        using ClosestRayResultCallback::ClosestRayResultCallback;
        int triangle = -1;
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
          // Bullet reports only hits at least as close as the current closest, so the last index
          // stored belongs to the hit the base class keeps.
          triangle = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
          return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
        }
      };
      Closest cb(from, from + d * maxT);
      btTransform a(btQuaternion::getIdentity(), from), b(btQuaternion::getIdentity(), from + d * maxT);
      btCollisionWorld::rayTestSingle(a, b, object, shape, xf, cb);
      if (!cb.hasHit()) return false;
      // Bullet gives a fraction from 0 to 1 of the segment, scaled here to a distance like the
      // primitive tests return.
      out.t = cb.m_closestHitFraction * maxT;
      out.normal = cb.m_hitNormalWorld;
      out.triangle = cb.triangle;
      return true;
    }
  }
  if (!hit) return false;
  out.t = t;
  out.normal = basis * n;
  out.triangle = -1;
  return true;
}

// Walks the broadphase along the ray and tests every visible collider it passes.
template <class Fn>
struct RayWalk : btBroadphaseRayCallback {
  const WorldImpl* w;
  btVector3 from, dir;
  float maxT;
  int mask;
  Fn fn;
  RayWalk(const WorldImpl* world, const btVector3& f, const btVector3& d, float m, int layers, Fn f2)
      : w(world), from(f), dir(d), maxT(m), mask(layers), fn(std::move(f2)) {
    for (int i = 0; i < 3; ++i) {
      // Bullet's tree walk uses these inverses for its box tests; a large value stands in for
      // division by zero.
      m_rayDirectionInverse[i] = dir[i] == 0.f ? BT_LARGE_FLOAT : 1.f / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0.f;
    }
    // The limit is measured along `dir`, so it equals the distance only because `dir` has unit
    // length.
    m_lambda_max = maxT;
  }
  // Every path returns true, so the walk goes on to the end and maxT never shrinks. Choosing the
  // nearest hit is left to `fn`.
  bool process(const btBroadphaseProxy* proxy) override {
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    Owner* owner = OwnerOf(o);
    if (!owner) return true;
    ShapeHit h;
    // `isBody` decides which downcast is valid: a lone collider, or a body whose shapes sit in a
    // compound.
    if (!owner->isBody) {
      auto* s = static_cast<ColliderState*>(owner);
      if (QueryVisible(*s, mask) && RayShape(o->getCollisionShape(), o->getWorldTransform(), from, dir, maxT, o, h))
        fn(s, h);
      return true;
    }
    auto* b = static_cast<BodyState*>(owner);
    const btCompoundShape* compound = b->compound.get();
    if (!compound) return true;
    // Child i of the compound belongs to parts[i], so the two lists must keep the same order. The
    // size check keeps the index in range if the lengths differ.
    for (int i = 0; i < compound->getNumChildShapes() && static_cast<size_t>(i) < b->parts.size(); ++i) {
      ColliderState* s = b->parts[i];
      if (!s || !QueryVisible(*s, mask)) continue;
      btTransform xf = o->getWorldTransform() * compound->getChildTransform(i);
      // Visibility and hits are per part, so one body can call `fn` several times for a single
      // ray.
      if (RayShape(compound->getChildShape(i), xf, from, dir, maxT, o, h)) fn(s, h);
    }
    return true;
  }
};

// Needs a unit direction and a finite maxT, since the end point is computed from them; callers get
// both from CheckRay.
template <class Fn>
void WalkRay(const WorldImpl& w, btBroadphaseInterface* bp, const Vec3& origin, const Vec3& unit, float maxT,
             int mask, Fn fn) {
  btVector3 from = ToBt(origin), dir = ToBt(unit);
  RayWalk<Fn> walk(&w, from, dir, maxT, mask, std::move(fn));
  bp->rayTest(from, from + dir * maxT, walk);
}

Vec3 FacingNormal(const btVector3& n, const Vec3& dir) {
  Vec3 v = Normalized(ToVec(n));
  // Flips a normal that points along the ray, as when a triangle is met from behind. For dir (0,
  // 0, 1), a normal of (0, 0, 1) becomes (0, 0, -1).
  return glm::dot(v, dir) > 0.f ? -v : v;
}
}  // namespace

void WorldImpl::FillHit(RayHit& out, ColliderState& s, const Vec3& point, const Vec3& normal, float distance,
                        int triangle) const {
  out.point = point;
  out.normal = normal;
  out.distance = distance;
  out.collider = s.collider;
  out.rigidBody = s.body ? s.body->rb : nullptr;
  // A collider on a rigid body reports the body's transform, otherwise its own.
  out.transform = out.rigidBody ? &out.rigidBody->transform() : &s.collider->transform();
  out.triangleIndex = triangle;
}

bool WorldImpl::CastRay(const Vec3& origin, const Vec3& dir, float maxDistance, RayHit* hit, int mask) {
  Vec3 unit;
  if (!CheckRay("CastRay", origin, dir, maxDistance, unit)) return false;
  EnsureSynced();
  ColliderState* best = nullptr;
  ShapeHit bestHit{};
  WalkRay(*this, world.getBroadphase(), origin, unit, maxDistance, mask, [&](ColliderState* s, const ShapeHit& h) {
    // The broadphase does not visit objects in order of distance, so every hit is compared. On a
    // tie the first one found stays.
    if (!best || h.t < bestHit.t) {
      best = s;
      bestHit = h;
    }
  });
  if (!best) return false;
  // `hit` may be null for a plain yes or no query. The point uses `unit`, not `dir`, because t is
  // a distance.
  if (hit) FillHit(*hit, *best, origin + unit * bestHit.t, FacingNormal(bestHit.normal, unit), bestHit.t,
                   bestHit.triangle);
  return true;
}

std::vector<RayHit> WorldImpl::CastRayAll(const Vec3& origin, const Vec3& dir, float maxDistance, int mask) {
  std::vector<RayHit> out;
  Vec3 unit;
  if (!CheckRay("CastRayAll", origin, dir, maxDistance, unit)) return out;
  EnsureSynced();
  std::vector<std::pair<ColliderState*, ShapeHit>> hits;
  WalkRay(*this, world.getBroadphase(), origin, unit, maxDistance, mask,
          [&](ColliderState* s, const ShapeHit& h) { hits.push_back({s, h}); });
  // Nearest first. Hits at equal distance come in no fixed order, as std::sort is not stable.
  std::sort(hits.begin(), hits.end(), [](auto& a, auto& b) { return a.second.t < b.second.t; });
  for (auto& [s, h] : hits) {
    RayHit r;
    FillHit(r, *s, origin + unit * h.t, FacingNormal(h.normal, unit), h.t, h.triangle);
    out.push_back(r);
  }
  return out;
}

namespace {
struct SphereCastCallback : btCollisionWorld::ConvexResultCallback {
  const WorldImpl* w = nullptr;
  int mask = ~0;
  ColliderState* best = nullptr;
  btVector3 normal, point;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    Owner* o = OwnerOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
    if (!o) return false;
    // A body's parts may differ in visibility, so the body passes here and the part is checked
    // once the hit names it.
    if (o->isBody) return true;
    return QueryVisible(*static_cast<ColliderState*>(o), mask);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    // Returning the current fraction unchanged ignores this hit and lets the sweep carry on to
    // later ones.
    if (r.m_hitFraction <= 0.f) return m_closestHitFraction;  // overlapping at the start
    int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    bool body = OwnerOf(r.m_hitCollisionObject) && OwnerOf(r.m_hitCollisionObject)->isBody;
    // The index selects a part for bodies. Lone colliders pass -1, so a mesh's triangle number is
    // not taken for a part.
    ColliderState* s = w->Resolve(r.m_hitCollisionObject, body ? index : -1);
    if (!s || !QueryVisible(*s, mask)) return m_closestHitFraction;
    // Recorded only after the visibility test, so a hidden part cannot cut the sweep short for
    // what lies behind it.
    m_closestHitFraction = r.m_hitFraction;
    best = s;
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // Despite its name, Bullet fills this field with a world space point in convex sweeps.
    point = r.m_hitPointLocal;
    return r.m_hitFraction;
  }
};
}  // namespace

bool WorldImpl::CastSphere(const Vec3& origin, float radius, const Vec3& dir, float maxDistance, RayHit* hit,
                           int mask) {
  Vec3 unit;
  if (!CheckRay("CastSphere", origin, dir, maxDistance, unit)) return false;
  // Written as a negated test so that NaN is rejected too.
  if (!(radius > 0.f)) {
    Log::Warning("CastSphere: radius must be positive; nothing is hit");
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
    // This is how far the sphere's centre travels, not the distance to the contact point. A unit
    // sphere at height 5 cast 10 down onto ground at 0 stops at a fraction of about 0.4, so d is
    // about 4.
    float d = maxDistance * cb.m_closestHitFraction;
    FillHit(*hit, *cb.best, ToVec(cb.point), FacingNormal(cb.normal, unit), d, -1);
  }
  return true;
}

namespace {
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
    // Positive distance is a gap between the shapes; zero, just touching, counts as overlap.
    if (cp.getDistance() > 0.f) return 0;
    // Bullet may pass the pair in either order, so the probe is found by address and the index
    // taken from the other side.
    bool probeFirst = w0->getCollisionObject() == probe;
    const btCollisionObject* other = probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
    int index = probeFirst ? index1 : index0;
    bool body = OwnerOf(other) && OwnerOf(other)->isBody;
    ColliderState* s = w->Resolve(other, body ? index : -1);
    // One collider can produce many contact points but is listed once.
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
  // The probe is never added to the world. It and its shape live on the stack and only need to
  // outlast contactTest.
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  OverlapCallback cb;
  cb.w = this;
  cb.probe = &probe;
  cb.mask = mask;
  world.contactTest(&probe, cb);
  for (ColliderState* s : cb.found) out.push_back(s->collider);
  return out;
}

Bounds WorldImpl::ColliderBounds(const ColliderState& s) const {
  // Without a shape the bounds shrink to a point at the pose.
  if (!s.shape) return {s.pose.position, Vec3(0.f)};
  btTransform t;
  // A part of a live body follows the simulated body transform; otherwise the collider's own pose
  // places it.
  if (s.part >= 0 && s.body && s.body->body)
    t = s.body->body->getWorldTransform() * s.local;
  else
    t = s.WorldTransform(s.pose);
  btVector3 mn, mx;
  s.shape->getAabb(t, mn, mx);
  // Centre and half size: corners (-1, 0, 2) and (3, 2, 4) give (1, 1, 3) and (2, 1, 1).
  return {ToVec((mn + mx) * 0.5f), ToVec((mx - mn) * 0.5f)};
}

}  // namespace detail

// ---------------------------------------------------------------- facade

namespace {
PhysicsWorld* WorldFor(const char* what) {
  PhysicsWorld* w = PhysicsWorld::Get();
  // Shared by all callers, so an engine without a world warns once, not once per function. Only
  // the last engine is remembered, and with no current engine nothing is logged.
  static Engine* warned = nullptr;
  if (!w && Engine::Current() != warned) {
    warned = Engine::Current();
    Log::Warning(std::string("Physics.") + what + ": no physics world in this engine; nothing is hit");
  }
  return w;
}
}  // namespace

bool Physics::CastRay(const Vec3& origin, const Vec3& direction, float maxDistance, RayHit* hit, int layerMask) {
  PhysicsWorld* w = WorldFor("CastRay");
  return w && w->CastRay(origin, direction, maxDistance, hit, layerMask);
}

std::vector<RayHit> Physics::CastRayAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                            int layerMask) {
  PhysicsWorld* w = WorldFor("CastRayAll");
  return w ? w->CastRayAll(origin, direction, maxDistance, layerMask) : std::vector<RayHit>{};
}

bool Physics::CastSegment(const Vec3& start, const Vec3& end, RayHit* hit, int layerMask) {
  Vec3 d = end - start;
  float len = glm::length(d);
  // Equal end points return before the world lookup, so they cause no warning.
  if (len <= 0.f) return false;
  PhysicsWorld* w = WorldFor("CastSegment");
  // `d` goes in unnormalised because the world's cast normalises it; `len` keeps the hit within
  // the segment.
  return w && w->CastRay(start, d, len, hit, layerMask);
}

bool Physics::CastSphere(const Vec3& origin, float radius, const Vec3& direction, RayHit* hit, float maxDistance,
                         int layerMask) {
  PhysicsWorld* w = WorldFor("CastSphere");
  // The world's method takes maxDistance before hit, the reverse of this signature.
  return w && w->CastSphere(origin, radius, direction, maxDistance, hit, layerMask);
}

std::vector<Collider*> Physics::OverlapSphere(const Vec3& center, float radius, int layerMask) {
  PhysicsWorld* w = WorldFor("OverlapSphere");
  return w ? w->OverlapSphere(center, radius, layerMask) : std::vector<Collider*>{};
}

Vec3 Physics::gravity() {
  PhysicsWorld* w = PhysicsWorld::Get();
  // Without a world this falls back to a default pull along -y and, unlike the queries, does not
  // warn.
  return w ? w->gravity() : Vec3(0.f, -9.81f, 0.f);
}

void Physics::SetGravity(const Vec3& g) {
  if (PhysicsWorld* w = WorldFor("SetGravity")) w->SetGravity(g);
}

void Physics::SyncTransforms() {
  // Does nothing, silently, when there is no world.
  if (PhysicsWorld* w = PhysicsWorld::Get()) w->SyncTransforms();
}

}  // namespace eng
