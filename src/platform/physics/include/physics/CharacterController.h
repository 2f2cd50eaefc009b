#pragma once
// A capsule moved by sweeps: Move() slides it along what it meets, climbs steps up to stepOffset
// and slopes up to slopeLimit, and reports what it touched. It is a collider (rays hit it, triggers
// report it, dynamic bodies bounce off it) but it is never pushed by the simulation. The capsule
// stays upright whatever the object's rotation; `center` is scaled, not rotated.
#include "physics/Collider.h"

namespace eng {

class CharacterController : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.f;
  float slopeLimit = 45.f;   // degrees
  float stepOffset = 0.3f;
  float skinWidth = 0.08f;   // gap kept from what it touches
  float minMoveDistance = 0.001f;

  // Moves by `motion` (world units), sliding along obstacles. A controller out of the world
  // (disabled) logs a warning and stays put.
  CollisionFlags Move(const Vec3& motion);
  bool isGrounded() const { return grounded_; }
  CollisionFlags collisionFlags() const { return flags_; }
  Vec3 velocity() const { return velocity_; }  // last move over the frame time

  Shape DescribeShape() const override;

 private:
  bool grounded_ = false;
  CollisionFlags flags_ = CollisionFlags::None;
  Vec3 velocity_{0.f};
};

}  // namespace eng
