/*
 * Turns pointer drags into a requested turn (rotationX, rotationY), which OnFrame then follows
 * smoothly in FinalRotWithLerp and writes to the transform with the idle drift added. A drag is
 * measured from its recorded start, not added up frame by frame, so RecordDragStart has to come
 * before ApplyDrag. Zooming only sets the static _targetFieldOfView; MoveFieldOfView brings the
 * camera there over the next frames, and the same target also scales the drag response.
 */
#include "gameplay/CameraController.h"

#include <cmath>

#include "core/Engine.h"
#include "core/Log.h"
#include "core/SceneObject.h"
#include "gameplay/ZoomScript.h"
#include "gameplay/ZoomSlider.h"
#include "gameplay/genericShooter.h"
#include "input/Input.h"
#include "render/Camera.h"
#include "state/GameStatics.h"
#include "state/GameVar.h"
#include "state/LookSensitivity.h"
#include "state/StaticVariables.h"
#include "ui/Image.h"
#include "ui/LayoutRect.h"

CameraController* CameraController::myScript = GameStatic(&myScript, "CameraController::myScript", nullptr);
float CameraController::_targetFieldOfView =
    GameStatic(&_targetFieldOfView, "CameraController::_targetFieldOfView", 60.f);
float CameraController::speed = GameStatic(&speed, "CameraController::speed", 20.f);

void CameraController::OnCreated() { myScript = this; }

void CameraController::OnDestroyed() {
  // Another controller may have registered itself since; its pointer must survive this one's end.
  if (myScript == this) myScript = nullptr;
}

void CameraController::OnFirstFrame() {
  _minXAngle = -100.f;
  _maxXAngle = 80.f;
  _minYAngle = -45.f;
  _maxYAngle = 25.f;
  transform().SetLocalEulerAngles(eng::Vec3(extraXVal - rotationY, rotationX + extraYVal, 0.f));
  // Static values outlast the component, so each new controller sets them back to their starting
  // state.
  _targetFieldOfView = 60.f;
  speed = 20.f;
  ReadLookSensitivity();
  _targetCamera = GetComponent<eng::Camera>();
  if (!_targetCamera) eng::Log::Error("CameraController on " + sceneObject().name + ": no camera; the view still turns");
}

void CameraController::MoveFieldOfView() {
  if (!_targetCamera) return;
  float& fov = _targetCamera->fieldOfView;
  if (fov == _targetFieldOfView) return;
  const float step = speed * eng::GameTime::frameTime();
  // Within one degree of the target the view snaps to it, as fixed steps would otherwise swing
  // around it. From 60 to 40 at speed 20 this takes about a second.
  if (fov > _targetFieldOfView + 1.f)
    fov -= step;
  else if (fov < _targetFieldOfView - 1.f)
    fov += step;
  else
    fov = _targetFieldOfView;
}

void CameraController::OnFrame() {
  if (StaticVariables::mGameState != eGameState::GamePlay) return;
  if (genericShooter::myScript && genericShooter::myScript->isreloading) return;

  // Runs ahead of the slider and zoom bar checks, so the picture keeps zooming while either is
  // held, though the turn and drift below stand still.
  MoveFieldOfView();
  if (ZoomSlider::myScript && ZoomSlider::myScript->Is_AtSlider) return;
  // Nor does a drag on the zoom bar turn the view.
  if (ZoomScript::myScript && ZoomScript::myScript->Touch_Enable) return;
  if (eng::Input::KeyPressed(eng::KeyId::Z)) ZoomCamera();

  const bool zoomed = genericShooter::myScript && genericShooter::myScript->isCameraZoomed;
  // Whole-number division: a width of 1000 gives 166.
  const float leftSixth = static_cast<float>(eng::Screen::width() / 6);
  if (GameVar::GameControlles == GameVar::kMouseDrag) {
    const eng::Vec2 mouse = eng::Input::mousePosition();
    if (eng::Input::MouseHeld(0) && mouse.x > leftSixth) {
      // A press made in the left sixth has recorded no start: the drag starts where the pointer
      // leaves it, not from an earlier drag's start, or the view would jump.
      if (eng::Input::MousePressed(0) || !mouseDragStarted_) RecordDragStart(mouse);
      mouseDragStarted_ = true;
      secondPoint = mouse;
      ApplyDrag(zoomed ? kMouseZoomedB : kMouseB);
    }
    if (!eng::Input::MouseHeld(0)) mouseDragStarted_ = false;
  } else if (eng::Input::touchCount() >= 1) {
    const eng::Touch t = eng::Input::TouchAt(0);
    if (t.position.x > leftSixth) {
      if (t.phase == eng::TouchPhase::Began) {
        // Later moves count only from this finger, so another one that becomes touch 0 cannot
        // continue the drag from a start it never made.
        fingerId = t.fingerId;
        RecordDragStart(t.position);
      } else if (t.phase == eng::TouchPhase::Moved && t.fingerId == fingerId) {
        secondPoint = t.position;
        ApplyDrag(zoomed ? kTouchZoomedB : kTouchB);
      }
    } else if (t.phase == eng::TouchPhase::Began) {
      // A drag that starts in the left sixth (the HUD's side) never turns the view.
      fingerId = -1;
    }
  }

  const float now = eng::GameTime::now();
  // The drift stays within 0.01 degrees each way.
  extraXVal = std::sin(now) / 100.f;
  extraYVal = std::cos(now) / 100.f;
  const float dt = eng::GameTime::frameTime();
  // Covers 2 x dt of the remaining turn per frame: at 60 frames per second, a thirtieth of it.
  FinalRotWithLerp.x = eng::Lerp(FinalRotWithLerp.x, rotationX, 2.f * dt);
  FinalRotWithLerp.y = eng::Lerp(FinalRotWithLerp.y, rotationY, 2.f * dt);
  FinalRotWithLerp.z = 0.f;
  if (GameVar::GameControlles == GameVar::kTouchDrag || GameVar::GameControlles == GameVar::kMouseDrag)
    transform().SetLocalEulerAngles(
        eng::Vec3(extraXVal - FinalRotWithLerp.y, FinalRotWithLerp.x + extraYVal, 0.f));
}

void CameraController::RecordDragStart(eng::Vec2 point) {
  firstPoint = point;
  // The turn so far becomes the base of the new drag, so a press alone never moves the view.
  xTemp = rotationX;
  yTemp = rotationY;
  dragApplied_ = false;
}

void CameraController::ApplyDrag(float b) {
  // Uses the target field of view, not the one shown: at 60, the mouse gets 60 / 20 = 3 unzoomed
  // and 60 / 300 = 0.2 zoomed.
  const float k = _targetFieldOfView / b;
  const float m = LookMultiplier();
  // Starts the drag afresh from its last applied point, so the new multiplier affects only
  // movement from here on.
  if (dragApplied_ && m != dragMultiplier_) {
    firstPoint = lastDragPoint_;
    xTemp = rotationX;
    yTemp = rotationY;
  }
  dragApplied_ = true;
  dragMultiplier_ = m;
  lastDragPoint_ = secondPoint;
  const float turn = k * m;
  const float w = static_cast<float>(eng::Screen::width());
  const float h = static_cast<float>(eng::Screen::height());
  // With k 1.5 and multiplier 1, a drag across a tenth of the width asks for 18 x 1.5 = 27
  // degrees. Both limits shift by k, here to -98.5 and 81.5.
  rotationX = eng::Clamp(xTemp + (secondPoint.x - firstPoint.x) * 180.f / w * turn, _minXAngle + k, _maxXAngle + k);
  rotationY = eng::Clamp(yTemp + (secondPoint.y - firstPoint.y) * 90.f / h * turn, _minYAngle + k, _maxYAngle + k);
}

void CameraController::ReadLookSensitivity() {
  hipSensitivity = LookSensitivity::Hip();
  scopeSensitivity = LookSensitivity::Scope();
}

float CameraController::LookMultiplier() const {
  const genericShooter* rifle = genericShooter::myScript;
  if (!rifle || !rifle->aiming()) return hipSensitivity;
  // The scope is the rifle's main camera; its field of view is the picture on the screen, also
  // while it is still closing in on the scope's.
  const eng::Camera* shown = eng::Camera::main();
  const float fov = shown ? shown->fieldOfView : rifle->aimFOV;
  return scopeSensitivity / ScopeMagnification(fov, rifle->normalFOV);
}

float CameraController::ScopeMagnification(float shownFov, float hipFov) {
  // At 0 the tangent would be a zero divisor and at 180 it has no finite value; NaN fails both
  // comparisons too.
  const auto valid = [](float f) { return f > 0.f && f < 180.f; };
  if (!valid(shownFov) || !valid(hipFov)) return 1.f;
  const float half = 0.5f * eng::kDeg2Rad;
  // A hip view of 60 and a shown view of 15 give 0.577 / 0.132, about 4.4, so LookMultiplier cuts
  // the turn to less than a quarter.
  return std::tan(hipFov * half) / std::tan(shownFov * half);
}

void CameraController::ZoomCamera() {
  eng::Log::Info("ZOOM");
  if (zoomMode) {
    zoomMode = false;
    _targetFieldOfView = 40.f;
  } else {
    zoomMode = true;
    // A larger ZoomValue narrows the view: 60 - 25 gives 35. With no zoom bar nothing is
    // subtracted.
    _targetFieldOfView = _targetZoomVal - static_cast<float>(ZoomScript::myScript ? ZoomScript::myScript->ZoomValue : 0);
  }
}

void CameraController::ExtraZoom() {
  // The same target as entering zoom in ZoomCamera, but zoomMode stays as it is, so a changed
  // ZoomValue can be applied without toggling.
  _targetFieldOfView = _targetZoomVal - static_cast<float>(ZoomScript::myScript ? ZoomScript::myScript->ZoomValue : 0);
}

void CameraController::ButtonEventDown(eng::Vec2 Pos) {
  if (!Btn_Zoom) return;
  auto* rect = Btn_Zoom->GetComponent<eng::ui::LayoutRect>();
  // Presses are matched against the button's screen rectangle here, so Pos must be in the same
  // screen coordinates.
  if (!rect || !rect->screenRect().Contains(Pos)) return;
  Btn_Zoom->sprite = Btn_Zoom->sprite == Tex_Zoom1 ? Tex_Zoom2 : Tex_Zoom1;
  ZoomCamera();
}

void CameraController::SetTouchPosition() {
  if (eng::Input::touchCount() != 1) return;
  RecordDragStart(eng::Input::TouchAt(0).position);
  downTime = eng::GameTime::now();
}
