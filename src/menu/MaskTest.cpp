/*
 * Checks for a controller with more than kLayer layers before setting the blend, so an object
 * without one logs an error instead.
 */
#include "menu/MaskTest.h"

#include "anim/AnimGraph.h"
#include "core/Log.h"
#include "core/SceneObject.h"

void MaskTest::OnFirstFrame() {
  auto* graph = GetComponent<eng::AnimGraph>();
  if (!graph || !graph->controller || graph->controller->layers.size() <= size_t(kLayer)) {
    eng::Log::Error("MaskTest on " + sceneObject().name + ": no animation graph with a layer " + std::to_string(kLayer));
    return;
  }
  graph->SetLayerBlend(kLayer, 1.f);
}
