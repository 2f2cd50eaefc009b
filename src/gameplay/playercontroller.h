#pragma once
// The player's body at the firing point: faces the look camera's heading, falls under gravity
// onto what is below it, and takes the enemies' bullets. At 0 health the mission fails at once
// ("You are Dead..!!"); otherwise the HUD shows the new health.
#include "core/Component.h"
#include "core/Math.h"
#include "physics/CharacterController.h"

class playercontroller : public eng::Component {
 public:
  eng::Transform* mycamera = nullptr;   // the look camera; its heading orients the body
  eng::Transform* reference = nullptr;  // an empty object made when created; carries the heading
  float hitpoints = 100.f;
  float gravity = 20.f;  // units per second squared
  eng::Vec3 moveDirection{0.f};
  eng::Vec3 forward = eng::vec3::forward;
  eng::Vec3 right{0.f};
  eng::Transform* weaponRoot = nullptr;  // carries the arms animator ("grounded")
  bool running = false;  // read by the rifle: no firing while true
  bool canrun = true;    // written by the rifle (false while aiming)
  bool isenabled = true;  // false switches the character controller off

  void OnCreated() override;
  void OnPhysicsStep() override;
  void OnDestroyed() override;

  // From an enemy bullet.
  // Virtual so that tests of the enemy bullets can stand in for the body.
  virtual void Damage(float damage);

 private:
  eng::CharacterController* controller_ = nullptr;
};
