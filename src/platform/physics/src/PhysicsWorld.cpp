// The simulated world: registration, sync with transforms, stepping, pair events.
#include "physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "core/SceneObject.h"
#include "core/Log.h"
#include "core/ScriptCommands.h"
#include "core/Transform.h"
#include "PhysicsInternal.h"

namespace eng {

namespace {
// The engine's world, found without searching its services on every query.
struct LiveWorld {
  PhysicsWorld* world = nullptr;
};

// Separation under which solid colliders count as touching, and triggers as overlapping.
constexpr float kContactSlop = 0.01f;
constexpr float kTriggerSlop = 0.f;
constexpr int kSolidGroup = 1;
constexpr int kTriggerGroup = 2;
}  // namespace

// ---------------------------------------------------------------- system

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<detail::WorldImpl>(this)) {
  Engine* engine = Engine::Current();
  // Colliders enabled before the world existed join it now.
  if (engine) {
    engine->ModuleState<LiveWorld>().world = this;
    // Components that already have a state_ are skipped by AddBody and AddCollider, so none is
    // registered twice.
    for (auto* rb : engine->FindAll<RigidBody>())
      if (rb->enabledAndActive()) impl_->AddBody(rb);
    for (auto* c : engine->FindAll<Collider>())
      if (c->enabledAndActive()) impl_->AddCollider(c);
  }
  StateDump::Register("physics", [this] {
    auto s = stats();
    return nlohmann::json{{"colliders", s.colliders}, {"bodies", s.bodies}, {"steps", s.steps}, {"pairs", s.pairs}};
  });
}

PhysicsWorld::~PhysicsWorld() {
  // The dump callback reads impl_ through this, so it goes before impl_ does.
  StateDump::Unregister("physics");
  impl_.reset();
  // Cleared only while it still names this world, so a world created later keeps its entry.
  if (Engine* e = Engine::Current())
    if (auto* live = e->FindModuleState<LiveWorld>(); live && live->world == this) live->world = nullptr;
}

// The service search is only the fallback for when no live world is recorded.
PhysicsWorld* PhysicsWorld::Get() {
  Engine* e = Engine::Current();
  if (!e) return nullptr;
  if (auto* live = e->FindModuleState<LiveWorld>(); live && live->world) return live->world;
  return e->GetService<PhysicsWorld>();
}

Vec3 PhysicsWorld::gravity() const { return impl_->gravity; }
void PhysicsWorld::SetGravity(const Vec3& g) {
  impl_->gravity = g;
  impl_->world.setGravity(detail::ToBt(g));
  // The world only passes the new gravity to bodies that are awake.
  for (auto& b : impl_->bodies)
    if (b->body && b->useGravity) {
      // Bodies that ignore gravity are left alone; the others are woken, or a sleeping body would
      // hang where it is under the new gravity.
      b->body->setGravity(detail::ToBt(g));
      b->body->activate(true);
    }
}

void PhysicsWorld::SyncTransforms() { impl_->SyncAll(); }

bool PhysicsWorld::CastRay(const Vec3& o, const Vec3& d, float maxDistance, RayHit* hit, int mask) {
  return impl_->CastRay(o, d, maxDistance, hit, mask);
}
std::vector<RayHit> PhysicsWorld::CastRayAll(const Vec3& o, const Vec3& d, float maxDistance, int mask) {
  return impl_->CastRayAll(o, d, maxDistance, mask);
}
bool PhysicsWorld::CastSphere(const Vec3& o, float r, const Vec3& d, float maxDistance, RayHit* hit, int mask) {
  return impl_->CastSphere(o, r, d, maxDistance, hit, mask);
}
std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vec3& c, float r, int mask) {
  return impl_->OverlapSphere(c, r, mask);
}

PhysicsWorld::Stats PhysicsWorld::stats() const {
  return {impl_->colliders.size(), impl_->bodies.size(), impl_->steps, impl_->syncs, impl_->pairs.size()};
}

// Transforms may change between frame phases, so each of these hooks only marks the sync as stale.
// The next query then syncs once, and later ones in the same phase reuse the result unless
// autoSyncTransforms is on.
void PhysicsWorld::OnFrameBegin() { impl_->dirty = true; }
void PhysicsWorld::OnPhysicsStep(float dt) { impl_->Step(dt); }
void PhysicsWorld::OnFrame() { impl_->dirty = true; }
void PhysicsWorld::OnAfterFrame() { impl_->dirty = true; }
void PhysicsWorld::OnFrameEnd() { impl_->dirty = true; }

namespace detail {

// ---------------------------------------------------------------- collider state helpers

int ColliderState::layerBit() const {
  int layer = collider->sceneObject().layer;
  // The mask keeps the shift within 32 bits: layer 33 shares the bit of layer 1.
  return 1 << (layer & 31);
}

btTransform ColliderState::WorldTransform(const Pose& p) const {
  // The centre offset is scaled first and then turned with the object: scale (2,1,1) and centre
  // (1,0,0) give (2,0,0) before rotation. A controller ignores rotation, and PlaceController
  // relies on that to invert the offset.
  Vec3 offset = p.scale * collider->center;
  if (controller) return MakeTransform(p.position + offset, QuatIdentity());
  return MakeTransform(p.position + p.rotation * offset, p.rotation);
}

bool QueryVisible(const ColliderState& s, int mask) { return !s.trigger && (s.layerBit() & mask) != 0; }

// A pair needs a side that can move, and then either a trigger or a dynamic body. A kinematic body
// against a static wall is dropped, while the same body against a static trigger is kept.
bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  Owner* o0 = OwnerOf(static_cast<btCollisionObject*>(p0->m_clientObject));
  Owner* o1 = OwnerOf(static_cast<btCollisionObject*>(p1->m_clientObject));
  if (!o0 || !o1) return false;
  // Each side: its body (if any), whether it moves by itself, whether it is a trigger.
  auto describe = [](Owner* o, BodyState*& body, bool& mover, bool& dynamicBody, bool& trigger) {
    if (o->isBody) {
      body = static_cast<BodyState*>(o);
      mover = true;
      dynamicBody = body->dynamic();
      trigger = false;
    } else {
      auto* s = static_cast<ColliderState*>(o);
      body = s->body;
      mover = s->body || s->controller;
      dynamicBody = false;  // riders are moved with their body, never by contacts
      trigger = s->trigger;
    }
  };
  BodyState *b0, *b1;
  bool m0, m1, d0, d1, t0, t1;
  describe(o0, b0, m0, d0, t0);
  describe(o1, b1, m1, d1, t1);
  // A body's riders usually sit inside or next to its own compound and must not collide with it or
  // with each other.
  if (b0 && b0 == b1) return false;
  if (!m0 && !m1) return false;
  if (t0 || t1) return true;
  return d0 || d1;
}

// ---------------------------------------------------------------- world

WorldImpl::WorldImpl(PhysicsWorld* o) : owner(o), engine(Engine::Current()) {
  world.setGravity(ToBt(gravity));
  world.getPairCache()->setOverlapFilterCallback(&filter);
  // Static colliders are moved only through updateSingleAabb, so skip refreshing them every step.
  world.setForceUpdateAllAabbs(false);
}

// Bullet holds plain pointers to the objects, so they leave its world before they are freed.
// Clearing state_ keeps the components' later disable and destroy hooks from reaching into this
// world.
WorldImpl::~WorldImpl() {
  for (auto& b : bodies) {
    if (b->added) world.removeRigidBody(b->body.get());
    b->added = false;
    b->rb->state_ = nullptr;
  }
  for (auto& s : colliders) {
    if (s->added) world.removeCollisionObject(s->object.get());
    s->added = false;
    s->collider->state_ = nullptr;
  }
  bodies.clear();
  colliders.clear();
}

// Only makes the record. needsAttach and needsBuild start out true, so the next sync finds the
// body and builds the shape.
void WorldImpl::AddCollider(Collider* c) {
  if (c->state_) return;
  auto s = std::make_unique<ColliderState>();
  s->world = this;
  s->collider = c;
  s->tf = &c->transform();
  s->controller = dynamic_cast<CharacterController*>(c);
  s->index = colliders.size();
  c->state_ = s.get();
  colliders.push_back(std::move(s));
  structureDirty = true;
}

void WorldImpl::RemoveCollider(Collider* c) {
  ColliderState* s = c->state_;
  if (!s) return;
  Detach(*s);
  RemoveObject(*s);
  // A body's compound may still point at this shape until BuildBody replaces it, so the shape is
  // parked, not freed.
  RetireShape(*s);
  // Pairs hold raw collider pointers and cannot outlive the collider here. They vanish without a
  // leave event, since Deliver compares only what is still in the map.
  for (auto it = pairs.begin(); it != pairs.end();)
    it = (it->second.a == c || it->second.b == c) ? pairs.erase(it) : std::next(it);
  size_t i = s->index;
  c->state_ = nullptr;
  // The last record fills the gap and takes over its index: removing 1 of 4 moves record 3 to slot
  // 1. The removed record ends up last, where pop_back frees it.
  if (i != colliders.size() - 1) {
    std::swap(colliders[i], colliders.back());
    colliders[i]->index = i;
  }
  colliders.pop_back();
  structureDirty = true;
}

void WorldImpl::AddBody(RigidBody* rb) {
  if (rb->state_) return;
  auto b = std::make_unique<BodyState>();
  b->world = this;
  b->rb = rb;
  b->tf = &rb->transform();
  b->index = bodies.size();
  rb->state_ = b.get();
  bodies.push_back(std::move(b));
  // Colliders below it may now belong to it.
  for (Collider* c : rb->sceneObject().GetComponentsInChildren<Collider>())
    if (c->state_) c->state_->needsAttach = true;
  structureDirty = true;
}

void WorldImpl::RemoveBody(RigidBody* rb) {
  BodyState* b = rb->state_;
  if (!b) return;
  // Hands the velocities back to the component, from which BuildBody starts if the body is
  // registered again.
  if (b->body) {
    rb->velocity_ = ToVec(b->body->getLinearVelocity());
    rb->angularVelocity_ = ToVec(b->body->getAngularVelocity());
  }
  // Former parts have no collision object of their own, so the next sync must attach them anew and
  // build them, either standalone or for a body further up.
  for (ColliderState* p : b->parts)
    if (p) {
      p->body = nullptr;
      p->part = -1;
      p->needsAttach = true;
      p->needsBuild = true;
    }
  for (ColliderState* r : b->riders) {
    r->body = nullptr;
    r->needsAttach = true;
    r->needsBuild = true;
  }
  // Must come before pop_back, which frees the btRigidBody.
  if (b->added) world.removeRigidBody(b->body.get());
  if (b->compound) retiredCompounds.push_back(std::move(b->compound));
  size_t i = b->index;
  rb->state_ = nullptr;
  if (i != bodies.size() - 1) {
    std::swap(bodies[i], bodies.back());
    bodies[i]->index = i;
  }
  bodies.pop_back();
  structureDirty = true;
}

// ---------------------------------------------------------------- sync

void WorldImpl::EnsureSynced() {
  // The frame count catches a query made in a new frame before any frame hook has set dirty.
  if (dirty || structureDirty || owner->autoSyncTransforms || (engine && engine->frameCount() != syncedFrame))
    SyncAll();
}

// The order matters. Bodies go first so that colliders measure against current body poses;
// colliders may then mark bodies for rebuilding; BuildBody runs once the parts have their shapes.
// Retired shapes are freed last, when the compounds that named them have been replaced.
void WorldImpl::SyncAll() {
  ++syncs;
  for (auto& b : bodies) SyncBody(*b);
  for (size_t i = 0; i < colliders.size(); ++i) SyncCollider(*colliders[i]);
  for (auto& b : bodies)
    if (b->needsBuild) BuildBody(*b);
  retiredShapes.clear();
  retiredCompounds.clear();
  dirty = false;
  structureDirty = false;
  syncedFrame = engine ? engine->frameCount() : -1;
}

// Starts at the collider's own object and goes up, so the nearest registered body wins. A
// RigidBody without state_ is passed over and the search continues.
BodyState* WorldImpl::FindBody(const ColliderState& s) const {
  if (s.controller) return nullptr;
  for (const Transform* t = &s.collider->transform(); t; t = t->parent())
    for (auto& c : t->sceneObject().components()) {
      auto* rb = dynamic_cast<RigidBody*>(c.get());
      if (rb && rb->state_) return rb->state_;
    }
  return nullptr;
}

void WorldImpl::Attach(ColliderState& s, BodyState* b) {
  s.body = b;
  if (!b) return;
  // Solid primitives become children of the body's compound. Triggers cannot, because the
  // no-response flag holds for a whole collision object, and a Bullet triangle mesh cannot be
  // dynamic, so both ride along as objects of their own.
  bool solidPart = !s.trigger && s.collider->DescribeShape().kind != Collider::Shape::Kind::Mesh;
  if (solidPart) {
    s.part = static_cast<int>(b->parts.size());
    b->parts.push_back(&s);
    b->needsBuild = true;
  } else {
    b->riders.push_back(&s);
    s.hasLastSweep = false;
  }
}

void WorldImpl::Detach(ColliderState& s) {
  BodyState* b = s.body;
  if (!b) return;
  if (s.part >= 0) {
    // The slot is emptied, not erased: the other parts' numbers are still child indices of the
    // current compound until BuildBody compacts the list.
    if (static_cast<size_t>(s.part) < b->parts.size() && b->parts[s.part] == &s) b->parts[s.part] = nullptr;
    b->needsBuild = true;
  } else {
    b->riders.erase(std::remove(b->riders.begin(), b->riders.end(), &s), b->riders.end());
  }
  s.body = nullptr;
  s.part = -1;
}

void WorldImpl::RemoveObject(ColliderState& s) {
  if (s.added) world.removeCollisionObject(s.object.get());
  s.added = false;
  s.object.reset();
}

void WorldImpl::RetireShape(ColliderState& s) {
  if (s.shape) retiredShapes.push_back(std::move(s.shape));
}

void WorldImpl::SyncBody(BodyState& b) {
  RigidBody* rb = b.rb;
  // Requested poses go through the transform, so UpdatePose below picks them up like any other
  // move. Clearing the flags makes each request count once.
  if (rb->hasMovePosition_ || rb->hasMoveRotation_) {
    Transform& t = rb->transform();
    if (rb->hasMovePosition_) t.SetPosition(rb->movePosition_);
    if (rb->hasMoveRotation_) t.SetRotation(rb->moveRotation_);
    rb->hasMovePosition_ = rb->hasMoveRotation_ = false;
  }
  bool moved = UpdatePose(*b.tf, b.pose, b.source) != PoseChange::None;
  if (rb->isKinematic != b.kinematic || rb->mass != b.mass || rb->freezeRotation != b.freezeRotation) b.needsBuild = true;
  // A body due for rebuilding is skipped, because BuildBody sets its pose and settings later in
  // the same SyncAll.
  if (b.body && !b.needsBuild) {
    ApplyBodySettings(b);
    if (moved) {
      btTransform f = b.Frame(b.pose);
      b.body->setWorldTransform(f);
      // Bullet derives a kinematic body's velocity from the gap between its interpolation and
      // world transforms, which is how it pushes others, so that gap is kept. For a dynamic body
      // both are set and the move counts as a teleport.
      if (b.dynamic()) {
        b.body->setInterpolationWorldTransform(f);
        b.body->activate(true);
      }
      if (b.added) world.updateSingleAabb(b.body.get());
    }
  }
}

void WorldImpl::ApplyBodySettings(BodyState& b) {
  RigidBody* rb = b.rb;
  btRigidBody* body = b.body.get();
  if (rb->useGravity != b.useGravity) {
    b.useGravity = rb->useGravity;
    if (b.useGravity) {
      // The flag is needed besides the gravity value, because Bullet gives its own gravity to
      // unflagged bodies when they are added or the world's gravity changes.
      body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
      body->setGravity(world.getGravity());
    } else {
      body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
      body->setGravity(btVector3(0, 0, 0));
    }
    body->activate(true);
  }
  if (rb->drag != b.drag || rb->angularDrag != b.angularDrag) {
    b.drag = rb->drag;
    b.angularDrag = rb->angularDrag;
    // Per-second drag k slows by 1 / (1 + k dt) each step; Bullet wants v *= (1 - d)^dt.
    float dt = engine ? engine->stepTime() : 0.02f;
    auto damping = [dt](float k) {
      if (k <= 0.f || dt <= 0.f) return 0.f;
      // For k = 1 and dt = 0.02 this is 1 - (1/1.02)^50, about 0.63; Bullet's (1 - 0.63)^0.02 then
      // gives back 1/1.02 per step.
      return std::clamp(1.f - std::pow(1.f / (1.f + k * dt), 1.f / dt), 0.f, 1.f);
    };
    body->setDamping(damping(b.drag), damping(b.angularDrag));
  }
}

void WorldImpl::SyncCollider(ColliderState& s) {
  Collider* c = s.collider;
  PoseChange change = UpdatePose(*s.tf, s.pose, s.source);
  if (change == PoseChange::Reparented) s.needsAttach = true;
  bool trig = !s.controller && c->isTrigger;
  // Most colliders stand still with the fields they were built from: nothing to do.
  if (change == PoseChange::None && !s.needsAttach && !s.needsBuild && trig == s.trigger && c->center == s.builtCenter &&
      s.pose.scale == s.builtScale && c->ShapeMatches(s.shapeDesc))
    return;
  Collider::Shape d = c->DescribeShape();
  if (trig != s.trigger || (d.kind == Collider::Shape::Kind::Mesh) != (s.shapeDesc.kind == Collider::Shape::Kind::Mesh)) {
    // Part or rider depends on these.
    s.needsAttach = true;
    s.needsBuild = true;
  }
  // Set before Attach, which reads it to choose between part and rider.
  s.trigger = trig;
  if (s.needsAttach) {
    BodyState* nb = FindBody(s);
    // A due rebuild reattaches even to the same body: a collider that has just become a trigger
    // must move from the parts to the riders.
    if (nb != s.body || s.needsBuild) {
      Detach(s);
      Attach(s, nb);
      s.needsBuild = true;
    }
    s.needsAttach = false;
  }
  if (!s.needsBuild && (!(d == s.shapeDesc) || s.pose.scale != s.builtScale || c->center != s.builtCenter))
    s.needsBuild = true;
  bool moved = change != PoseChange::None;
  if (s.needsBuild) {
    s.shapeDesc = std::move(d);
    BuildCollider(s);
  } else if (moved) {
    MoveCollider(s);
  }
}

void WorldImpl::BuildCollider(ColliderState& s) {
  s.needsBuild = false;
  RemoveObject(s);
  RetireShape(s);
  s.builtScale = s.pose.scale;
  s.builtCenter = s.collider->center;
  s.shape = BuildShape(s.shapeDesc, s.pose.scale);
  s.hasLastSweep = false;
  // A part gets no collision object; BuildBody puts its shape into the compound later in the same
  // sync.
  if (s.part >= 0) {
    s.body->needsBuild = true;
    return;
  }
  if (!s.shape) return;  // a mesh collider without a mesh: nothing to hit
  if (s.body && s.shapeDesc.kind == Collider::Shape::Kind::Mesh && !s.trigger && !s.body->rb->isKinematic &&
      !s.meshOnDynamicWarned) {
    s.meshOnDynamicWarned = true;
    Log::Warning("mesh collider on " + s.collider->sceneObject().name +
                 " rides on a non-kinematic rigidBody and takes no part in its collisions");
  }
  s.object = std::make_unique<btCollisionObject>();
  btCollisionObject* o = s.object.get();
  o->setCollisionShape(s.shape.get());
  // Cast to Owner before the pointer loses its type, because OwnerOf casts it back to exactly
  // that.
  o->setUserPointer(static_cast<Owner*>(&s));
  int flags = 0;
  if (s.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  // Riders and controllers move, so they are kinematic and never go to sleep. Static colliders are
  // marked sleeping, which leaves them out of Bullet's per-step bounds refresh.
  if (s.body || s.controller) {
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    o->setActivationState(DISABLE_DEACTIVATION);
  } else {
    flags |= btCollisionObject::CF_STATIC_OBJECT;
    o->setActivationState(ISLAND_SLEEPING);
  }
  o->setCollisionFlags(flags);
  o->setWorldTransform(s.WorldTransform(s.pose));
  int group = s.trigger ? kTriggerGroup : kSolidGroup;
  world.addCollisionObject(o, group, btBroadphaseProxy::AllFilter);
  s.added = true;
}

void WorldImpl::MoveCollider(ColliderState& s) {
  if (s.part >= 0) {
    BodyState& b = *s.body;
    if (s.tf == b.tf) return;  // on the body's own object: fixed in its frame
    // The part's pose in the body's frame: with no rotation, a frame at x = 5 and a part at x = 6
    // give 1. The position limit below is squared, so it stands for 1e-5 units, and the absolute
    // value treats q and -q as the same rotation.
    btTransform rel = b.Frame(b.pose).inverse() * s.WorldTransform(s.pose);
    // A part carried along by its moving body comes back with rounding noise only.
    if ((rel.getOrigin() - s.local.getOrigin()).length2() < 1e-10f &&
        std::abs(rel.getRotation().dot(s.local.getRotation())) > 1.f - 1e-7f)
      return;
    s.local = rel;
    if (b.needsBuild || !b.compound) return;
    b.compound->updateChildTransform(s.part, rel, true);
    if (b.added) world.updateSingleAabb(b.body.get());
    return;
  }
  if (!s.object) return;
  s.object->setWorldTransform(s.WorldTransform(s.pose));
  if (s.added) world.updateSingleAabb(s.object.get());
}

namespace {
// Estimates the volume from the shape's bounding box. A sphere fills pi/6 of its cube, and
// capsules are taken as 0.7 of their box. BuildBody uses only the proportions between parts, and
// the lower limit keeps their sum above zero.
float ShapeVolume(const Collider::Shape& d, const btCollisionShape* shape) {
  btVector3 mn, mx;
  shape->getAabb(btTransform::getIdentity(), mn, mx);
  btVector3 e = mx - mn;
  float box = std::max(1e-9f, e.x() * e.y() * e.z());
  switch (d.kind) {
    case Collider::Shape::Kind::Sphere: return box * (kPi / 6.f);
    case Collider::Shape::Kind::Capsule:
    case Collider::Shape::Kind::Character: return box * 0.7f;
    default: return box;
  }
}
}  // namespace

// Makes the compound anew from the current parts, derives centre of mass and inertia from it, and
// creates or updates the Bullet body. A body that already exists keeps its velocities; a new one
// starts with those stored in the component.
void WorldImpl::BuildBody(BodyState& b) {
  b.needsBuild = false;
  RigidBody* rb = b.rb;
  Vec3 linVel = rb->velocity_, angVel = rb->angularVelocity_;
  bool hadBody = static_cast<bool>(b.body);
  if (hadBody) {
    linVel = ToVec(b.body->getLinearVelocity());
    angVel = ToVec(b.body->getAngularVelocity());
  }
  // The body stays out of the world while its shape, mass and flags change, and addRigidBody below
  // files it again under the new values.
  if (b.added) world.removeRigidBody(b.body.get());
  b.added = false;
  // An existing btRigidBody points at the old compound until setCollisionShape below, so it cannot
  // be freed yet.
  if (b.compound) retiredCompounds.push_back(std::move(b.compound));

  // Compact the parts; child indices follow their order.
  std::vector<ColliderState*> parts;
  for (ColliderState* p : b.parts)
    if (p && p->shape) parts.push_back(p);
  for (ColliderState* p : b.parts)
    if (p && !p->shape) p->part = -1;  // no shape (cannot happen for primitives); keep it out
  b.parts = parts;

  b.kinematic = rb->isKinematic;
  b.mass = rb->mass;
  b.freezeRotation = rb->freezeRotation;
  float mass = b.mass;
  // Written this way round, the test catches NaN too. The replacement is stored in the component
  // as well, or SyncBody would see a difference and rebuild at every sync.
  if (!(mass > 0.f)) {
    Log::Warning("rigidBody on " + rb->sceneObject().name + " has mass " + std::to_string(mass) + "; using 1e-7");
    mass = 1e-7f;
    rb->mass = mass;
    b.mass = mass;
  }

  // Part poses relative to the body's transform (rotation only: shapes carry the scale).
  Quat invRot = glm::inverse(b.pose.rotation);
  std::vector<Vec3> relPos(parts.size());
  std::vector<Quat> relRot(parts.size());
  std::vector<float> volume(parts.size());
  float totalVolume = 0.f;
  Vec3 weighted(0.f);
  for (size_t i = 0; i < parts.size(); ++i) {
    btTransform w = parts[i]->WorldTransform(parts[i]->pose);
    relPos[i] = invRot * (ToVec(w.getOrigin()) - b.pose.position);
    relRot[i] = invRot * ToQuat(w.getRotation());
    volume[i] = ShapeVolume(parts[i]->shapeDesc, parts[i]->shape.get());
    totalVolume += volume[i];
    weighted += relPos[i] * volume[i];
  }
  // A part of volume 1 at x = 0 and one of volume 3 at x = 2 put the centre at 6/4 = 1.5. Without
  // parts it is the body's origin.
  if (rb->comSet_)
    b.com = rb->com_;
  else
    b.com = totalVolume > 0.f ? weighted / totalVolume : Vec3(0.f);

  b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(parts.size()));
  btVector3 inertia(0, 0, 0);
  for (size_t i = 0; i < parts.size(); ++i) {
    ColliderState* p = parts[i];
    // Must equal the child's position in the compound, because Resolve uses Bullet's child index
    // to look up the part.
    p->part = static_cast<int>(i);
    // Bullet takes a body's origin as its centre of mass, so children are shifted back by com,
    // while Frame shifts the body forward by it.
    p->local = MakeTransform(relPos[i] - b.com, relRot[i]);
    b.compound->addChildShape(p->local, p->shape.get());
    // Each part's inertia about the centre of mass (the principal-axis products are dropped).
    float m = totalVolume > 0.f ? mass * volume[i] / totalVolume : 0.f;
    btVector3 li;
    p->shape->calculateLocalInertia(m, li);
    btMatrix3x3 r = p->local.getBasis();
    // Turns the part's own inertia into the body's axes; the distance terms then move it to the
    // common centre. A part of mass 2 at (0,3,0) adds 2 * 9 = 18 about x and z and nothing about
    // y.
    btMatrix3x3 I = r.scaled(li) * r.transpose();
    btVector3 d = p->local.getOrigin();
    inertia += btVector3(I[0][0] + m * (d.y() * d.y() + d.z() * d.z()), I[1][1] + m * (d.x() * d.x() + d.z() * d.z()),
                         I[2][2] + m * (d.x() * d.x() + d.y() * d.y()));
  }
  if (inertia.isZero()) {
    float i = 0.4f * mass * 0.25f;  // as a ball of radius 0.5
    inertia.setValue(i, i, i);
  }

  // Mass 0 marks a body as not dynamic to Bullet. There is no motion state; WriteBack reads the
  // pose from the body itself.
  btRigidBody::btRigidBodyConstructionInfo info(b.kinematic ? 0.f : mass, nullptr, b.compound.get(),
                                                b.kinematic ? btVector3(0, 0, 0) : inertia);
  if (!b.body) {
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserPointer(static_cast<Owner*>(&b));
  } else {
    b.body->setCollisionShape(b.compound.get());
    b.body->setMassProps(b.kinematic ? 0.f : mass, b.kinematic ? btVector3(0, 0, 0) : inertia);
  }
  btRigidBody* body = b.body.get();
  // A mass of 0 makes Bullet set the static flag, so both flags are cleared before the kinematic
  // one is put back.
  int flags = body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (b.kinematic) {
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body->setActivationState(DISABLE_DEACTIVATION);
  } else {
    // The forced call is needed after a switch from kinematic, because the plain setter does not
    // leave DISABLE_DEACTIVATION.
    body->forceActivationState(ACTIVE_TAG);
    body->setDeactivationTime(0.f);
  }
  body->setCollisionFlags(flags);
  body->setAngularFactor(b.freezeRotation ? 0.f : 1.f);
  body->setSleepingThresholds(0.05f, 0.05f);
  btTransform f = b.Frame(b.pose);
  body->setWorldTransform(f);
  // Set for kinematic bodies too, so that a rebuild is not taken for a motion with a velocity.
  body->setInterpolationWorldTransform(f);
  body->updateInertiaTensor();
  if (!b.kinematic) {
    body->setLinearVelocity(ToBt(linVel));
    body->setAngularVelocity(ToBt(angVel));
    // Keep fast bodies from passing through thin things.
    btVector3 mn, mx;
    b.compound->getAabb(btTransform::getIdentity(), mn, mx);
    btVector3 e = mx - mn;
    float minExtent = parts.empty() ? 0.f : std::min({e.x(), e.y(), e.z()});
    // With a smallest side of 0.4, a body moving more than 0.2 in a step is swept with a sphere of
    // radius 0.08. A threshold of 0 turns this off, as for a body without parts.
    body->setCcdMotionThreshold(minExtent > 0.f ? 0.5f * minExtent : 0.f);
    body->setCcdSweptSphereRadius(0.2f * minExtent);
  } else {
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
  }
  b.useGravity = !rb->useGravity;  // forces ApplyBodySettings to set it
  // A negative value differs from a normal drag, so the damping is set again as well.
  b.drag = b.angularDrag = -1.f;
  world.addRigidBody(body, kSolidGroup, btBroadphaseProxy::AllFilter);
  b.added = true;
  ApplyBodySettings(b);
  // Comes last, because ApplyBodySettings has just woken the body. A request made for a kinematic
  // body is dropped.
  if (rb->sleepRequested_ && !b.kinematic) {
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    body->forceActivationState(ISLAND_SLEEPING);
  }
  rb->sleepRequested_ = false;
}

// ---------------------------------------------------------------- step

void WorldImpl::ApplyPendingForces(BodyState& b) {
  RigidBody* rb = b.rb;
  if (rb->pending_.empty()) return;
  std::vector<RigidBody::PendingForce> list;
  // The queue is emptied before the kinematic check, so forces on a kinematic body are dropped
  // instead of piling up until it becomes dynamic.
  list.swap(rb->pending_);
  if (b.kinematic || !b.body) return;
  btRigidBody* body = b.body.get();
  body->activate(true);
  float m = b.mass;
  for (auto& f : list) {
    btVector3 v = ToBt(f.value);
    bool impulse = f.mode == ForceMode::Impulse || f.mode == ForceMode::VelocityChange;
    // Bullet divides by mass, so modes that ignore mass are multiplied by it first: an
    // acceleration of 3 on mass 2 is applied as a force of 6.
    bool byMass = f.mode == ForceMode::Acceleration || f.mode == ForceMode::VelocityChange;
    switch (f.kind) {
      case RigidBody::PendingForce::Kind::Linear:
        if (byMass) v *= m;
        if (impulse)
          body->applyCentralImpulse(v);
        else
          body->applyCentralForce(v);
        break;
      case RigidBody::PendingForce::Kind::AtPoint: {
        if (byMass) v *= m;
        // Bullet expects the lever arm from the centre of mass in world axes, not the world point.
        btVector3 rel = ToBt(f.point) - body->getCenterOfMassPosition();
        if (impulse)
          body->applyImpulse(v, rel);
        else
          body->applyForce(v, rel);
        break;
      }
      case RigidBody::PendingForce::Kind::Torque: {
        if (f.mode == ForceMode::VelocityChange) {
          // Changes the spin directly, past the inertia; the angular factor still holds a body
          // with freezeRotation still.
          body->setAngularVelocity(body->getAngularVelocity() + v * body->getAngularFactor());
          break;
        }
        if (f.mode == ForceMode::Acceleration) {
          // Torque that gives this angular acceleration: I_world * a.
          const btMatrix3x3& r = body->getWorldTransform().getBasis();
          btVector3 inv = body->getInvInertiaDiagLocal();
          // An axis with zero inverse inertia cannot turn, so it gets 0 here instead of a division
          // by zero.
          btVector3 diag(inv.x() > 0 ? 1 / inv.x() : 0, inv.y() > 0 ? 1 / inv.y() : 0, inv.z() > 0 ? 1 / inv.z() : 0);
          v = r * (diag * (r.transpose() * v));
        }
        if (f.mode == ForceMode::Impulse)
          body->applyTorqueImpulse(v);
        else
          body->applyTorque(v);
        break;
      }
    }
  }
}

void WorldImpl::WriteBack(BodyState& b) {
  btRigidBody* body = b.body.get();
  // Kinematic bodies follow their transform, and sleeping ones have not moved, so neither is
  // written back.
  if (!body || b.kinematic || !body->isActive()) return;
  float maxW = b.rb->maxAngularVelocity;
  btVector3 w = body->getAngularVelocity();
  // Scales the spin and keeps its axis: 14 rad/s with a limit of 7 is halved. A negative limit
  // turns the clamp off.
  if (maxW >= 0.f && w.length2() > maxW * maxW) body->setAngularVelocity(w * (maxW / w.length()));
  const btTransform& t = body->getWorldTransform();
  Quat rot = ToQuat(t.getRotation());
  // Undoes Frame: the Bullet origin is the centre of mass, the transform's is not.
  Vec3 pos = ToVec(t.getOrigin()) - rot * b.com;
  b.tf->SetPositionAndRotation(pos, rot);
  // Reads back the pose just written, so the next SyncBody finds no change. Otherwise it would
  // take the result for a teleport and wake the body every step.
  UpdatePose(*b.tf, b.pose, b.source);
}

void WorldImpl::Step(float dt) {
  SyncAll();
  for (auto& b : bodies) {
    ApplyPendingForces(*b);
    // Taken after the queued impulses but before the solver, so collision events report the
    // approach speed and not the bounce.
    b->preStepVelocity = b->body ? ToVec(b->body->getLinearVelocity()) : Vec3(0.f);
  }
  // With 0 substeps Bullet advances by dt in one step and does not interpolate.
  world.stepSimulation(dt, 0);
  ++steps;
  for (auto& b : bodies) WriteBack(*b);
  std::map<PairKey, PairData> now;
  CollectPairs(now);
  SweepRiders(now);
  // Set before Deliver so that queries in handlers see the new poses, and again after it because
  // handlers may move things once such a query has cleared it.
  dirty = true;
  Deliver(now);
  dirty = true;
}

// Maps a Bullet object back to a collider. On a body the child index picks the part; without a
// usable index only a body with a single part gives an answer. The result can be null, also for a
// part removed since the last build.
ColliderState* WorldImpl::Resolve(const btCollisionObject* o, int childIndex) const {
  Owner* owner = OwnerOf(o);
  if (!owner) return nullptr;
  if (!owner->isBody) return static_cast<ColliderState*>(owner);
  auto* b = static_cast<BodyState*>(owner);
  if (childIndex < 0 || static_cast<size_t>(childIndex) >= b->parts.size()) {
    if (b->parts.size() == 1) return b->parts[0];
    return nullptr;
  }
  return b->parts[childIndex];
}

namespace {
void AddPair(std::map<PairKey, PairData>& out, ColliderState* s0, ColliderState* s1, bool trigger,
             const btManifoldPoint* pt) {
  Collider* a = s0->collider;
  Collider* b = s1->collider;
  // Ordering by id gives a pair one key whichever way Bullet reports it: ids 9 and 4 are stored
  // under {4, 9}. The normal is flipped to match.
  bool swapped = a->instanceId() > b->instanceId();
  if (swapped) std::swap(a, b);
  PairData& d = out[{a->instanceId(), b->instanceId()}];
  d.a = a;
  d.b = b;
  d.trigger = d.trigger || trigger;
  if (pt && !trigger) {
    // Bullet's normal points from the second object to the first.
    Vec3 n = ToVec(pt->m_normalWorldOnB);
    if (swapped) n = -n;
    Vec3 point = ToVec((pt->getPositionWorldOnA() + pt->getPositionWorldOnB()) * 0.5f);
    d.points.push_back({point, n, pt->getDistance(), a, b});
    // Summed over the pair's contact points; each normal points toward a, so the sum is the push
    // on a.
    d.impulse += n * pt->getAppliedImpulse();
  }
}
}  // namespace

void WorldImpl::CollectPairs(std::map<PairKey, PairData>& out) {
  int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    int np = m->getNumContacts();
    for (int j = 0; j < np; ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      ColliderState* s0 = Resolve(m->getBody0(), pt.m_index0);
      ColliderState* s1 = Resolve(m->getBody1(), pt.m_index1);
      if (!s0 || !s1 || s0 == s1) continue;
      bool trigger = s0->trigger || s1->trigger;
      // Bullet also keeps points that are close but apart. Solids still count as touching up to a
      // gap of 0.01, so a resting contact does not end at the slightest separation; triggers must
      // really meet.
      if (pt.getDistance() > (trigger ? kTriggerSlop : kContactSlop)) continue;
      AddPair(out, s0, s1, trigger, &pt);
    }
  }
}

namespace {
// Collects every collider a swept trigger passes through.
struct SweepAllCallback : btCollisionWorld::ConvexResultCallback {
  const WorldImpl* w;
  const ColliderState* self;
  std::vector<ColliderState*> hits;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    Owner* owner = OwnerOf(o);
    if (!owner || o == self->object.get()) return false;
    // Leaves out what belongs to the trigger's own body, both its compound and its other riders.
    if (owner->isBody) return static_cast<BodyState*>(owner) != self->body;
    return static_cast<ColliderState*>(owner)->body != self->body || !self->body;
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderState* s = w->Resolve(r.m_hitCollisionObject, child);
    // One collider can be reported several times, as a mesh is for each triangle, so repeats are
    // dropped.
    if (s && s != self && std::find(hits.begin(), hits.end(), s) == hits.end()) hits.push_back(s);
    return m_closestHitFraction;  // keep looking
  }
};
}  // namespace

// Adds pairs for triggers whose body carried them past something within one step, which the end
// positions alone would miss. Runs after WriteBack, because the riders' poses are read from the
// moved transforms.
void WorldImpl::SweepRiders(std::map<PairKey, PairData>& out) {
  for (auto& b : bodies) {
    for (ColliderState* r : b->riders) {
      if (!r->trigger || !r->object || !r->shape || !r->shape->isConvex()) continue;
      // Follow the body to its new pose now, then sweep the way it came.
      UpdatePose(*r->tf, r->pose, r->source);
      btTransform now = r->WorldTransform(r->pose);
      r->object->setWorldTransform(now);
      if (r->added) world.updateSingleAabb(r->object.get());
      if (r->hasLastSweep) {
        btVector3 c;
        btScalar radius;
        r->shape->getBoundingSphere(c, radius);
        btVector3 travel = now.getOrigin() - r->lastSweep.getOrigin();
        // Shorter moves are left to the ordinary overlap test: a bounding radius of 0.5 is swept
        // only beyond 0.25 units.
        if (travel.length() > 0.5f * radius) {
          SweepAllCallback cb;
          cb.w = this;
          cb.self = r;
          // Both ends use the new rotation, so the sweep is a straight slide and any turn during
          // the step is ignored.
          btTransform from(now.getBasis(), r->lastSweep.getOrigin());
          world.convexSweepTest(static_cast<btConvexShape*>(r->shape.get()), from, now, cb);
          // Such a pair lasts for this step only. If the two do not overlap at the next one,
          // Deliver reports the leave then.
          for (ColliderState* h : cb.hits) AddPair(out, r, h, true, nullptr);
        }
      }
      // Recorded even when nothing was swept. BuildCollider and Attach clear the flag, so a
      // rebuilt or reattached trigger is not swept from an old place.
      r->lastSweep = now;
      r->hasLastSweep = true;
    }
  }
}

namespace {
Transform* BodyOrOwnTransform(Collider* c) {
  RigidBody* rb = c->attachedRigidBody();
  return rb ? &rb->transform() : &c->transform();
}

// Calls `fn` on every enabled component of `self`'s object and of its rigidBody's object.
template <class Fn>
void ForReceivers(Collider* self, Fn fn) {
  SceneObject& go = self->sceneObject();
  auto visit = [&](SceneObject& g) {
    auto comps = g.components();
    // Checked right before each call, since an earlier handler may have destroyed or disabled a
    // later component.
    for (auto& c : comps)
      if (!c->isDestroyed() && c->enabled()) fn(*c);
  };
  visit(go);
  // The body's object is visited only if it is a different one, so no component hears of the same
  // event twice.
  if (RigidBody* rb = self->attachedRigidBody(); rb && &rb->sceneObject() != &go) visit(rb->sceneObject());
}

// PairData is stored as seen from a, so for b the normals and the impulse change sign.
Collision MakeCollision(Collider* self, Collider* other, const PairData& d, bool selfIsA, Vec3 selfV, Vec3 otherV) {
  Collision col;
  col.collider = other;
  col.rigidBody = other->attachedRigidBody();
  col.sceneObject = &other->sceneObject();
  col.transform = BodyOrOwnTransform(other);
  col.relativeVelocity = otherV - selfV;
  col.impulse = selfIsA ? d.impulse : -d.impulse;
  for (const ContactPoint& p : d.points)
    col.contacts.push_back({p.point, selfIsA ? p.normal : -p.normal, p.separation, self, other});
  return col;
}
}  // namespace

// Compares the last step's pairs with the new ones: a pair found only in the old map ends, one
// found only in the new map begins, and one in both raises nothing. Both colliders of a pair are
// told, a first.
void WorldImpl::Deliver(std::map<PairKey, PairData>& now) {
  struct Event {
    bool enter;
    PairData data;
    Ref<Collider> a, b;
    Vec3 va{0.f}, vb{0.f};
  };
  std::vector<Event> events;
  for (auto& [key, d] : pairs)
    if (!now.count(key)) events.push_back({false, d, d.a, d.b});
  for (auto& [key, d] : now)
    if (!pairs.count(key)) {
      Event e{true, d, d.a, d.b};
      if (!d.trigger) {
        // A collider without a body counts as standing still.
        auto pre = [](Collider* c) {
          auto* s = c->state_;
          return s && s->body ? s->body->preStepVelocity : Vec3(0.f);
        };
        e.va = pre(d.a);
        e.vb = pre(d.b);
      }
      events.push_back(std::move(e));
    }
  // Replaced before the first handler runs, because a handler may remove a collider and so change
  // pairs. The events are copies and are not affected.
  pairs = std::move(now);

  for (Event& e : events) {
    for (int side = 0; side < 2; ++side) {
      Collider* self = side == 0 ? e.a.get() : e.b.get();
      Collider* other = side == 0 ? e.b.get() : e.a.get();
      // Tested anew for each side, as a handler called for the first may have destroyed either
      // collider.
      if (!self || !other) break;
      if (e.data.trigger) {
        ForReceivers(self, [&](Component& c) {
          if (e.enter)
            c.OnTriggerEntered(*other);
          else
            c.OnTriggerLeft(*other);
        });
      } else {
        Collision col = MakeCollision(self, other, e.data, side == 0, side == 0 ? e.va : e.vb, side == 0 ? e.vb : e.va);
        if (!e.enter) col.contacts.clear();
        ForReceivers(self, [&](Component& c) {
          if (e.enter)
            c.OnContactBegan(col);
          else
            c.OnContactEnded(col);
        });
      }
    }
  }
}

}  // namespace detail
}  // namespace eng
