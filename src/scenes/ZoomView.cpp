#include "scenes/ZoomView.h"

#include "core/Log.h"
#include "core/SceneObject.h"
#include "gameplay/CameraController.h"
#include "gameplay/genericShooter.h"
#include "scenes/ScenePieces.h"
#include "ui/Image.h"

namespace scenes {

namespace {
// A camera that is not shown draws nothing, but keeps its field of view and its conversions.
void Draw(eng::Camera* cam, bool shown, uint32_t mask, eng::CameraClearFlags clear) {
  if (!cam) return;
  cam->cullingMask = shown ? mask : 0u;
  cam->clearFlags = shown ? clear : eng::CameraClearFlags::Nothing;
}
}  // namespace

void ZoomView::OnFirstFrame() {
  if (!mainCamera || !lookCamera) {
    eng::Log::Error("ZoomView on " + sceneObject().name + ": needs the main and the look camera");
    return;
  }
  mainMask_ = mainCamera->cullingMask;
  mainClear_ = mainCamera->clearFlags;
  lookMask_ = lookCamera->cullingMask;
  lookClear_ = lookCamera->clearFlags;
  started_ = true;
  Apply(false);
}

void ZoomView::Apply(bool look) {
  lookShown_ = look;
  Draw(mainCamera, !look, mainMask_, mainClear_);
  Draw(lookCamera, look, lookMask_, lookClear_);
}

void ZoomView::OnAfterFrame() {
  if (!started_) return;
  CameraController* control = GetComponent<CameraController>();
  const genericShooter* rifle = genericShooter::myScript;
  const bool zoomOn = control && control->zoomMode;
  const bool look = zoomOn && !(rifle && rifle->aiming());
  // The zoom starts from the view the player had rather than jumping to the look camera's.
  if (look && !lookShown_) lookCamera->fieldOfView = mainCamera->fieldOfView;
  if (look != lookShown_) Apply(look);
  if (control && control->Btn_Zoom) control->Btn_Zoom->sprite = zoomOn ? control->Tex_Zoom2 : control->Tex_Zoom1;
  if (eng::SceneObject* bar = zoomBar.get(); bar && bar->selfActive() != look) bar->SetActive(look);
}

}  // namespace scenes
