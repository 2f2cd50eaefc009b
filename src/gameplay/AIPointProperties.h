#pragma once
// One point of a person's route (scene data of its spawn point).
#include "core/Transform.h"
#include "gameplay/eANIMATIONSTATE.h"

struct AIPointProperties {
  // Where to walk or run to; empty for a point where the person only waits.
  eng::Transform* _pointToReach = nullptr;
  eANIMATIONSTATE mAnimState = eANIMATIONSTATE::Idle;
  float _fIdleTime = 0.f;         // seconds spent at a point that is not walked to
  bool isSuitcaseToggle = false;  // the person puts down or picks up its suitcase here
};
