/*
 * Moves an upright capsule through the Bullet world by sweeps, not by contact forces. Move first
 * pushes the capsule out of solids it overlaps, then sweeps it up by the step height, sideways and
 * down, and only at the end writes the result to the transform and the collision object. The
 * sweeps and the overlap test run through Bullet callbacks that skip triggers and the controller's
 * own hierarchy. All of this works on the capsule's centre, which ControllerCenter and
 * PlaceController convert from and to the transform's position. Ground found by the downward sweep
 * sets grounded_, which the next Move reads when it decides whether to step.
 */
#include "physics/CharacterController.h"

#include <algorithm>
#include <cmath>

#include "core/Engine.h"
#include "core/SceneObject.h"
#include "core/Log.h"
#include "core/Transform.h"
#include "PhysicsInternal.h"

namespace eng {

using detail::ToBt;
using detail::ToVec;

Collider::Shape CharacterController::DescribeShape() const {
  Shape s;
  s.kind = Shape::Kind::Character;
  s.radius = radius;
  s.height = height;
  s.axis = 1;
  return s;
}

namespace detail {

namespace {
bool OwnHierarchy(const Transform& t, const Transform& root) { return t.IsChildOf(&root); }

// Nearest solid obstacle of a swept capsule, skipping the controller's own objects and surfaces
// it is leaving.
struct ControllerSweep : btCollisionWorld::ConvexResultCallback {
  const WorldImpl* w = nullptr;
  const ColliderState* self = nullptr;
  btVector3 dir;
  ColliderState* best = nullptr;
  btVector3 normal, point;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    Owner* owner = OwnerOf(o);
    if (!owner || o == self->object.get()) return false;
    const Transform& root = self->collider->transform();
    if (owner->isBody) return !OwnHierarchy(static_cast<BodyState*>(owner)->rb->transform(), root);
    auto* s = static_cast<ColliderState*>(owner);
    return !s->trigger && !OwnHierarchy(s->collider->transform(), root);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // Keeps only surfaces that face the motion. Returning the fraction unchanged ignores the hit,
    // so a capsule touching a wall can still move along it or away from it.
    if (n.fuzzyZero() || n.dot(dir) >= -1e-4f) return m_closestHitFraction;
    // For a compound this field holds the child index, for a mesh a triangle number, so it is
    // passed to Resolve only for bodies.
    int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    bool body = OwnerOf(r.m_hitCollisionObject) && OwnerOf(r.m_hitCollisionObject)->isBody;
    ColliderState* s = w->Resolve(r.m_hitCollisionObject, body ? index : -1);
    if (!s || s->trigger) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    best = s;
    normal = n.normalized();
    point = r.m_hitPointLocal;
    return r.m_hitFraction;
  }
};

// Keeps the deepest contact and the push that undoes it. Since deepest starts at 0, contacts with
// a gap are ignored.
struct ControllerOverlap : btCollisionWorld::ContactResultCallback {
  const ColliderState* self = nullptr;
  float deepest = 0.f;
  btVector3 push{0, 0, 0};

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    Owner* owner = OwnerOf(o);
    if (!owner || o == self->object.get()) return false;
    const Transform& root = self->collider->transform();
    if (owner->isBody) {
      auto* b = static_cast<BodyState*>(owner);
      // Dynamic bodies get out of the way themselves.
      return b->kinematic && !OwnHierarchy(b->rb->transform(), root);
    }
    auto* s = static_cast<ColliderState*>(owner);
    return !s->trigger && !OwnHierarchy(s->collider->transform(), root);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    float d = cp.getDistance();
    if (d >= deepest) return 0;
    deepest = d;
    // The normal points from the second object toward the first.
    btVector3 n = w0->getCollisionObject() == self->object.get() ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
    push = n * -d;
    return 0;
  }
};
}  // namespace

Vec3 WorldImpl::ControllerCenter(const ColliderState& s) const {
  if (s.object) return ToVec(s.object->getWorldTransform().getOrigin());
  return ToVec(s.WorldTransform(s.pose).getOrigin());
}

// Undoes the offset WorldTransform adds for a controller: scaled but not rotated. The pose is read
// back at once, so the next sync sees no move, and the object must therefore be placed here.
void WorldImpl::PlaceController(ColliderState& s, const Vec3& capsuleCenter) {
  Transform& t = s.collider->transform();
  t.SetPosition(capsuleCenter - s.pose.scale * s.collider->center);
  UpdatePose(t, s.pose, s.source);
  if (s.object) {
    s.object->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(capsuleCenter)));
    if (s.added) world.updateSingleAabb(s.object.get());
  }
}

// dir must have unit length, because the distance comes from the fraction alone: fraction 0.25 of
// a 0.8 sweep is a hit at 0.2.
bool WorldImpl::SweepController(ColliderState& s, const Vec3& from, const Vec3& dir, float distance, SweepHit& hit) {
  if (!s.shape || !s.shape->isConvex() || distance <= 0.f) return false;
  ControllerSweep cb;
  cb.w = this;
  cb.self = &s;
  cb.dir = ToBt(dir);
  btTransform a(btQuaternion::getIdentity(), ToBt(from));
  btTransform b(btQuaternion::getIdentity(), ToBt(from + dir * distance));
  world.convexSweepTest(static_cast<btConvexShape*>(s.shape.get()), a, b, cb);
  if (!cb.best) return false;
  hit.distance = cb.m_closestHitFraction * distance;
  hit.normal = ToVec(cb.normal);
  hit.point = ToVec(cb.point);
  hit.collider = cb.best;
  return true;
}

// Resolves one overlap per pass, the deepest, because leaving one solid can press the capsule into
// another. Only the collision object moves here; the transform follows in PlaceController.
void WorldImpl::RecoverController(ColliderState& s, Vec3& position) {
  if (!s.object) return;
  for (int i = 0; i < 4; ++i) {
    s.object->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(position)));
    ControllerOverlap cb;
    cb.self = &s;
    world.contactTest(s.object.get(), cb);
    if (cb.deepest > -1e-4f) break;
    position += ToVec(cb.push) * 1.001f;
  }
}

}  // namespace detail

CollisionFlags CharacterController::Move(const Vec3& motion) {
  if (!std::isfinite(motion.x) || !std::isfinite(motion.y) || !std::isfinite(motion.z)) {
    Log::Warning("CharacterController.Move on " + sceneObject().name + ": motion is not a finite vector; ignored");
    return CollisionFlags::None;
  }
  if (!state_) {
    Log::Warning("CharacterController.Move called on inactive controller " + sceneObject().name);
    return CollisionFlags::None;
  }
  detail::WorldImpl& w = *state_->world;
  // The sync may also build the collision object, so s.object is checked only afterwards.
  w.EnsureSynced();
  detail::ColliderState& s = *state_;
  if (!s.object) return CollisionFlags::None;

  float dt = Engine::Get().frameTime();
  if (glm::length(motion) < minMoveDistance) {
    velocity_ = Vec3(0.f);
    return CollisionFlags::None;
  }
  Vec3 start = w.ControllerCenter(s);
  Vec3 pos = start;
  w.RecoverController(s, pos);

  const float skin = std::max(0.f, skinWidth);
  // Compared with the normal's y: a limit of 45 degrees asks for at least 0.707.
  const float walkable = std::cos(Clamp(slopeLimit, 0.f, 90.f) * kDeg2Rad);
  CollisionFlags flags = CollisionFlags::None;
  enum class Phase { Up, Side, Down };

  // Moves by `delta`, stopping `skin` short of obstacles and sliding along them.
  auto slide = [&](Vec3 delta, Phase phase) {
    for (int iter = 0; iter < 4; ++iter) {
      float len = glm::length(delta);
      if (len < 1e-6f) return;
      Vec3 dir = delta / len;
      detail::WorldImpl::SweepHit hit;
      if (!w.SweepController(s, pos, dir, len + skin, hit)) {
        pos += delta;
        return;
      }
      // With len 1, skin 0.08 and a hit at 0.5, the capsule advances 0.42 and 0.58 is left to
      // slide. A hit nearer than the skin gives 0, not a step back.
      float advance = Clamp(hit.distance - skin, 0.f, len);
      pos += dir * advance;
      Vec3 rest = dir * (len - advance);
      Vec3 n = hit.normal;
      bool ground = n.y >= walkable && n.y > 1e-3f;
      // Landing ends the descent, so a downward motion does not creep along a walkable slope.
      if (phase == Phase::Down && ground) {
        flags |= CollisionFlags::Below;
        return;
      }
      if (phase == Phase::Up && n.y < -0.1f) {
        flags |= CollisionFlags::Above;
        return;
      }
      if (!ground) flags |= CollisionFlags::Sides;
      if (phase == Phase::Side && !ground) {
        // A wall or a slope too steep: slide along it without climbing.
        Vec3 h(n.x, 0.f, n.z);
        float hl = glm::length(h);
        if (hl > 1e-6f) {
          h /= hl;
          rest -= h * glm::dot(rest, h);
        } else {
          rest = Vec3(0.f);
        }
        // An earlier walkable slope may have turned part of the motion upward; a wall must not
        // carry that on into a climb.
        rest.y = std::min(rest.y, 0.f);
      } else {
        rest -= n * glm::dot(rest, n);
      }
      delta = rest;
    }
  };

  Vec3 horizontal(motion.x, 0.f, motion.z);
  bool movesSideways = glm::length(horizontal) > 1e-6f;
  float raised = 0.f;
  if (movesSideways && stepOffset > 0.f && (grounded_ || motion.y <= 0.f)) {
    Vec3 before = pos;
    slide(Vec3(0.f, stepOffset, 0.f), Phase::Up);
    raised = pos.y - before.y;
    flags = CollisionFlags::None;  // touching a ceiling while stepping is not news
  }
  if (movesSideways) slide(horizontal, Phase::Side);
  // Takes the lift back: motion.y of -0.1 after a rise of 0.3 sweeps down 0.4. Below is set only
  // by this sweep, so a move without a downward part ends with grounded_ false.
  float down = motion.y - raised;
  if (std::abs(down) > 1e-7f) slide(Vec3(0.f, down, 0.f), down < 0.f ? Phase::Down : Phase::Up);

  w.PlaceController(s, pos);
  velocity_ = dt > 0.f ? (pos - start) / dt : Vec3(0.f);
  flags_ = flags;
  grounded_ = HasFlag(flags, CollisionFlags::Below);
  return flags;
}

}  // namespace eng
