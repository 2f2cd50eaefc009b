/*
 * Connects the component to its Bullet body, which exists only while the component is registered
 * with a physics world. Velocity reads come from the live body when it is simulated and from
 * stored fields otherwise, while writes go to both. Forces and moves are only recorded here, not
 * applied to the body. Changes to the centre of mass mark the body for rebuilding instead of
 * altering it at once.
 */
#include "physics/Rigidbody.h"

#include <cmath>

#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Transform.h"
#include "physics/PhysicsInternal.h"

namespace eng {

using detail::ToBt;
using detail::ToVec;

namespace {
bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Gives the Bullet body only when it has been built and added to the world; in every other case it
// returns null and callers use their stored values.
btRigidBody* Simulated(detail::BodyState* s) { return s && s->body && s->added ? s->body.get() : nullptr; }
}  // namespace

Rigidbody::~Rigidbody() {
  // Goes through the state's own world, not the current engine's, so the body leaves the world
  // that holds it whichever engine is current.
  if (state_) state_->world->RemoveBody(this);
}

void Rigidbody::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::Get()) w->impl().AddBody(this);
}

void Rigidbody::OnDisable() {
  if (state_) state_->world->RemoveBody(this);
}

void Rigidbody::OnDestroy() {
  if (state_) state_->world->RemoveBody(this);
}

Vec3 Rigidbody::velocity() const {
  btRigidBody* b = Simulated(state_);
  return b ? ToVec(b->getLinearVelocity()) : velocity_;
}

void Rigidbody::SetVelocity(const Vec3& v) {
  if (!Finite(v)) {
    Log::Warning("Rigidbody.SetVelocity on " + gameObject().name + ": not a finite vector; ignored");
    return;
  }
  // Stored even when a live body exists, because the getter falls back to it once the body is no
  // longer simulated.
  velocity_ = v;
  if (btRigidBody* b = Simulated(state_)) {
    b->setLinearVelocity(ToBt(v));
    // A sleeping body would not act on its new velocity, so it is woken.
    b->activate(true);
  }
}

Vec3 Rigidbody::angularVelocity() const {
  btRigidBody* b = Simulated(state_);
  return b ? ToVec(b->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vec3& w) {
  if (!Finite(w)) {
    Log::Warning("Rigidbody.SetAngularVelocity on " + gameObject().name + ": not a finite vector; ignored");
    return;
  }
  angularVelocity_ = w;
  if (btRigidBody* b = Simulated(state_)) {
    b->setAngularVelocity(ToBt(w));
    b->activate(true);
  }
}

namespace {
bool CheckForce(const Rigidbody& rb, const char* what, const Vec3& v) {
  if (Finite(v)) return true;
  Log::Warning(std::string("Rigidbody.") + what + " on " + rb.gameObject().name + ": not a finite vector; ignored");
  return false;
}
}  // namespace

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
  // Queued in call order with its own mode, not summed; the zero vector fills the point that only
  // AtPoint forces use.
  if (CheckForce(*this, "AddForce", force)) pending_.push_back({PendingForce::Kind::Linear, force, Vec3(0.f), mode});
}

void Rigidbody::AddRelativeForce(const Vec3& force, ForceMode mode) {
  if (CheckForce(*this, "AddRelativeForce", force))
    pending_.push_back({PendingForce::Kind::Linear, rotation() * force, Vec3(0.f), mode});
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
  if (CheckForce(*this, "AddTorque", torque)) pending_.push_back({PendingForce::Kind::Torque, torque, Vec3(0.f), mode});
}

void Rigidbody::AddRelativeTorque(const Vec3& torque, ForceMode mode) {
  if (CheckForce(*this, "AddRelativeTorque", torque))
    pending_.push_back({PendingForce::Kind::Torque, rotation() * torque, Vec3(0.f), mode});
}

void Rigidbody::AddForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode) {
  if (CheckForce(*this, "AddForceAtPosition", force) && CheckForce(*this, "AddForceAtPosition", worldPoint))
    pending_.push_back({PendingForce::Kind::AtPoint, force, worldPoint, mode});
}

void Rigidbody::MovePosition(const Vec3& p) {
  if (!CheckForce(*this, "MovePosition", p)) return;
  // A single slot, unlike the force queue: a second call replaces the first.
  hasMovePosition_ = true;
  movePosition_ = p;
}

void Rigidbody::MoveRotation(const Quat& q) {
  hasMoveRotation_ = true;
  moveRotation_ = glm::normalize(q);
}

Vec3 Rigidbody::position() const { return transform().position(); }
Quat Rigidbody::rotation() const { return transform().rotation(); }

Vec3 Rigidbody::centerOfMass() const {
  // An explicit centre wins over the one held in the state; with neither, it is the object's
  // origin.
  if (comSet_) return com_;
  return state_ ? state_->com : Vec3(0.f);
}

void Rigidbody::SetCenterOfMass(const Vec3& local) {
  comSet_ = true;
  com_ = local;
  if (state_) {
    // Both flags are set: one marks this body, the other tells its world that something needs
    // rebuilding.
    state_->needsBuild = true;
    state_->world->structureDirty = true;
  }
}

void Rigidbody::ResetCenterOfMass() {
  comSet_ = false;
  if (state_) {
    state_->needsBuild = true;
    state_->world->structureDirty = true;
  }
}

// Scale is not applied to the local centre. At (0,5,0), turned 90 degrees about Y, a centre of
// (0,0,1) lies at (1,5,0).
Vec3 Rigidbody::worldCenterOfMass() const { return position() + rotation() * centerOfMass(); }

void Rigidbody::Sleep() {
  if (btRigidBody* b = Simulated(state_); b && !isKinematic) {
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    // The forced call sets the state even where Bullet's ordinary setter would refuse, as on a
    // body with deactivation disabled.
    b->forceActivationState(ISLAND_SLEEPING);
    return;
  }
  // Reached when there is no simulated body or it is kinematic; the wish is only remembered.
  sleepRequested_ = true;
}

void Rigidbody::WakeUp() {
  // Cleared first, so waking also cancels a Sleep() asked for before the body was simulated.
  sleepRequested_ = false;
  if (btRigidBody* b = Simulated(state_); b && !isKinematic) b->activate(true);
}

bool Rigidbody::IsSleeping() const {
  btRigidBody* b = Simulated(state_);
  if (!b) return sleepRequested_;
  return !isKinematic && !b->isActive();
}

}  // namespace eng
