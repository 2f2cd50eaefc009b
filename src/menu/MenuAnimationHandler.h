#pragma once
// The main menu page's entry and exit motion: its scale objects pop in one after another, then
// the play button; the exit hides the page half a second later.
#include <vector>

#include "core/Component.h"
#include "core/Routine.h"
#include "state/StaticVariables.h"

class MenuAnimationHandler : public eng::Component {
 public:
  eng::SceneObject* obj_Title = nullptr;  // not animated
  std::vector<eng::SceneObject*> ScaleObjs;
  eng::SceneObject* obj_PlayButton = nullptr;

  // Sets the game state to mState (unless None) when the last object has popped in.
  eng::Routine StartEntry(eGameState mState, float delay);
  eng::Routine ExitAnimation();
};
