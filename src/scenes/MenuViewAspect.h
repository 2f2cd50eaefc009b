#pragma once
// Keeps the menu camera's field of view right when the screen changes shape (a resized window):
// it measures the camera again through its CameraAspectRatioModifier and applies the view the
// page had, the main menu's or the widened one behind the other pages.
#include "core/Component.h"
#include "core/Math.h"

namespace scenes {

class MenuViewAspect : public eng::Component {
 public:
  void OnFirstFrame() override;
  void OnFrame() override;

 private:
  eng::Vec2 screen_{0.f};
};

}  // namespace scenes
