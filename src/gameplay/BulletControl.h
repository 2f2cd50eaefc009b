#pragma once
// The visible bullet of the bullet camera: it flies to the hit point (each physics step), and on
// arrival hands the shot's hit to hit resolution, fixes the follow camera on what it hit, and
// three seconds later makes the rifle ready again and removes itself.
#include "core/Component.h"
#include "core/Math.h"
#include "core/Transform.h"

namespace eng {
class Collider;
}

class BulletControl : public eng::Component {
 public:
  eng::Vec3 _posToMove{0.f};
  bool isMoveBullet = false;
  float _speed = 50.f;                 // the speed it accelerates toward
  float _OriginalMovementSpeed = 0.f;  // its speed now
  eng::Transform* _bulletMesh = nullptr;         // the spinning model
  eng::SceneObject* _bulletMeshEffect = nullptr;  // its trail
  bool onHit = false;

  static constexpr float kArrivalDistance = 0.3f;
  static constexpr float kSpinDegreesPerSecond = 1000.f;
  static constexpr float kWatchSeconds = 3.f;
  static constexpr float kRemoveDelay = 0.1f;

  BulletControl();
  void OnPhysicsStep() override;
  void OnTriggerEntered(eng::Collider& other) override;

  // Arrival at what `hit` names (the shot's collider, or whatever entered the trigger first).
  // Later arrivals are ignored.
  void OnBulletHit(eng::Collider* hit);

 private:
  void EndBulletCamera();
};
