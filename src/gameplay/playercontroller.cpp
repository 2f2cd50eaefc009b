/*
 * Each physics step copies the look camera's heading onto a helper object, takes the body's
 * directions from it, and then moves the body straight down through the character controller.
 * Damage runs apart from that step and either ends the level or refreshes the HUD.
 */
#include "gameplay/playercontroller.h"

#include "anim/AnimGraph.h"
#include "core/Engine.h"
#include "core/SceneObject.h"
#include "core/Log.h"
#include "gameplay/PeopleHud.h"
#include "state/StaticVariables.h"

void playercontroller::OnCreated() {
  reference = &eng::Engine::Get().CreateObject("reference")->transform();
  controller_ = GetComponent<eng::CharacterController>();
  if (!controller_) eng::Log::Warning("playercontroller on " + name() + ": no CharacterController; the body does not fall");
}

void playercontroller::OnDestroyed() {
  if (reference) eng::Destroy(&reference->sceneObject());
  reference = nullptr;
}

void playercontroller::OnPhysicsStep() {
  if (reference) {
    float heading = mycamera ? mycamera->eulerAngles().y : 0.f;
    reference->SetRotation(eng::Euler(0.f, heading, 0.f));
    forward = reference->forward();
  }
  // Forward turned a quarter turn about the vertical: (0, 0, 1) gives (1, 0, 0).
  right = eng::Vec3(forward.z, 0.f, -forward.x);
  // The directions above are refreshed even for a disabled body; only the fall and the animator's
  // flag stop here.
  if (!isenabled) {
    if (controller_) controller_->SetEnabled(false);
    return;
  }
  bool grounded = controller_ && controller_->isGrounded();
  if (weaponRoot)
    if (auto* arms = weaponRoot->sceneObject().GetComponent<eng::AnimGraph>()) arms->SetBool("grounded", grounded);
  float dt = eng::GameTime::frameTime();
  if (!grounded) moveDirection.y -= gravity * dt;
  // The walking input is fixed at zero.
  moveDirection.x = 0.f;
  moveDirection.z = 0.f;
  if (controller_ && controller_->enabledAndActive()) controller_->Move(moveDirection * dt);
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
