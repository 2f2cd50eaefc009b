/*
 * Delivers pointer events to the components of scene objects. Takes decides who receives one: the
 * component must be live, enabled and active, implement PointerHandler and have the type in its
 * mask. Execute calls each such component of a single object, GetEventHandler climbs to the
 * nearest object that has one, and ExecuteHierarchy joins the two.
 */
#include "ui/PointerEvents.h"

#include "core/SceneObject.h"

namespace eng::ui {

const char* PointerEventName(PointerEventType t) {
  switch (t) {
    case PointerEventType::Down: return "down";
    case PointerEventType::Up: return "up";
    case PointerEventType::Click: return "click";
    case PointerEventType::Enter: return "enter";
    case PointerEventType::Exit: return "exit";
    case PointerEventType::InitializePotentialDrag: return "initializePotentialDrag";
    case PointerEventType::BeginDrag: return "beginDrag";
    case PointerEventType::Drag: return "drag";
    case PointerEventType::EndDrag: return "endDrag";
  }
  return "?";
}

namespace events {

namespace {
PointerHandler* Takes(Component* c, PointerEventType t) {
  if (!c || c->isDestroyed() || !c->enabledAndActive()) return nullptr;
  auto* h = dynamic_cast<PointerHandler*>(c);
  return h && Has(h->pointerEvents(), t) ? h : nullptr;
}

void Call(PointerHandler* h, PointerEventType t, PointerEventData& d) {
  switch (t) {
    case PointerEventType::Down: h->OnPointerDown(d); break;
    case PointerEventType::Up: h->OnPointerUp(d); break;
    case PointerEventType::Click: h->OnPointerClick(d); break;
    case PointerEventType::Enter: h->OnPointerEnter(d); break;
    case PointerEventType::Exit: h->OnPointerExit(d); break;
    case PointerEventType::InitializePotentialDrag: h->OnInitializePotentialDrag(d); break;
    case PointerEventType::BeginDrag: h->OnBeginDrag(d); break;
    case PointerEventType::Drag: h->OnDrag(d); break;
    case PointerEventType::EndDrag: h->OnEndDrag(d); break;
  }
}
}  // namespace

bool HasHandler(const SceneObject& go, PointerEventType t) {
  // Destroyed or inactive objects are passed over, so the search in GetEventHandler goes on to
  // their parents.
  if (go.isDestroyed() || !go.activeInTree()) return false;
  for (auto& c : go.components())
    if (Takes(c.get(), t)) return true;
  return false;
}

bool Execute(SceneObject* go, PointerEventType t, PointerEventData& data) {
  if (!go || !HasHandler(*go, t)) return false;
  // A handler may add or remove components of its object.
  auto snapshot = go->components();
  bool any = false;
  // Takes is asked again just before each call, because an earlier handler may have disabled or
  // destroyed a later component.
  for (auto& c : snapshot)
    if (auto* h = Takes(c.get(), t)) {
      Call(h, t, data);
      any = true;
    }
  return any;
}

SceneObject* GetEventHandler(SceneObject* start, PointerEventType t) {
  // The search begins with the start object itself, and a null start gives null.
  for (SceneObject* g = start; g; g = g->transform().parent() ? &g->transform().parent()->sceneObject() : nullptr)
    if (HasHandler(*g, t)) return g;
  return nullptr;
}

SceneObject* ExecuteHierarchy(SceneObject* start, PointerEventType t, PointerEventData& data) {
  SceneObject* target = GetEventHandler(start, t);
  // The event stops at the nearest taker and does not go on to its ancestors; the caller learns
  // from the result which object that was.
  if (target) Execute(target, t, data);
  return target;
}

}  // namespace events
}  // namespace eng::ui
