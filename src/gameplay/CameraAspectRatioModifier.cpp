/*
 * Derives a field of view from the camera's pixel size and keeps it in _fOriginalFieldOfView,
 * which reaches the camera only through ChangeFieldOfView, so a measurement has to succeed first.
 */
#include "gameplay/CameraAspectRatioModifier.h"

#include "core/SceneObject.h"
#include "core/Log.h"
#include "render/Camera.h"

float CameraAspectRatioModifier::FieldOfViewForAspect(float desiredHorizontalFov, float aspect) {
  // For a desired 30, a 16:9 screen gives 30 x 1.71 / 1.778, about 28.9, and a 4:3 screen 30 x
  // 1.62 / 1.333, about 36.5.
  return desiredHorizontalFov * (aspect < 1.4f ? 1.62f : 1.71f) / aspect;
}

void CameraAspectRatioModifier::OnFirstFrame() { Measure(); }

bool CameraAspectRatioModifier::Measure() {
  auto* cam = GetComponent<eng::Camera>();
  // A height of 0 would divide by zero below; on failure the earlier value stays.
  if (!cam || cam->pixelHeight() <= 0) {
    eng::Log::Error("CameraAspectRatioModifier on " + sceneObject().name + ": no camera with a size to measure");
    return false;
  }
  float aspect = static_cast<float>(cam->pixelWidth()) / static_cast<float>(cam->pixelHeight());
  _fOriginalFieldOfView = FieldOfViewForAspect(myDesiredHorizontalFov, aspect);
  return true;
}

void CameraAspectRatioModifier::ChangeFieldOfView(bool isMenu) {
  auto* cam = GetComponent<eng::Camera>();
  if (!cam) {
    eng::Log::Error("CameraAspectRatioModifier::ChangeFieldOfView on " + sceneObject().name + ": no camera");
    return;
  }
  cam->fieldOfView = isMenu ? _fOriginalFieldOfView : _fOriginalFieldOfView * 2.f;
}
