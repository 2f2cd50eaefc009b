#pragma once
// A pop-up page's entry and exit motion: an optional centre fade, then its scale objects pop in
// one after another with a spring; the exit fades the centre out and hides the page.
#include <vector>

#include "core/Component.h"
#include "core/Routine.h"
#include "state/StaticVariables.h"

namespace eng::ui {
class CanvasGroup;
}

class PopUpAnimationHandler : public eng::Component {
 public:
  eng::ui::CanvasGroup* obj_CenterFade = nullptr;  // may be unset
  std::vector<eng::SceneObject*> ScaleObjs;

  // Sets the game state to mState (unless None) when the last object has popped in.
  eng::Routine EntryAnimation(eGameState mState, float delay);
  eng::Routine ExitAnimation();
  void FadeCenterObject(float Val);
};
