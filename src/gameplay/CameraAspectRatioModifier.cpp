#include "gameplay/CameraAspectRatioModifier.h"

#include "core/GameObject.h"
#include "core/Log.h"
#include "render/Camera.h"

float CameraAspectRatioModifier::FieldOfViewForAspect(float desiredHorizontalFov, float aspect) {
  return desiredHorizontalFov * (aspect < 1.4f ? 1.62f : 1.71f) / aspect;
}

void CameraAspectRatioModifier::Start() {
  auto* cam = GetComponent<eng::Camera>();
  if (!cam || cam->pixelHeight() <= 0) {
    eng::Log::Error("CameraAspectRatioModifier on " + gameObject().name + ": no camera with a size to measure");
    return;
  }
  float aspect = static_cast<float>(cam->pixelWidth()) / static_cast<float>(cam->pixelHeight());
  _fOriginalFieldOfView = FieldOfViewForAspect(myDesiredHorizontalFov, aspect);
}

void CameraAspectRatioModifier::ChangeFieldOfView(bool isMenu) {
  auto* cam = GetComponent<eng::Camera>();
  if (!cam) {
    eng::Log::Error("CameraAspectRatioModifier::ChangeFieldOfView on " + gameObject().name + ": no camera");
    return;
  }
  cam->fieldOfView = isMenu ? _fOriginalFieldOfView : _fOriginalFieldOfView * 2.f;
}
