#include "gameplay/CameraRenderingScript.h"

#include "core/GameObject.h"
#include "core/Log.h"
#include "render/Camera.h"

void CameraRenderingScript::Start() {
  auto* cam = GetComponent<eng::Camera>();
  if (!cam) {
    eng::Log::Error("CameraRenderingScript on " + gameObject().name + ": no camera");
    return;
  }
  cam->layerCullDistances.fill(0.f);  // 0: the far plane
  for (size_t i = 0; i < kDistances.size(); ++i) cam->layerCullDistances[kFirstCulledLayer + i] = kDistances[i];
}
