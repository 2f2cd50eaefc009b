#pragma once
// The player's body at the firing point. Only what the rifle and the enemy bullets use is declared.
#include "core/Component.h"

class playercontroller : public eng::Component {
 public:
  float hitpoints = 100.f;
  bool running = false;  // no firing while true
  bool canrun = true;    // written by the rifle (false while aiming)
  bool isenabled = true;

  // Takes damage from an enemy bullet. Virtual so that tests can stand in for the body.
  virtual void Damage(float damage);
};
