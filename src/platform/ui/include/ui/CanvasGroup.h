#pragma once
// Fades and gates a whole subtree: `alpha` multiplies the drawing of the object and its
// descendants; `interactable` false makes the buttons and sliders below ignore presses;
// `blocksRaycasts` false lets presses pass through the subtree to whatever lies under it. A group
// at alpha 0 that still blocks raycasts is invisible but catches presses. Nested groups multiply
// their alphas and combine their switches, unless `ignoreParentGroups` cuts the chain above.
#include "ui/UIComponent.h"

namespace eng {
class SceneObject;
}

namespace eng::ui {

class CanvasGroup : public UIComponent {
 public:
  CanvasGroup() : UIComponent(kGroup) {}
  float alpha = 1.f;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;
};

// The combined effect of the groups on an object and its ancestors (up to its root canvas).
struct GroupState {
  float alpha = 1.f;
  bool interactable = true;
  bool blocksRaycasts = true;
  // The outermost group responsible for each restriction (null when none).
  const SceneObject* transparentBy = nullptr;
  const SceneObject* nonInteractableBy = nullptr;
  const SceneObject* nonBlockingBy = nullptr;
};
GroupState EffectiveGroup(const SceneObject& go);

}  // namespace eng::ui
