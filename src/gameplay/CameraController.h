#pragma once
// Look control: dragging (the mouse on the desktop, a finger on a touch screen) turns the view
// within fixed limits, with slow smoothing and a faint idle drift, and the camera's field of view
// moves toward a target value. Frozen outside GamePlay, while the rifle reloads and while the zoom
// slider is held.
#include <cstdint>
#include <memory>

#include "core/Component.h"
#include "core/Math.h"

namespace eng {
class Camera;
namespace ui {
class Image;
struct Sprite;
}  // namespace ui
}  // namespace eng

class CameraController : public eng::Component {
 public:
  static inline CameraController* myScript = nullptr;
  static inline float _targetFieldOfView = 60.f;
  static inline float speed = 20.f;  // degrees per second of the field-of-view move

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

  void OnCreated() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnDestroyed() override;

  void ZoomCamera();
  void ExtraZoom();
  void ButtonEventDown(eng::Vec2 Pos);
  // Scene-bound press: with exactly one touch, a drag starts from it.
  void SetTouchPosition();

  // Turns the view by the drag from firstPoint to secondPoint, with sensitivity b.
  void ApplyDrag(float b);

 private:
  void RecordDragStart(eng::Vec2 point);
  void MoveFieldOfView();
  bool mouseDragStarted_ = false;  // the held button's drag has recorded its start
};
