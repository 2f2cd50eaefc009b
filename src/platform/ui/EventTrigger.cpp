/*
 * Keeps callbacks by pointer event type, reports the union of their type bits, and calls the
 * matching ones on Fire.
 */
#include "ui/EventTrigger.h"

namespace eng::ui {

int EventTrigger::Add(PointerEventType type, Callback cb) {
  entries_.push_back({nextId_, type, std::move(cb)});
  return nextId_++;
}

void EventTrigger::Remove(int id) {
  std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
}

uint32_t EventTrigger::pointerEvents() const {
  uint32_t m = 0;
  for (auto& e : entries_) m |= static_cast<uint32_t>(e.type);
  return m;
}

void EventTrigger::Fire(PointerEventType t, PointerEventData& d) {
  // Iterates over a copy, because a callback may add or remove entries.
  auto snapshot = entries_;
  for (auto& e : snapshot)
    if (e.type == t && e.cb) e.cb(d);
}

}  // namespace eng::ui
