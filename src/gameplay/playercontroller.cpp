#include "gameplay/playercontroller.h"

#include "anim/Animator.h"
#include "core/Engine.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "gameplay/PeopleHud.h"
#include "state/StaticVariables.h"

void playercontroller::Awake() {
  reference = &eng::Engine::Get().CreateGameObject("reference")->transform();
  controller_ = GetComponent<eng::CharacterController>();
  if (!controller_) eng::Log::Warning("playercontroller on " + name() + ": no CharacterController; the body does not fall");
}

void playercontroller::OnDestroy() {
  if (reference) eng::Destroy(&reference->gameObject());
  reference = nullptr;
}

void playercontroller::FixedUpdate() {
  if (reference) {
    float heading = mycamera ? mycamera->eulerAngles().y : 0.f;
    reference->SetRotation(eng::Euler(0.f, heading, 0.f));
    forward = reference->forward();
  }
  right = eng::Vec3(forward.z, 0.f, -forward.x);
  if (!isenabled) {
    if (controller_) controller_->SetEnabled(false);
    return;
  }
  bool grounded = controller_ && controller_->isGrounded();
  if (weaponRoot)
    if (auto* arms = weaponRoot->gameObject().GetComponent<eng::Animator>()) arms->SetBool("grounded", grounded);
  float dt = eng::Time::deltaTime();
  if (!grounded) moveDirection.y -= gravity * dt;
  // The walking input is fixed at zero.
  moveDirection.x = 0.f;
  moveDirection.z = 0.f;
  if (controller_ && controller_->isActiveAndEnabled()) controller_->Move(moveDirection * dt);
}

void playercontroller::Damage(float damage) {
  hitpoints -= damage;
  if (hitpoints <= 0.f) {
    StaticVariables::str_DeathReason = StaticVariables::kDeathPlayerDead;
    people_hud::ShowLevelFail();
    return;
  }
  people_hud::PlayerGetHit(static_cast<int>(hitpoints));
}
