/*
 * Combines the canvas groups from an object up to its root: alphas multiply, and one group that
 * forbids presses or raycasts decides for everything below it, unless ignoreParentGroups ends the
 * climb first.
 */
#include "ui/CanvasGroup.h"

#include "core/SceneObject.h"

namespace eng::ui {

GroupState EffectiveGroup(const SceneObject& go) {
  GroupState s;
  for (const SceneObject* g = &go; g; g = g->transform().parent() ? &g->transform().parent()->sceneObject() : nullptr) {
    bool stop = false;
    for (auto& c : g->components()) {
      auto* cg = dynamic_cast<CanvasGroup*>(c.get());
      if (!cg || cg->isDestroyed() || !cg->enabled()) continue;
      s.alpha *= cg->alpha;
      // Overwritten on the way up, so the outermost such object is named.
      if (cg->alpha <= 0.f) s.transparentBy = g;
      if (!cg->interactable) {
        s.interactable = false;
        s.nonInteractableBy = g;
      }
      if (!cg->blocksRaycasts) {
        s.blocksRaycasts = false;
        s.nonBlockingBy = g;
      }
      stop = stop || cg->ignoreParentGroups;
    }
    if (stop) break;
  }
  return s;
}

}  // namespace eng::ui
