#pragma once
// A police officer, who must not be shot: a hit fails the mission after 1 s ("You Killed
// Police..!!") through the delayed call "ShowLevelFail" (scaled game time). Every hit repeats it.
#include "anim/AnimGraph.h"
#include "core/Component.h"

class PoliceController : public eng::Component {
 public:
  static constexpr float kFailDelay = 1.f;

  bool isStand = false;  // the officer stands still

  void OnCreated() override;
  void OnFirstFrame() override;

  // From hit resolution.
  // Virtual so that tests of hit resolution can stand in for the officer.
  virtual void OnShootByPlayer();

 private:
  eng::AnimGraph* Anim() const;
};
