/*
 * Keeps the position where the bullet was created, so that a hit can both hurt the player and show
 * the HUD where the shot came from.
 */
#include "gameplay/EnemyBulletController.h"

#include "core/Engine.h"
#include "core/SceneObject.h"
#include "gameplay/ShotFeedback.h"
#include "gameplay/playercontroller.h"
#include "physics/Collider.h"
#include "state/StaticVariables.h"

void EnemyBulletController::OnCreated() { origin_ = transform().position(); }

void EnemyBulletController::OnTriggerEntered(eng::Collider& other) {
  // Returning here also skips the Destroy below, so outside play a contact leaves the bullet
  // alive.
  if (StaticVariables::mGameState != eGameState::GamePlay) return;
  eng::SceneObject& hit = other.sceneObject();
  if (hit.name.find("Player") != std::string::npos)
    if (auto* body = hit.GetComponent<playercontroller>()) {
      body->Damage(kDamage);
      if (ShotFeedback::Instance) ShotFeedback::Instance->ShowShotFrom(origin_);
    }
  eng::Destroy(&sceneObject());
}
