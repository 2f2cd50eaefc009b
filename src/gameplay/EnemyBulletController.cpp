#include "gameplay/EnemyBulletController.h"

#include "core/Engine.h"
#include "core/GameObject.h"
#include "gameplay/playercontroller.h"
#include "physics/Collider.h"
#include "state/StaticVariables.h"

void EnemyBulletController::OnTriggerEnter(eng::Collider& other) {
  if (StaticVariables::mGameState != eGameState::GamePlay) return;
  eng::GameObject& hit = other.gameObject();
  if (hit.name.find("Player") != std::string::npos)
    if (auto* body = hit.GetComponent<playercontroller>()) body->Damage(kDamage);
  eng::Destroy(&gameObject());
}
