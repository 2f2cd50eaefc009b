#pragma once
// Look control: dragging (the mouse on the desktop, a finger on a touch screen) turns the view
// within fixed limits, with slow smoothing and a faint idle drift, and the camera's field of view
// moves toward a target value. Frozen outside GamePlay, while the rifle reloads and while the zoom
// slider is held.
//
// The player's look sensitivity (state/LookSensitivity.h) multiplies the drag response: the hip
// multiplier while the rifle is not in the scope, the scope multiplier while it is. In the scope
// the response is also scaled by the scope's magnification, so that at multiplier 1 a pixel of
// drag moves the scoped picture as far across the screen as it moves the hip view.
#include <cstdint>
#include <memory>

#include "core/Component.h"
#include "core/Math.h"
#include "state/LookSensitivity.h"

namespace eng {
class Camera;
namespace ui {
class Image;
struct Sprite;
}  // namespace ui
}  // namespace eng

class CameraController : public eng::Component {
 public:
  static CameraController* myScript;
  static float _targetFieldOfView;
  // Degrees per second of the field-of-view move.
  static float speed;

  float _minXAngle = -100.f, _maxXAngle = 80.f;
  float _minYAngle = -45.f, _maxYAngle = 25.f;
  eng::Camera* _targetCamera = nullptr;
  float rotationX = 0.f, rotationY = 0.f;  // requested turn
  eng::Vec2 firstPoint{0.f}, secondPoint{0.f};
  float xTemp = 0.f, yTemp = 0.f;
  eng::Vec3 FinalRotWithLerp{0.f};
  float extraXVal = 0.f, extraYVal = 0.f;
  float downTime = 0.f;
  int fingerId = -1;  // the finger that started the drag; -1 when none did
  bool zoomMode = false;
  float _targetZoomVal = 60.f;
  eng::ui::Image* Btn_Zoom = nullptr;
  std::shared_ptr<eng::ui::Sprite> Tex_Zoom1, Tex_Zoom2;

  // Drag sensitivities: k = field of view / b.
  static constexpr float kMouseB = 20.f, kMouseZoomedB = 300.f;
  static constexpr float kTouchB = 40.f, kTouchZoomedB = 100.f;

  // The player's multipliers, read from the store when first started and by ReadLookSensitivity.
  float hipSensitivity = LookSensitivity::kHipDefault;
  float scopeSensitivity = LookSensitivity::kScopeDefault;

  void OnCreated() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnDestroyed() override;

  void ZoomCamera();
  void ExtraZoom();
  void ButtonEventDown(eng::Vec2 Pos);
  // Scene-bound press: with exactly one touch, a drag starts from it.
  void SetTouchPosition();

  // Turns the view by the drag from firstPoint to secondPoint, with sensitivity b and the look
  // multiplier of the moment. The angle limits stay those of k alone.
  void ApplyDrag(float b);

  // Reads the hip and scope multipliers from the store again (after the player changed them).
  void ReadLookSensitivity();
  // What multiplies the drag response now: the hip multiplier, or in the scope the scope
  // multiplier times ScopeMagnification of the shown view against the hip view.
  float LookMultiplier() const;
  // A view of vertical field of view `shownFov` magnifies the picture by tan(hipFov / 2) /
  // tan(shownFov / 2) against one of `hipFov` (the same across and up, whatever the aspect), so a
  // turn moves it that much farther on the screen: the inverse scales the turn back. 1 for
  // fields of view outside (0, 180).
  static float ScopeMagnification(float shownFov, float hipFov);

 private:
  void RecordDragStart(eng::Vec2 point);
  void MoveFieldOfView();
  bool mouseDragStarted_ = false;  // the held button's drag has recorded its start
  // The multiplier the held drag was last applied with, and where it had got to: when the
  // multiplier changes under a held drag (the scope comes up, its zoom settles) the drag goes on
  // from there, so the view never jumps by the drag so far times the change.
  bool dragApplied_ = false;
  float dragMultiplier_ = 1.f;
  eng::Vec2 lastDragPoint_{0.f};
};
