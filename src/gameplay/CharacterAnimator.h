#pragma once
// Drives an animator from five exclusive flags (walk, run, sit, drive, idle): every frame while
// changeState is set, the first set flag in that order is kept, the others are cleared, and the
// animator's booleans "Idle", "Walk", "Run", "Sit", "Drive" follow them.
#include "anim/AnimGraph.h"
#include "core/Component.h"

class CharacterAnimator : public eng::Component {
 public:
  // Taken when enabled if empty; cleared when disabled.
  static CharacterAnimator* _self;

  bool walk = false, idle = false, run = false, sit = false, drive = false;
  bool changeState = false;
  eng::AnimGraph* _characterAnim = nullptr;  // the object's own, taken when first started

  void OnEnabled() override;
  void OnDisabled() override;
  void OnFirstFrame() override;
  void OnFrame() override;
};
