#pragma once
// Drives an animator from a set of flags (scene people outside the routes: dancers, sitters,
// people on the phone...). Setting _changeState hands every flag to the animator at the next
// frame and clears _changeState.
#include "anim/AnimGraph.h"
#include "core/Component.h"

class CharacterAnimSelector : public eng::Component {
 public:
  static constexpr float kDeadAnimatorSpeed = 1.5f;

  eng::AnimGraph* _animator = nullptr;  // empty: the object's own, taken when created
  bool _changeState = false;
  bool withGun = false, climbingRope = false, dancing = false, sitting = false, psycoRun = false,
       talkingOnPhone = false, girlTalking = false, tellingSecret = false, sitOnRoad = false, yelling = false,
       hanging = false, run = false, walk = false, dead = false, idle = false, crouch = false, shoot = false,
       slowRun = false;

  void OnCreated() override;
  void OnFrame() override;
};
