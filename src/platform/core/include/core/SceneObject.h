#pragma once
// A scene object: name, tag, layer, active flag, transform and components.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Component.h"
#include "core/Object.h"
#include "core/Transform.h"

namespace eng {

class SceneObject : public Object {
 public:
  explicit SceneObject(std::string name = "SceneObject");
  ~SceneObject() override;

  std::string name;
  std::string tag = "Untagged";
  int layer = 0;

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  bool selfActive() const { return selfActive_; }
  bool activeInTree() const { return activeInTree_; }
  void SetActive(bool active);
  bool HasTag(std::string_view t) const { return tag == t; }

  // Adds a component. Outside a build batch it is created (and enabled, if the object is
  // active) at once; inside one, when the batch ends.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_shared<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDestroyed()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDestroyed()) out.push_back(t);
    return out;
  }
  // This object first, then its descendants depth-first.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInTree_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (Transform* ch : transform_.children())
      if (auto* t = ch->sceneObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  // This object first, then each parent up to the root.
  template <class T>
  T* GetComponentInParent() const {
    for (const SceneObject* g = this; g; g = g->transform_.parent() ? &g->transform_.parent()->sceneObject() : nullptr)
      if (auto* t = g->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

  // Calls the named operation on every component of this object that defines it. Returns
  // whether any did. Inactive objects receive nothing.
  bool DeliverMessage(std::string_view operation, const std::string& arg = "");
  // The same on this object and all its descendants.
  void DeliverMessageToTree(std::string_view operation, const std::string& arg = "");

  // Kept alive across scene loads (set on a root object; a child follows its root).
  bool keptAlive() const;
  int sceneIndex() const { return sceneIndex_; }

  // Lookups among active objects of the world.
  static SceneObject* Find(std::string_view nameOrPath);
  static SceneObject* FindByTag(std::string_view tag);
  static std::vector<SceneObject*> FindAllByTag(std::string_view tag);

 private:
  friend class Engine;
  friend class Transform;
  friend class Component;
  void Attach(std::shared_ptr<Component> c);
  void RefreshActive(bool parentActive);
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInTree_) return;
    for (auto* t : GetComponents<T>()) out.push_back(t);
    for (Transform* ch : transform_.children()) ch->sceneObject().CollectInChildren<T>(out, includeInactive);
  }

  Transform transform_{this};
  std::vector<std::shared_ptr<Component>> components_;
  bool selfActive_ = true;
  bool activeInTree_ = true;
  bool keepAlive_ = false;
  bool destroyPending_ = false;
  int sceneIndex_ = -1;
};

template <class T>
T* Component::GetComponent() const {
  return owner_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInParent() const {
  return owner_->GetComponentInParent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return owner_->GetComponentInChildren<T>(includeInactive);
}

}  // namespace eng
