#include "scenes/MenuViewAspect.h"

#include <cmath>

#include "core/SceneObject.h"
#include "gameplay/CameraAspectRatioModifier.h"
#include "render/Camera.h"
#include "ui/Canvas.h"

namespace scenes {

void MenuViewAspect::OnFirstFrame() { screen_ = eng::ui::CurrentScreenSize(); }

void MenuViewAspect::OnFrame() {
  const eng::Vec2 now = eng::ui::CurrentScreenSize();
  if (now == screen_) return;
  screen_ = now;
  auto* modifier = GetComponent<CameraAspectRatioModifier>();
  auto* cam = GetComponent<eng::Camera>();
  if (!modifier || !cam) return;
  // The widened view is twice the menu's: whichever the camera is nearer to is the page's.
  const float base = modifier->_fOriginalFieldOfView;
  const bool wide = std::abs(cam->fieldOfView - 2.f * base) < std::abs(cam->fieldOfView - base);
  if (modifier->Measure()) modifier->ChangeFieldOfView(!wide);
}

}  // namespace scenes
