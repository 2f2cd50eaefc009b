#pragma once
// Private: the enabled cameras, renderers, lights and particle systems, kept by their own
// enable and disable hooks so a frame never searches the world for them.
#include <algorithm>
#include <vector>

namespace eng {
class Camera;
class MeshRenderer;
class Light;
class ParticleSystem;

namespace detail {

struct RenderRegistry {
  std::vector<Camera*> cameras;  // in enable order
  std::vector<MeshRenderer*> renderers;
  std::vector<Light*> lights;
  std::vector<ParticleSystem*> particles;

  static RenderRegistry& Get();

  template <class T>
  static void Add(std::vector<T*>& v, T* p) {
    if (std::find(v.begin(), v.end(), p) == v.end()) v.push_back(p);
  }
  template <class T>
  static void Remove(std::vector<T*>& v, T* p) {
    v.erase(std::remove(v.begin(), v.end(), p), v.end());
  }
};

}  // namespace detail
}  // namespace eng
