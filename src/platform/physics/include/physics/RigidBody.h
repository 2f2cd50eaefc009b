#pragma once
// A body moved by the simulation (or, when kinematic, by its transform) made of the colliders on
// its object and its descendants. Forces, torques and impulses are applied at the next physics
// step; the step writes the body's pose back to its transform.
#include <vector>

#include "core/Component.h"
#include "core/Math.h"
#include "physics/Types.h"

namespace eng {

namespace detail {
struct BodyState;
struct WorldImpl;
}  // namespace detail

class RigidBody : public Component {
 public:
  ~RigidBody() override;

  float mass = 1.f;
  bool isKinematic = false;  // moved only through its transform or MovePosition; pushes others
  bool useGravity = true;
  float drag = 0.f;          // linear damping per second
  float angularDrag = 0.05f;
  bool freezeRotation = false;
  float maxAngularVelocity = 7.f;  // radians per second

  Vec3 velocity() const;
  void SetVelocity(const Vec3& v);
  Vec3 angularVelocity() const;  // radians per second, world axes
  void SetAngularVelocity(const Vec3& w);

  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(const Vec3& force, ForceMode mode = ForceMode::Force);  // in the body's own axes
  void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);

  // Moves the body to the pose at the next physics step (a kinematic body pushes what it meets).
  void MovePosition(const Vec3& position);
  void MoveRotation(const Quat& rotation);

  Vec3 position() const;
  Quat rotation() const;

  // Centre of mass in the body's local space: the volume-weighted centre of its solid colliders
  // unless set.
  Vec3 centerOfMass() const;
  void SetCenterOfMass(const Vec3& local);
  void ResetCenterOfMass();
  Vec3 worldCenterOfMass() const;

  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  void OnEnabled() override;
  void OnDisabled() override;
  void OnDestroyed() override;

 private:
  friend struct detail::WorldImpl;
  struct PendingForce {
    enum class Kind { Linear, AtPoint, Torque };
    Kind kind;
    Vec3 value;
    Vec3 point;
    ForceMode mode;
  };
  detail::BodyState* state_ = nullptr;
  std::vector<PendingForce> pending_;
  Vec3 velocity_{0.f};  // kept while there is no simulated body
  Vec3 angularVelocity_{0.f};
  bool hasMovePosition_ = false;
  bool hasMoveRotation_ = false;
  Vec3 movePosition_{0.f};
  Quat moveRotation_{1.f, 0.f, 0.f, 0.f};
  bool comSet_ = false;
  Vec3 com_{0.f};
  bool sleepRequested_ = false;
};

}  // namespace eng
