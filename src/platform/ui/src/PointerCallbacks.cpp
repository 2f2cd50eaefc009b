/*
 * Keeps callbacks by pointer event type and calls the matching ones in the order they were added.
 */
#include "ui/PointerCallbacks.h"

namespace eng::ui {

int PointerCallbacks::Add(PointerEventType type, Callback cb) {
  entries_.push_back({nextId_, type, std::move(cb)});
  return nextId_++;
}

void PointerCallbacks::Remove(int id) {
  std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
}

uint32_t PointerCallbacks::pointerEvents() const {
  uint32_t m = 0;
  for (auto& e : entries_) m |= static_cast<uint32_t>(e.type);
  return m;
}

void PointerCallbacks::Fire(PointerEventType t, PointerEventData& d) {
  // Works on a copy, so a callback may add or remove entries while the event is being fired.
  auto snapshot = entries_;
  for (auto& e : snapshot)
    if (e.type == t && e.cb) e.cb(d);
}

}  // namespace eng::ui
