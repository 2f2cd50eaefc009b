#pragma once
// Pointer events (mouse button 0 and each finger) delivered to components.
//
// A component takes pointer events by also deriving from PointerHandler and saying which events it
// wants in pointerEvents(). The UISystem finds the top-most raycast target under the pointer and
// sends each event to the nearest object, from that target up through its ancestors, that has an
// active and enabled handler for it; every such handler on that object receives it. Enter and exit
// go to every object of the chain the pointer enters or leaves.
//
// Pointers behave like fingers: a pointer enters what it presses, hover follows it while it is
// held, and it exits on release. A drag begins when the pointer has moved pixelDragThreshold from
// the press (at once for handlers that clear useDragThreshold in OnInitializePotentialDrag); if the
// drag goes to another object than the press (a scroll view around a button), the pressed object
// receives its up at once and no click follows. A click is an up over the object that took the press.
#include <cstdint>

#include "core/Math.h"

namespace eng {
class SceneObject;
}

namespace eng::ui {

enum class PointerEventType : uint32_t {
  Down = 1u << 0,
  Up = 1u << 1,
  Click = 1u << 2,
  Enter = 1u << 3,
  Exit = 1u << 4,
  InitializePotentialDrag = 1u << 5,
  BeginDrag = 1u << 6,
  Drag = 1u << 7,
  EndDrag = 1u << 8,
};
constexpr uint32_t operator|(PointerEventType a, PointerEventType b) {
  return static_cast<uint32_t>(a) | static_cast<uint32_t>(b);
}
constexpr uint32_t operator|(uint32_t a, PointerEventType b) { return a | static_cast<uint32_t>(b); }
constexpr bool Has(uint32_t mask, PointerEventType t) { return (mask & static_cast<uint32_t>(t)) != 0; }
const char* PointerEventName(PointerEventType t);

// The mouse is pointer -1, fingers are their finger ids, the automation driver uses kDriverPointer.
inline constexpr int kMousePointer = -1;
inline constexpr int kDriverPointer = -100;

struct PointerEventData {
  int pointerId = 0;
  Vec2 position{0.f};       // screen pixels, origin bottom left, y up
  Vec2 delta{0.f};          // since the previous move
  Vec2 pressPosition{0.f};
  SceneObject* hit = nullptr;              // top-most raycast target now under the pointer
  SceneObject* pointerEnter = nullptr;     // the object the pointer is over
  SceneObject* pointerPress = nullptr;     // the object that took the press
  SceneObject* rawPointerPress = nullptr;  // the raycast target that was pressed
  SceneObject* pointerDrag = nullptr;      // the object receiving the drag
  bool dragging = false;
  bool eligibleForClick = false;
  bool useDragThreshold = true;
};

class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  // The PointerEventType bits this handler takes.
  virtual uint32_t pointerEvents() const = 0;
  virtual void OnPointerDown(PointerEventData&) {}
  virtual void OnPointerUp(PointerEventData&) {}
  virtual void OnPointerClick(PointerEventData&) {}
  virtual void OnPointerEnter(PointerEventData&) {}
  virtual void OnPointerExit(PointerEventData&) {}
  virtual void OnInitializePotentialDrag(PointerEventData&) {}
  virtual void OnBeginDrag(PointerEventData&) {}
  virtual void OnDrag(PointerEventData&) {}
  virtual void OnEndDrag(PointerEventData&) {}
};

namespace events {
// Whether the object has an active, enabled handler for the event.
bool HasHandler(const SceneObject& go, PointerEventType t);
// Sends the event to every such handler of the object; false when it has none.
bool Execute(SceneObject* go, PointerEventType t, PointerEventData& data);
// The object itself or its nearest ancestor with a handler for the event; null when none.
SceneObject* GetEventHandler(SceneObject* start, PointerEventType t);
// Sends the event to GetEventHandler(start) and returns that object.
SceneObject* ExecuteHierarchy(SceneObject* start, PointerEventType t, PointerEventData& data);
}  // namespace events

}  // namespace eng::ui
