#pragma once
// An enemy's bullet: during play, reaching the player's body does 20 damage, and any contact
// removes the bullet. On the result pages and the pre-fail page it flies on harmlessly.
#include "core/Component.h"
#include "core/Math.h"

namespace eng {
class Collider;
}

class EnemyBulletController : public eng::Component {
 public:
  static constexpr float kDamage = 20.f;

  void OnCreated() override;
  void OnTriggerEntered(eng::Collider& other) override;

  // Where the bullet was fired from: the HUD shows the player where a hit came from.
  const eng::Vec3& origin() const { return origin_; }

 private:
  eng::Vec3 origin_{0.f};
};
