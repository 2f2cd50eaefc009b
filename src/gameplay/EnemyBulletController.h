#pragma once
// An enemy's bullet: during play, reaching the player's body does 20 damage, and any contact
// removes the bullet. On the result pages and the pre-fail page it flies on harmlessly.
#include "core/Component.h"

namespace eng {
class Collider;
}

class EnemyBulletController : public eng::Component {
 public:
  static constexpr float kDamage = 20.f;

  void OnTriggerEntered(eng::Collider& other) override;
};
