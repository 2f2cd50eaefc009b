#pragma once
// Resolves the player's shots by ray: a bullet hole in the scenery, a hit on a person, a police
// officer or a vehicle, or, when the shot will kill the last target, the bullet camera (the hit is
// then applied when the bullet arrives). Also keeps the scope's aim indicator, hidden while the
// aim lies on a person.
#include <cstdint>
#include <string_view>

#include "core/Component.h"
#include "core/Engine.h"
#include "core/Object.h"
#include "physics/Types.h"

namespace eng {
class Collider;
}

class raycastfire : public eng::Component {
 public:
  static raycastfire* _instance;

  float range = 100.f;
  int32_t projectilecount = 1;
  float inaccuracy = 0.1f;
  float damage = 50.f;  // given by the rifle; a hit's damage comes from the rifle's bullet-hit value
  float force = 500.f;  // given by the rifle
  eng::Template impactnormal;  // bullet hole
  eng::Template impactEffect;  // impact particles
  eng::SceneObject* obj_RaycastPoint = nullptr;  // aim indicator inside the scope
  eng::RayHit _hit;

  static constexpr float kVehicleMass = 10.f;
  static constexpr float kVehicleLift = 5000.f;
  static constexpr float kVehiclePush = 10000.f;
  static constexpr float kFailAfterVehicle = 2.f;
  static constexpr float kCompleteDelay = 4.f;

  raycastfire();
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnEnabled() override;
  void OnDisabled() override;

  // Casts projectilecount rays.
  void fire();
  // Applies _hit to what it hit.
  void OnAIShoot();
  // True when the shot in _hit kills the last target; then the scene is frozen for the bullet camera.
  bool IsBulletCameraShot();

  // What _hit hit (empty once that object is gone) and its collider.
  eng::SceneObject* hitObject() const { return hitObject_.get(); }
  eng::Collider* hitCollider() const { return hitCollider_.get(); }

  static bool NameHas(std::string_view name, std::string_view part);  // lower-case substring
  static bool IsHeadName(std::string_view name) { return NameHas(name, "neck") || NameHas(name, "head"); }

 private:
  bool FireOne();
  eng::Vec3 SpreadDirection();
  void PlaceImpact(const eng::Template& t, bool scaled);
  void OnShootingCar(eng::SceneObject& hitObject);
  void FreezeScene();

  eng::Ref<eng::SceneObject> hitObject_;
  eng::Ref<eng::Collider> hitCollider_;
};
