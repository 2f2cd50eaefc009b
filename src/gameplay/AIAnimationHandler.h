#pragma once
// A person's animation state and accessories. Drives the person's animator through the
// parameters "Gun", "Suitcase", "Injury" (booleans), "AnimVal" (integer: the variant) and the
// triggers "Idle", "Walk", "Run", "Dead", "ShootPlayer", "KneeDown".
#include "anim/AnimGraph.h"
#include "core/Component.h"
#include "core/SceneObject.h"
#include "core/Object.h"
#include "gameplay/Wearables.h"
#include "gameplay/eANIMATIONSTATE.h"
#include "nav/NavAgent.h"

class AIAnimationHandler : public eng::Component {
 public:
  // "AnimVal" given to a person who carries something (or, walking and running, is injured).
  static constexpr int kEncumberedAnimVal = 10;

  eANIMATIONSTATE mAnimState = eANIMATIONSTATE::Idle;
  eng::NavAgent* _agent = nullptr;  // own components, taken on creation
  eng::AnimGraph* _animator = nullptr;

  // Accessory objects (scene data); any may be empty.
  eng::Ref<eng::SceneObject> obj_Gun, obj_Hat, obj_Suitcase, obj_Headphone, obj_Bag, obj_suicideBomb;

  Wearables _wearablesRef;  // the accessories in use
  bool isInjured = false;

  void OnCreated() override;
  void OnFirstFrame() override;

  void ChangeState(eANIMATIONSTATE state);
  // Marks the person injured and enters the current state again, so its injured variant plays.
  void SetInjury();
  // Shows the accessory objects the person carries and tells the animator.
  void SetAccessories();

  bool isEncumbered() const;

 private:
  void Trigger(const char* trigger);
  void SetAnimVal(int v);
};
