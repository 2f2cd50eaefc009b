#pragma once
// Per-object pointer callbacks set up by scene code: down, up, click, enter, exit and the drag
// events. It takes only the events it has callbacks for, so a trigger for down on a button inside a
// scroll view leaves the drags to the scroll view.
#include <functional>
#include <vector>

#include "core/Component.h"
#include "ui/PointerEvents.h"

namespace eng::ui {

class PointerCallbacks : public Component, public PointerHandler {
 public:
  using Callback = std::function<void(PointerEventData&)>;
  // Returns an id for Remove.
  int Add(PointerEventType type, Callback cb);
  void Remove(int id);
  void Clear() { entries_.clear(); }

  uint32_t pointerEvents() const override;
  void OnPointerDown(PointerEventData& d) override { Fire(PointerEventType::Down, d); }
  void OnPointerUp(PointerEventData& d) override { Fire(PointerEventType::Up, d); }
  void OnPointerClick(PointerEventData& d) override { Fire(PointerEventType::Click, d); }
  void OnPointerEnter(PointerEventData& d) override { Fire(PointerEventType::Enter, d); }
  void OnPointerExit(PointerEventData& d) override { Fire(PointerEventType::Exit, d); }
  void OnInitializePotentialDrag(PointerEventData& d) override { Fire(PointerEventType::InitializePotentialDrag, d); }
  void OnBeginDrag(PointerEventData& d) override { Fire(PointerEventType::BeginDrag, d); }
  void OnDrag(PointerEventData& d) override { Fire(PointerEventType::Drag, d); }
  void OnEndDrag(PointerEventData& d) override { Fire(PointerEventType::EndDrag, d); }

 private:
  void Fire(PointerEventType t, PointerEventData& d);
  struct Entry {
    int id;
    PointerEventType type;
    Callback cb;
  };
  std::vector<Entry> entries_;
  int nextId_ = 1;
};

}  // namespace eng::ui
