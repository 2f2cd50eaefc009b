#include "gameplay/EnemyBulletController.h"

#include "core/Engine.h"
#include "core/SceneObject.h"
#include "gameplay/playercontroller.h"
#include "physics/Collider.h"
#include "state/StaticVariables.h"

void EnemyBulletController::OnTriggerEntered(eng::Collider& other) {
  if (StaticVariables::mGameState != eGameState::GamePlay) return;
  eng::SceneObject& hit = other.sceneObject();
  if (hit.name.find("Player") != std::string::npos)
    if (auto* body = hit.GetComponent<playercontroller>()) body->Damage(kDamage);
  eng::Destroy(&sceneObject());
}
