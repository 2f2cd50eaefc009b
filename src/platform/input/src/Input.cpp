/*
 * Turns mouse, touch and key events into a state that stays fixed for a whole frame. The
 * InputSystem calls only check and queue events; OnFrameBegin applies them in order, stopping at
 * one that has to wait a frame, and rebuilds the touch list. The static Input reads serve the game
 * from that state, while InputHold objects shut the game out and read it directly themselves. The
 * screen size is kept with the same state, and the idle sleep setting with the engine.
 */
#include "input/Input.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <deque>
#include <set>

#include "core/Log.h"

namespace eng {

namespace {

constexpr int kMouseButtons = 3;  // left, right, middle
// Sizes the key array, so F11 has to stay the highest KeyId: CheckKey and KeyIndex refuse a key
// with a larger value.
constexpr int kKeyCount = static_cast<int>(KeyId::F11) + 1;

struct KeyNameEntry {
  const char* name;
  KeyId code;
};
// The first name of each code is its canonical name.
constexpr KeyNameEntry kKeyNames[] = {
    {"None", KeyId::None},   {"F", KeyId::F},           {"Z", KeyId::Z},
    {"Escape", KeyId::Escape}, {"back", KeyId::Escape}, {"Space", KeyId::Space},
    {"Return", KeyId::Return}, {"Enter", KeyId::Return}, {"LeftControl", KeyId::LeftControl},
    {"Ctrl", KeyId::LeftControl}, {"P", KeyId::P},      {"R", KeyId::R},
    {"F11", KeyId::F11},
};

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The casts matter: std::tolower is undefined for a negative char, which a non-ASCII byte can
  // be.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

bool Finite(float x, float y) { return std::isfinite(x) && std::isfinite(y); }

// One pressable thing (a mouse button or a key) as seen during the current frame.
struct ButtonState {
  // Lasts across frames, while the two flags below are cleared at each frame begin. A down and up
  // queued together give held and down in the first frame, only up in the second, and nothing in
  // the third.
  bool held = false;
  bool down = false;  // went down this frame
  bool up = false;    // went up this frame
};

// Done means the event is used up, even when it was ignored; Deferred leaves it at the front of
// the queue for the next frame.
enum class Apply { Done, Deferred };

// A press and a release of the same button in one frame's events would cancel each other out;
// the second one waits for the next frame instead.
Apply Press(ButtonState& b) {
  if (b.held) return Apply::Done;  // a repeated press changes nothing
  if (b.up) return Apply::Deferred;
  b.held = b.down = true;
  return Apply::Done;
}
Apply Release(ButtonState& b) {
  if (!b.held) return Apply::Done;
  if (b.down) return Apply::Deferred;
  b.held = false;
  b.up = true;
  return Apply::Done;
}

// The touch getters return a reference, so they need a lasting empty list for when there is no
// system or a hold is in effect.
const std::vector<Touch> kNoTouches;

}  // namespace

// Ignores case and accepts aliases, so "enter" and "RETURN" both give KeyId::Return. An unknown
// name and "None" itself both give KeyId::None.
KeyId KeyIdFromName(std::string_view name) {
  for (const auto& e : kKeyNames)
    if (e.code != KeyId::None && EqualsNoCase(name, e.name)) return e.code;
  return KeyId::None;
}

// Depends on the table order: the first match wins, so Escape is named "Escape" and not "back". A
// new alias must go after the canonical entry.
const char* KeyIdName(KeyId k) {
  for (const auto& e : kKeyNames)
    if (e.code == k) return e.name;
  return "None";
}

// Everything behind InputSystem, Input, InputHold and Screen. Codes are checked before they are
// queued, so ApplyEvent can index the arrays without checking again.
struct InputSystem::Impl {
  enum class Kind { MouseDown, MouseMove, MouseUp, TouchDown, TouchMove, TouchUp, KeyDown, KeyUp };
  struct Event {
    Kind kind;
    int code;  // button, finger id or key
    Vec2 pos;
  };
  struct Finger {
    int id;
    Vec2 pos;
    // BeginFrame sets it before applying events, so pos minus framePos is the whole movement of
    // the frame, however many moves were queued.
    Vec2 framePos;  // where it was reported last frame
    TouchPhase phase;
  };

  // Events not applied yet, oldest first; a deferred event stays here together with all those
  // behind it.
  std::deque<Event> queue;
  Vec2 mousePos{0.f};
  std::array<ButtonState, kMouseButtons> mouse{};
  std::array<ButtonState, kKeyCount> keys{};
  std::vector<Finger> fingers;  // in the order they went down
  std::vector<Touch> touches;   // what Input reports this frame
  int primaryFinger = -1;       // the finger reported when multi-touch is off
  // Tells whether primaryFinger means anything; the id is left as it was when that finger goes.
  bool hasPrimary = false;
  bool multiTouch = true;
  int width = 1280;
  int height = 720;
  std::set<std::string, std::less<>> unknownButtonsLogged;
  // Runs parallel to holdPassKeys: entry i of both belongs to the same hold, so they must grow and
  // shrink together.
  std::vector<std::string> holders;  // the holds in effect: the game reads no input meanwhile
  std::vector<KeyId> holdPassKeys;   // the key each hold leaves to the game (None: none)

  // The pointer goes into the vector, so it must not be kept across a push_back or an erase. Ids
  // are unique there because TouchDown ignores a finger that is already down.
  Finger* FindFinger(int id) {
    for (auto& f : fingers)
      if (f.id == id) return &f;
    return nullptr;
  }

  // Applies one event to the state, or changes nothing and returns Deferred. A deferral can only
  // come from an earlier event of the same frame, since BeginFrame first clears the flags and
  // phases that cause it.
  Apply ApplyEvent(const Event& e) {
    switch (e.kind) {
      case Kind::MouseMove: mousePos = e.pos; return Apply::Done;
      case Kind::MouseDown:
      case Kind::MouseUp: {
        auto& b = mouse[static_cast<size_t>(e.code)];
        Apply r = e.kind == Kind::MouseDown ? Press(b) : Release(b);
        // A deferred click must not move the pointer yet, or the game would see its position a
        // frame before the button changes.
        if (r == Apply::Done) mousePos = e.pos;
        return r;
      }
      case Kind::KeyDown: return Press(keys[static_cast<size_t>(e.code)]);
      case Kind::KeyUp: return Release(keys[static_cast<size_t>(e.code)]);
      case Kind::TouchDown: {
        Finger* f = FindFinger(e.code);
        if (f && f->phase == TouchPhase::Ended) return Apply::Deferred;  // lifted this frame: down again next
        if (f) {
          Log::Warning("Input: touch down for finger " + std::to_string(e.code) + ", which is already down; ignored");
          return Apply::Done;
        }
        fingers.push_back({e.code, e.pos, e.pos, TouchPhase::Began});
        // The first finger down becomes the primary and stays so until it is lifted, whichever
        // fingers join later.
        if (!hasPrimary) {
          hasPrimary = true;
          primaryFinger = e.code;
        }
        return Apply::Done;
      }
      case Kind::TouchMove:
      case Kind::TouchUp: {
        Finger* f = FindFinger(e.code);
        // A lifted finger stays in the list until the next frame begins, so a move queued after
        // its up ends here too.
        if (!f || f->phase == TouchPhase::Ended) {
          Log::Warning(std::string("Input: touch ") + (e.kind == Kind::TouchMove ? "move" : "up") + " for finger " +
                       std::to_string(e.code) + ", which is not down; ignored");
          return Apply::Done;
        }
        // A quick tap thus spans two frames: Began in the first, Ended in the second.
        if (e.kind == Kind::TouchUp && f->phase == TouchPhase::Began) return Apply::Deferred;
        // The up event carries a position as well, so the Ended touch reports where the finger
        // left the screen and the last stretch of movement.
        f->pos = e.pos;
        if (e.kind == Kind::TouchUp) f->phase = TouchPhase::Ended;
        return Apply::Done;
      }
    }
    return Apply::Done;
  }

  // The order matters: last frame's flags and lifted fingers must go before new events are
  // applied, and the touch list is built last from the result.
  void BeginFrame() {
    for (auto& b : mouse) b.down = b.up = false;
    for (auto& k : keys) k.down = k.up = false;

    // Fingers lifted last frame go now; the others start the frame stationary.
    std::erase_if(fingers, [&](const Finger& f) {
      if (f.phase != TouchPhase::Ended) return false;
      // Fingers still down do not take over as primary. With multi-touch off, nothing is reported
      // until another finger goes down.
      if (hasPrimary && f.id == primaryFinger) hasPrimary = false;
      return true;
    });
    for (auto& f : fingers) {
      f.framePos = f.pos;
      f.phase = TouchPhase::Stationary;
    }

    // Stops at the first deferred event rather than skipping it, which keeps the order. With mouse
    // down, mouse up and key down queued, the first frame applies only the mouse down and the next
    // one applies the other two. The front event is never deferred at the start of a frame, so a
    // queue that is not empty always shrinks.
    while (!queue.empty()) {
      if (ApplyEvent(queue.front()) == Apply::Deferred) break;
      queue.pop_front();
    }

    touches.clear();
    for (auto& f : fingers) {
      // Only a stationary finger becomes Moved; Began and Ended are kept even if the position
      // changed.
      if (f.phase == TouchPhase::Stationary && f.pos != f.framePos) f.phase = TouchPhase::Moved;
      // The other fingers are still tracked, just not reported, so their state is right when
      // multi-touch is turned on again.
      if (!multiTouch && !(hasPrimary && f.id == primaryFinger)) continue;
      Touch t;
      t.fingerId = f.id;
      t.position = f.pos;
      // A finger that goes down at x 10 and moves to 15 in the same frame reports position 15 and
      // no delta. The next frame starts from 15, so those 5 pixels appear in no delta.
      t.deltaPosition = f.phase == TouchPhase::Began ? Vec2(0.f) : f.pos - f.framePos;
      t.phase = f.phase;
      touches.push_back(t);
    }
  }

  // Refuses NaN and infinity here, before they can reach a stored position and the deltas worked
  // out from it. Key events bypass this, as their position is unused.
  void Queue(Kind kind, int code, float x, float y, const char* what) {
    if (!Finite(x, y)) {
      Log::Warning(std::string("Input: ") + what + " at a position that is not a number; ignored");
      return;
    }
    queue.push_back({kind, code, Vec2(x, y)});
  }
  bool CheckButton(int button, const char* what) {
    if (button >= 0 && button < kMouseButtons) return true;
    Log::Warning(std::string("Input: ") + what + " of mouse button " + std::to_string(button) +
                 " (expected 0 to 2); ignored");
    return false;
  }
  // Besides None, index 0 is refused, so slot 0 of the key array stays unused.
  bool CheckKey(KeyId k, const char* what) {
    int i = static_cast<int>(k);
    if (k != KeyId::None && i > 0 && i < kKeyCount) return true;
    Log::Warning(std::string("Input: ") + what + " of key " + std::to_string(i) + ", which is not a key; ignored");
    return false;
  }
};

InputSystem::InputSystem() : impl_(new Impl) {}
InputSystem::~InputSystem() { delete impl_; }

// Null when there is no current engine; callers have to test the result.
InputSystem* InputSystem::Get() {
  Engine* e = Engine::Current();
  return e ? e->GetService<InputSystem>() : nullptr;
}

void InputSystem::MouseDown(float x, float y, int button) {
  if (impl_->CheckButton(button, "press")) impl_->Queue(Impl::Kind::MouseDown, button, x, y, "mouse down");
}
void InputSystem::MouseMove(float x, float y) { impl_->Queue(Impl::Kind::MouseMove, 0, x, y, "mouse move"); }
void InputSystem::MouseUp(float x, float y, int button) {
  if (impl_->CheckButton(button, "release")) impl_->Queue(Impl::Kind::MouseUp, button, x, y, "mouse up");
}
void InputSystem::TouchDown(int fingerId, float x, float y) {
  impl_->Queue(Impl::Kind::TouchDown, fingerId, x, y, "touch down");
}
void InputSystem::TouchMove(int fingerId, float x, float y) {
  impl_->Queue(Impl::Kind::TouchMove, fingerId, x, y, "touch move");
}
void InputSystem::TouchUp(int fingerId, float x, float y) {
  impl_->Queue(Impl::Kind::TouchUp, fingerId, x, y, "touch up");
}
void InputSystem::KeyDown(KeyId k) {
  if (impl_->CheckKey(k, "press")) impl_->queue.push_back({Impl::Kind::KeyDown, static_cast<int>(k), Vec2(0.f)});
}
void InputSystem::KeyUp(KeyId k) {
  if (impl_->CheckKey(k, "release")) impl_->queue.push_back({Impl::Kind::KeyUp, static_cast<int>(k), Vec2(0.f)});
}
// Queues both events at once and leaves it to Release to put the up one frame later. For a key
// already held from an earlier frame the down changes nothing, so the up applies at once and the
// game sees just a release.
void InputSystem::KeyPress(KeyId k) {
  if (!impl_->CheckKey(k, "press")) return;
  impl_->queue.push_back({Impl::Kind::KeyDown, static_cast<int>(k), Vec2(0.f)});
  impl_->queue.push_back({Impl::Kind::KeyUp, static_cast<int>(k), Vec2(0.f)});
}

void InputSystem::OnFrameBegin() { impl_->BeginFrame(); }
// Can be above zero right after OnFrameBegin, when an event was deferred.
size_t InputSystem::pendingEvents() const { return impl_->queue.size(); }
std::vector<std::string> InputSystem::holders() const { return impl_->holders; }
bool InputSystem::held() const { return !impl_->holders.empty(); }

// --- InputHold: reads the state directly, past the holds

InputHold::InputHold(std::string holder, KeyId passKey)
    : system_(InputSystem::Get()), holder_(std::move(holder)), passKey_(passKey) {
  // Without a system the hold does nothing: it is not listed, and its reads give a zero position,
  // no touches and nothing pressed.
  if (!system_) return;
  system_->impl_->holders.push_back(holder_);
  system_->impl_->holdPassKeys.push_back(passKey_);
}

// Compares the stored pointer with the current system before using it, because it may point to one
// that is gone.
InputHold::~InputHold() {
  // The engine it was taken on may have gone; its input system went with it.
  if (!system_ || InputSystem::Get() != system_) return;
  auto& h = system_->impl_->holders;
  if (auto it = std::find(h.begin(), h.end(), holder_); it != h.end()) {
    auto& pass = system_->impl_->holdPassKeys;
    // Uses the holder's position to find its pass key, so this must come before the holder is
    // erased and the iterator becomes invalid.
    pass.erase(pass.begin() + (it - h.begin()));
    h.erase(it);
  }
}

Vec2 InputHold::mousePosition() const { return system_ ? system_->impl_->mousePos : Vec2(0.f); }
// The range test has to come before the array access; a button outside 0 to 2 simply reads as not
// pressed.
bool InputHold::MousePressed(int button) const {
  return system_ && button >= 0 && button < kMouseButtons && system_->impl_->mouse[static_cast<size_t>(button)].down;
}
bool InputHold::MouseHeld(int button) const {
  return system_ && button >= 0 && button < kMouseButtons && system_->impl_->mouse[static_cast<size_t>(button)].held;
}
bool InputHold::MouseReleased(int button) const {
  return system_ && button >= 0 && button < kMouseButtons && system_->impl_->mouse[static_cast<size_t>(button)].up;
}
// The list is rebuilt at each frame begin, so copy it to keep touches for longer.
const std::vector<Touch>& InputHold::touches() const { return system_ ? system_->impl_->touches : kNoTouches; }
bool InputHold::KeyPressed(KeyId k) const {
  const int i = static_cast<int>(k);
  return system_ && k != KeyId::None && i > 0 && i < kKeyCount && system_->impl_->keys[static_cast<size_t>(i)].down;
}

// --- Input (a friend of InputSystem, so it reads the state directly). While a hold is in effect
// the game's reads find no system: nothing pressed, held or touched.

namespace {
// For mouse buttons and touches, which a hold takes away whatever its pass key. The key reads use
// AllPass instead.
InputSystem* Unheld() {
  InputSystem* s = InputSystem::Get();
  return s && !s->held() ? s : nullptr;
}
}  // namespace

// Ignores holds on purpose of the lookup: the position stays readable while buttons and touches
// are not.
Vec2 Input::mousePosition() {
  auto* s = InputSystem::Get();
  return s ? s->impl_->mousePos : Vec2(0.f);
}

bool Input::MousePressed(int button) {
  auto* s = Unheld();
  return s && button >= 0 && button < kMouseButtons && s->impl_->mouse[static_cast<size_t>(button)].down;
}
bool Input::MouseHeld(int button) {
  auto* s = Unheld();
  return s && button >= 0 && button < kMouseButtons && s->impl_->mouse[static_cast<size_t>(button)].held;
}
bool Input::MouseReleased(int button) {
  auto* s = Unheld();
  return s && button >= 0 && button < kMouseButtons && s->impl_->mouse[static_cast<size_t>(button)].up;
}

int Input::touchCount() {
  auto* s = Unheld();
  return s ? static_cast<int>(s->impl_->touches.size()) : 0;
}
// Under a hold the list is empty, so even index 0 logs an error; loop up to touchCount rather than
// assume a touch from an earlier read.
Touch Input::TouchAt(int index) {
  const auto& t = touches();
  if (index < 0 || index >= static_cast<int>(t.size())) {
    Log::Error("Input.TouchAt: index " + std::to_string(index) + " is out of range (" + std::to_string(t.size()) +
               " touches)");
    return Touch{};
  }
  return t[static_cast<size_t>(index)];
}
const std::vector<Touch>& Input::touches() {
  auto* s = Unheld();
  return s ? s->impl_->touches : kNoTouches;
}
bool Input::multiTouchEnabled() {
  auto* s = InputSystem::Get();
  return s ? s->impl_->multiTouch : true;
}
// Takes effect when the touch list is next rebuilt; the touches of the current frame stay as they
// are.
void Input::SetMultiTouchEnabled(bool enabled) {
  if (auto* s = InputSystem::Get()) s->impl_->multiTouch = enabled;
}

namespace {
// A key is the game's unless a hold in effect takes it.
bool AllPass(const std::vector<KeyId>& passKeys, KeyId k) {
  // With no holds the list is empty and all_of is true, so every key passes. With several, each
  // must pass this same key: holds passing Escape and None together block Escape as well.
  return std::all_of(passKeys.begin(), passKeys.end(), [k](KeyId p) { return p == k; });
}
// Returns -1 for None and for values outside the key array, so the reads below answer false
// instead of indexing.
int KeyIndex(KeyId k) {
  int i = static_cast<int>(k);
  return k != KeyId::None && i > 0 && i < kKeyCount ? i : -1;
}
}  // namespace

bool Input::KeyPressed(KeyId k) {
  auto* s = InputSystem::Get();
  if (s && !AllPass(s->impl_->holdPassKeys, k)) s = nullptr;
  int i = KeyIndex(k);
  return s && i >= 0 && s->impl_->keys[static_cast<size_t>(i)].down;
}
bool Input::KeyHeld(KeyId k) {
  auto* s = InputSystem::Get();
  if (s && !AllPass(s->impl_->holdPassKeys, k)) s = nullptr;
  int i = KeyIndex(k);
  return s && i >= 0 && s->impl_->keys[static_cast<size_t>(i)].held;
}
bool Input::KeyReleased(KeyId k) {
  auto* s = InputSystem::Get();
  if (s && !AllPass(s->impl_->holdPassKeys, k)) s = nullptr;
  int i = KeyIndex(k);
  return s && i >= 0 && s->impl_->keys[static_cast<size_t>(i)].up;
}

namespace {
// The virtual buttons: a mouse button (or -1) and a key (or None) that each drive it.
struct VirtualButton {
  const char* name;
  int mouseButton;
  KeyId key;
};
// Names are matched with exact case, unlike key names. A new entry also belongs in the list in
// ReadButton's error text.
constexpr VirtualButton kVirtualButtons[] = {
    {"Fire1", 0, KeyId::LeftControl},
    {"Jump", -1, KeyId::Space},
    {"Submit", -1, KeyId::Return},
    {"Cancel", -1, KeyId::Escape},
};

// The caller passes the matching pair of Input reads, so one table serves pressed, held and
// released. Holds apply through those reads: under a hold that passes Escape, "Cancel" still
// works.
bool ReadButton(std::string_view name, bool (*mouse)(int), bool (*key)(KeyId),
                std::set<std::string, std::less<>>* logged) {
  for (const auto& b : kVirtualButtons) {
    if (name != b.name) continue;
    return (b.mouseButton >= 0 && mouse(b.mouseButton)) || (b.key != KeyId::None && key(b.key));
  }
  // Logs each unknown name once, as the game may ask every frame. The set's std::less<> lets find
  // take the string_view without building a string.
  if (logged && logged->find(name) == logged->end()) {
    logged->emplace(name);
    Log::Error("Input: unknown button '" + std::string(name) + "' (known: Fire1, Jump, Submit, Cancel)");
  }
  return false;
}
}  // namespace

bool Input::ButtonPressed(std::string_view button) {
  auto* s = InputSystem::Get();
  return s && ReadButton(button, &Input::MousePressed, &Input::KeyPressed,
                         &s->impl_->unknownButtonsLogged);
}
bool Input::ButtonHeld(std::string_view button) {
  auto* s = InputSystem::Get();
  return s && ReadButton(button, &Input::MouseHeld, &Input::KeyHeld, &s->impl_->unknownButtonsLogged);
}
bool Input::ButtonReleased(std::string_view button) {
  auto* s = InputSystem::Get();
  return s &&
         ReadButton(button, &Input::MouseReleased, &Input::KeyReleased, &s->impl_->unknownButtonsLogged);
}

// --- Screen

int Screen::width() {
  auto* s = InputSystem::Get();
  return s ? s->impl_->width : 1280;
}
int Screen::height() {
  auto* s = InputSystem::Get();
  return s ? s->impl_->height : 720;
}
void Screen::SetSize(int width, int height) {
  auto* s = InputSystem::Get();
  if (!s) {
    Log::Warning("Screen.SetSize: no input system in the engine; size not kept");
    return;
  }
  // Both values are checked before either is stored, so the size never changes by half and stays
  // above zero.
  if (width <= 0 || height <= 0) {
    Log::Error("Screen.SetSize: " + std::to_string(width) + "x" + std::to_string(height) +
               " is not a screen size; keeping " + std::to_string(s->impl_->width) + "x" +
               std::to_string(s->impl_->height));
    return;
  }
  s->impl_->width = width;
  s->impl_->height = height;
}

namespace {
// Kept through the engine's ModuleState and not in InputSystem::Impl, so it needs an engine but no
// input system.
struct IdleSleepSetting {
  int seconds = Screen::kStayAwake;
};
}  // namespace

int Screen::idleSleep() {
  Engine* e = Engine::Current();
  return e ? e->ModuleState<IdleSleepSetting>().seconds : kStayAwake;
}

void Screen::SetIdleSleep(int seconds) {
  // kSystemIdleSleep is the lowest value accepted; anything below it leaves the setting unchanged.
  if (seconds < kSystemIdleSleep) {
    Log::Warning("Screen.SetIdleSleep: " + std::to_string(seconds) + " is not a time-out (seconds, " +
                 std::to_string(kStayAwake) + " stay awake, " + std::to_string(kSystemIdleSleep) +
                 " the system's); keeping " + std::to_string(idleSleep()));
    return;
  }
  Engine::Get().ModuleState<IdleSleepSetting>().seconds = seconds;
}

}  // namespace eng
