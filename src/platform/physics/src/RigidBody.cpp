/*
 * Links a scene object's body to the Bullet body behind state_. Enabling registers it with the
 * current PhysicsWorld; disabling, destruction and the destructor take it out again. Velocities go
 * straight to Bullet while the body is simulated and are also stored here, whereas forces and move
 * targets are only recorded for later use. Changing the centre of mass marks the body for a
 * rebuild.
 */
#include "physics/RigidBody.h"

#include <cmath>

#include "core/SceneObject.h"
#include "core/Log.h"
#include "core/Transform.h"
#include "PhysicsInternal.h"

namespace eng {

using detail::ToBt;
using detail::ToVec;

namespace {
bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Having state_ is not enough: the Bullet body may not be built or added yet. Callers get null
// then and use the values stored in the component.
btRigidBody* Simulated(detail::BodyState* s) { return s && s->body && s->added ? s->body.get() : nullptr; }
}  // namespace

RigidBody::~RigidBody() {
  if (state_) state_->world->RemoveBody(this);
}

void RigidBody::OnEnabled() {
  if (PhysicsWorld* w = PhysicsWorld::Get()) w->impl().AddBody(this);
}

void RigidBody::OnDisabled() {
  if (state_) state_->world->RemoveBody(this);
}

void RigidBody::OnDestroyed() {
  if (state_) state_->world->RemoveBody(this);
}

Vec3 RigidBody::velocity() const {
  btRigidBody* b = Simulated(state_);
  return b ? ToVec(b->getLinearVelocity()) : velocity_;
}

void RigidBody::SetVelocity(const Vec3& v) {
  if (!Finite(v)) {
    Log::Warning("RigidBody.SetVelocity on " + sceneObject().name + ": not a finite vector; ignored");
    return;
  }
  // Stored even while simulated, so the getter has a value to return when there is no simulated
  // body.
  velocity_ = v;
  if (btRigidBody* b = Simulated(state_)) {
    b->setLinearVelocity(ToBt(v));
    // Setting a velocity does not wake a sleeping Bullet body, so without this it would stay put.
    b->activate(true);
  }
}

Vec3 RigidBody::angularVelocity() const {
  btRigidBody* b = Simulated(state_);
  return b ? ToVec(b->getAngularVelocity()) : angularVelocity_;
}

void RigidBody::SetAngularVelocity(const Vec3& w) {
  if (!Finite(w)) {
    Log::Warning("RigidBody.SetAngularVelocity on " + sceneObject().name + ": not a finite vector; ignored");
    return;
  }
  angularVelocity_ = w;
  if (btRigidBody* b = Simulated(state_)) {
    b->setAngularVelocity(ToBt(w));
    b->activate(true);
  }
}

namespace {
bool CheckForce(const RigidBody& rb, const char* what, const Vec3& v) {
  if (Finite(v)) return true;
  Log::Warning(std::string("RigidBody.") + what + " on " + rb.sceneObject().name + ": not a finite vector; ignored");
  return false;
}
}  // namespace

void RigidBody::AddForce(const Vec3& force, ForceMode mode) {
  if (CheckForce(*this, "AddForce", force)) pending_.push_back({PendingForce::Kind::Linear, force, Vec3(0.f), mode});
}

// The direction is turned to world space at the call, so turning the object later does not
// redirect the queued force. After a 90 degree turn about Y, local (0,0,1) is queued as (1,0,0).
void RigidBody::AddRelativeForce(const Vec3& force, ForceMode mode) {
  if (CheckForce(*this, "AddRelativeForce", force))
    pending_.push_back({PendingForce::Kind::Linear, rotation() * force, Vec3(0.f), mode});
}

void RigidBody::AddTorque(const Vec3& torque, ForceMode mode) {
  if (CheckForce(*this, "AddTorque", torque)) pending_.push_back({PendingForce::Kind::Torque, torque, Vec3(0.f), mode});
}

void RigidBody::AddRelativeTorque(const Vec3& torque, ForceMode mode) {
  if (CheckForce(*this, "AddRelativeTorque", torque))
    pending_.push_back({PendingForce::Kind::Torque, rotation() * torque, Vec3(0.f), mode});
}

void RigidBody::AddForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode) {
  if (CheckForce(*this, "AddForceAtPosition", force) && CheckForce(*this, "AddForceAtPosition", worldPoint))
    pending_.push_back({PendingForce::Kind::AtPoint, force, worldPoint, mode});
}

// Holds one target, not a queue: a second call replaces the first.
void RigidBody::MovePosition(const Vec3& p) {
  if (!CheckForce(*this, "MovePosition", p)) return;
  hasMovePosition_ = true;
  movePosition_ = p;
}

void RigidBody::MoveRotation(const Quat& q) {
  hasMoveRotation_ = true;
  // Scaled input is accepted: (2,0,0,0) becomes the unit quaternion (1,0,0,0).
  moveRotation_ = glm::normalize(q);
}

Vec3 RigidBody::position() const { return transform().position(); }
Quat RigidBody::rotation() const { return transform().rotation(); }

// An explicitly set centre wins over the one in state_; with neither, it is the local origin.
Vec3 RigidBody::centerOfMass() const {
  if (comSet_) return com_;
  return state_ ? state_->com : Vec3(0.f);
}

void RigidBody::SetCenterOfMass(const Vec3& local) {
  comSet_ = true;
  com_ = local;
  if (state_) {
    // Both flags are set together: one marks this body, the other tells the world that something
    // changed.
    state_->needsBuild = true;
    state_->world->structureDirty = true;
  }
}

void RigidBody::ResetCenterOfMass() {
  comSet_ = false;
  if (state_) {
    state_->needsBuild = true;
    state_->world->structureDirty = true;
  }
}

// Scale is not applied: at position (10,0,0), unrotated, a local centre (0,1,0) gives (10,1,0) at
// any scale.
Vec3 RigidBody::worldCenterOfMass() const { return position() + rotation() * centerOfMass(); }

void RigidBody::Sleep() {
  if (btRigidBody* b = Simulated(state_); b && !isKinematic) {
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    b->forceActivationState(ISLAND_SLEEPING);
    return;
  }
  // Without a simulated body, or for a kinematic one, the wish is only remembered.
  sleepRequested_ = true;
}

void RigidBody::WakeUp() {
  // Cleared first, so an earlier Sleep() does not outlast this call.
  sleepRequested_ = false;
  if (btRigidBody* b = Simulated(state_); b && !isKinematic) b->activate(true);
}

bool RigidBody::IsSleeping() const {
  btRigidBody* b = Simulated(state_);
  if (!b) return sleepRequested_;
  // A simulated kinematic body never counts as sleeping, whatever Bullet's activation state says.
  return !isKinematic && !b->isActive();
}

}  // namespace eng
