/*
 * Manages an object's active state, components, messages and lookups. The active state is cached:
 * RefreshActive combines an object's own flag with its parent's result and pushes the outcome down
 * the Transform tree. Components are held by shared pointer and point back to their owner, and the
 * Engine is told when one is attached.
 */
#include "core/SceneObject.h"

#include <algorithm>

#include "core/Engine.h"

namespace eng {

SceneObject::SceneObject(std::string n) : name(std::move(n)) {}

SceneObject::~SceneObject() {
  // Children are owned by the world, not by their parent; unhook them so no pointer dangles.
  for (Transform* c : transform_.children_) {
    c->parent_ = nullptr;
    // A detached child's local pose now counts as its world pose, so cached world values are out
    // of date.
    c->MarkMoved();
  }
  if (transform_.parent_) {
    auto& s = transform_.parent_->children_;
    s.erase(std::remove(s.begin(), s.end(), &transform_), s.end());
  }
}

void SceneObject::SetActive(bool active) {
  if (selfActive_ == active) return;
  selfActive_ = active;
  if (Engine* e = Engine::Current())
    e->ObjectActiveChanged(this);
  else
    RefreshActive(transform_.parent() ? transform_.parent()->sceneObject().activeInTree() : true);
}

void SceneObject::RefreshActive(bool parentActive) {
  // The object's own flag is untouched, so a child switched off by itself stays off when its
  // parent comes back on.
  activeInTree_ = parentActive && selfActive_;
  for (Transform* c : transform_.children()) c->sceneObject().RefreshActive(activeInTree_);
}

void SceneObject::Attach(std::shared_ptr<Component> c) {
  // The owner is set before the engine hears of the component, so code run from that notice can
  // rely on it.
  c->owner_ = this;
  Component* raw = c.get();
  components_.push_back(std::move(c));
  Engine::Get().ComponentAttached(raw);
}

bool SceneObject::DeliverMessage(std::string_view operation, const std::string& arg) {
  if (!activeInTree_ || isDestroyed()) return false;
  bool any = false;
  // The copy keeps components alive and the loop valid if an operation changes the list; the
  // destroyed check inside catches those destroyed by an earlier call.
  auto snapshot = components_;
  for (auto& c : snapshot) {
    if (c->isDestroyed() || !c->HasOperation(operation)) continue;
    c->CallOperation(operation, arg);
    any = true;
  }
  return any;
}

void SceneObject::DeliverMessageToTree(std::string_view operation, const std::string& arg) {
  DeliverMessage(operation, arg);
  // Copied so that a handler that reparents a child does not disturb the loop.
  auto kids = transform_.children();
  for (Transform* c : kids) c->sceneObject().DeliverMessageToTree(operation, arg);
}

bool SceneObject::keptAlive() const {
  const SceneObject* g = this;
  while (g->transform_.parent()) g = &g->transform_.parent()->sceneObject();
  // Only the root's flag counts; one set on a nested object has no effect here.
  return g->keepAlive_;
}

SceneObject* SceneObject::Find(std::string_view nameOrPath) { return Engine::Get().FindByName(nameOrPath, false); }

SceneObject* SceneObject::FindByTag(std::string_view tag) {
  for (auto& o : Engine::Get().objects())
    if (o->activeInTree_ && !o->destroyPending_ && o->tag == tag) return o.get();
  return nullptr;
}

std::vector<SceneObject*> SceneObject::FindAllByTag(std::string_view tag) {
  std::vector<SceneObject*> out;
  for (auto& o : Engine::Get().objects())
    if (o->activeInTree_ && !o->destroyPending_ && o->tag == tag) out.push_back(o.get());
  return out;
}

}  // namespace eng
