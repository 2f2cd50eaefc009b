/*
 * Turns a drag on the bar into zoom steps. While Touch_Enable is set, each frame reads the
 * pointer, and if its height lies within the bar it computes ZoomValue from the handle, calls the
 * camera's ExtraZoom and then moves the handle to the pointer. Release clears Touch_Enable, so the
 * next drag needs a new press event.
 */
#include "gameplay/ZoomScript.h"

#include "core/SceneObject.h"
#include "core/Log.h"
#include "gameplay/CameraController.h"
#include "input/Input.h"
#include "render/Camera.h"
#include "ui/LayoutRect.h"

namespace {
constexpr float kHandleDepth = 10.f;
}

void ZoomScript::OnCreated() { myScript = this; }

void ZoomScript::OnDestroyed() {
  // Cleared only if it still points here, so a newer instance that has taken the place is kept.
  if (myScript == this) myScript = nullptr;
}

void ZoomScript::OnFirstFrame() {
  eng::Input::SetMultiTouchEnabled(true);
  Height_Total = Height_Max - Height_Min;
}

int32_t ZoomScript::ZoomStepsFor(float handleHeight) const {
  // Guards the division when both limits are equal. The cast drops the fraction: with limits 0.25
  // and 0.75, a handle at 0.5 gives 0.5 * 0.75 * 20 = 7.5, so 7 steps.
  if (Height_Total == 0.f) return 0;
  return static_cast<int32_t>((handleHeight - Height_Min) / Height_Total * Height_Max * 10.f * 2.f);
}

void ZoomScript::OnFrame() {
  if (!Touch_Enable) return;
  const bool touching = eng::Input::touchCount() > 0;
  const eng::Vec2 pointer = touching ? eng::Input::TouchAt(0).position : eng::Input::mousePosition();
  Pos_Touch = eng::Vec3(pointer.x / static_cast<float>(eng::Screen::width()),
                        pointer.y / static_cast<float>(eng::Screen::height()), 0.f);
  if (Pos_Touch.y >= Height_Min && Pos_Touch.y <= Height_Max) {
    // Taken from the handle before it moves, so the zoom follows the pointer one dragged frame
    // late.
    ZoomValue = ZoomStepsFor(HandleHeight());
    if (CameraController::myScript) CameraController::myScript->ExtraZoom();
    MoveHandleTo(Pos_Touch.y);
  }
  const bool released = touching ? eng::Input::TouchAt(0).phase == eng::TouchPhase::Ended
                                 : eng::Input::MouseReleased(0);
  if (released) Touch_Enable = false;
}

namespace {
// A handle on a screen canvas: its world space is the screen's pixels.
bool OnScreenCanvas(const eng::Transform& handle) {
  return handle.sceneObject().GetComponent<eng::ui::LayoutRect>() != nullptr;
}
}  // namespace

float ZoomScript::HandleHeight() const {
  if (!SliderObj) return Height_Min;
  if (OnScreenCanvas(*SliderObj)) return SliderObj->position().y / static_cast<float>(eng::Screen::height());
  if (auto* cam = eng::Camera::main()) return cam->WorldToViewportPoint(SliderObj->position()).y;
  return SliderObj->localPosition().y;
}

void ZoomScript::MoveHandleTo(float height) {
  if (!SliderObj) {
    eng::Log::Error("ZoomScript on " + sceneObject().name + ": no handle to move");
    return;
  }
  if (OnScreenCanvas(*SliderObj)) {
    eng::Vec3 p = SliderObj->position();
    p.y = height * static_cast<float>(eng::Screen::height());
    SliderObj->SetPosition(p);
    return;
  }
  if (auto* cam = eng::Camera::main()) {
    eng::Vec3 vp = cam->WorldToViewportPoint(SliderObj->position());
    // Keeping vp.x holds the handle's sideways place on the screen while only its height changes;
    // the depth is reset on each move.
    SliderObj->SetPosition(cam->ViewportToWorldPoint(eng::Vec3(vp.x, height, kHandleDepth)));
  } else {
    eng::Vec3 p = SliderObj->localPosition();
    SliderObj->SetLocalPosition(eng::Vec3(p.x, height, kHandleDepth));
  }
}
