/*
 * Keeps the registry lists of renderers and lights in step with the components' enable, disable
 * and destroy calls, so frame code can walk the lists directly.
 */
#include "render/MeshRenderer.h"

#include "core/SceneObject.h"
#include "RenderRegistry.h"

namespace eng {

namespace {
void Unregister(MeshRenderer* r) {
  auto& v = detail::RenderRegistry::Get().renderers;
  size_t i = r->registryIndex;
  // Makes a second call harmless, as when the destructor follows OnDisabled.
  if (i >= v.size() || v[i] != r) return;
  // Swap with the last: order does not matter and removal stays cheap for big scenes.
  v[i] = v.back();
  // Removing A from [A, B, C] gives [C, B], with C now at 0. If r itself is last, this writes r's
  // own index, so the reset to -1 must come afterwards.
  v[i]->registryIndex = i;
  v.pop_back();
  r->registryIndex = static_cast<size_t>(-1);
}
}  // namespace

void MeshRenderer::OnEnabled() {
  auto& v = detail::RenderRegistry::Get().renderers;
  if (registryIndex < v.size() && v[registryIndex] == this) return;
  registryIndex = v.size();
  v.push_back(this);
}

void MeshRenderer::OnDisabled() { Unregister(this); }

MeshRenderer::~MeshRenderer() { Unregister(this); }

void Light::OnEnabled() {
  detail::RenderRegistry::Add(detail::RenderRegistry::Get().lights, this);
  registered_ = true;
}

void Light::OnDisabled() {
  detail::RenderRegistry::Remove(detail::RenderRegistry::Get().lights, this);
  registered_ = false;
}

Light::~Light() {
  if (registered_) detail::RenderRegistry::Remove(detail::RenderRegistry::Get().lights, this);
}

// The light enabled longest ago among those still registered, or null if there is none. Remove
// keeps the order of the rest.
Light* Light::sun() {
  auto& v = detail::RenderRegistry::Get().lights;
  return v.empty() ? nullptr : v.front();
}

}  // namespace eng
