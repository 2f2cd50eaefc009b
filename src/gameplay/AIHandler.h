#pragma once
// A person of the mission (target or civilian). Only what hit resolution and the bullet camera use
// is declared here; the route, the reactions to hits and the shooting are built with the people.
#include <cstdint>

#include "core/Component.h"
#include "physics/Types.h"

class AIHandler : public eng::Component {
 public:
  bool isTarget = false;
  int32_t _AIHealth = 0;  // remaining health
  bool isDead = false;

  // A shot of the player reached this person. Virtual so that tests can stand in for the person.
  virtual void OnBulletHit(const eng::RaycastHit& hit, bool isHeadShot);
  // Switches the person's animator and navigation agent on or off.
  virtual void StopMovement(bool isMove);
};
