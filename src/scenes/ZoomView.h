#pragma once
// The rig's two views of the world. The main camera's field of view is the rifle's (the hip view,
// the scope's zoom); the look camera's is look control's (the zoom toggle and its bar). Each
// moves its own camera, and one of them draws the world: the look camera while the zoom toggle is
// on and the rifle is not in the scope, the main camera otherwise. It also keeps the zoom button's
// picture and the zoom bar's visibility in step with the toggle.
#include <cstdint>

#include "core/Component.h"
#include "core/Object.h"
#include "render/Camera.h"

namespace scenes {

class ZoomView : public eng::Component {
 public:
  eng::Camera* mainCamera = nullptr;  // tag "MainCamera": the rifle's
  eng::Camera* lookCamera = nullptr;  // CameraController's own
  eng::Ref<eng::SceneObject> zoomBar;

  void OnFirstFrame() override;
  void OnAfterFrame() override;

  // The camera that draws the world now.
  eng::Camera* shown() const { return lookShown_ ? lookCamera : mainCamera; }
  bool lookShown() const { return lookShown_; }

 private:
  void Apply(bool look);
  uint32_t mainMask_ = 0, lookMask_ = 0;
  eng::CameraClearFlags mainClear_{}, lookClear_{};
  bool lookShown_ = false;
  bool started_ = false;
};

}  // namespace scenes
