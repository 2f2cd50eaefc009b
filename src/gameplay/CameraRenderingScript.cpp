/*
 * Fills the camera's cull table once, at the first frame: zeros first, then the kDistances entries
 * from layer 25 (10) up to layer 31 (100).
 */
#include "gameplay/CameraRenderingScript.h"

#include "core/SceneObject.h"
#include "core/Log.h"
#include "render/Camera.h"

void CameraRenderingScript::OnFirstFrame() {
  auto* cam = GetComponent<eng::Camera>();
  if (!cam) {
    eng::Log::Error("CameraRenderingScript on " + sceneObject().name + ": no camera");
    return;
  }
  cam->layerCullDistances.fill(0.f);  // 0: the far plane
  for (size_t i = 0; i < kDistances.size(); ++i) cam->layerCullDistances[kFirstCulledLayer + i] = kDistances[i];
}
