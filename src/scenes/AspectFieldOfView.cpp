/*
 * Remembers the screen size it last applied and adjusts the camera again when the current size
 * differs.
 */
#include "scenes/AspectFieldOfView.h"

#include "core/Log.h"
#include "core/SceneObject.h"
#include "gameplay/CameraAspectRatioModifier.h"
#include "render/Camera.h"

namespace scenes {

void AspectFieldOfView::OnFirstFrame() { Apply(); }

void AspectFieldOfView::OnFrame() {
  if (eng::CurrentScreenSize() != screen_) Apply();
}

void AspectFieldOfView::Apply() {
  // Stored before the modifier is looked up, so a missing one is logged once per size, not every
  // frame.
  screen_ = eng::CurrentScreenSize();
  auto* modifier = GetComponent<CameraAspectRatioModifier>();
  if (!modifier) {
    eng::Log::Error("AspectFieldOfView on " + sceneObject().name + ": no CameraAspectRatioModifier");
    return;
  }
  if (modifier->Measure()) modifier->ChangeFieldOfView(false);
}

}  // namespace scenes
