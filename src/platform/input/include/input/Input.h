#pragma once
// Mouse, touch and keys as the game reads them during a frame. Screen coordinates are pixels with
// the origin at the bottom left and y up. Events fed between frames (by the window or the
// automation driver) take effect at the next frame's start, so "down this frame" lasts one frame.
#include <string>
#include <string_view>
#include <vector>

#include "core/Engine.h"
#include "core/Math.h"

namespace eng {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position{0.f};
  Vec2 deltaPosition{0.f};  // since the previous frame
  TouchPhase phase = TouchPhase::Began;
};

enum class KeyId { None, F, Z, Escape, Space, Return, LeftControl, P, R, F11 };

// Parses "F", "Z", "Escape" (also "back"), ...; KeyId::None when unknown.
KeyId KeyIdFromName(std::string_view name);
const char* KeyIdName(KeyId k);

class Input {
 public:
  static Vec2 mousePosition();
  static bool MousePressed(int button);
  static bool MouseHeld(int button);
  static bool MouseReleased(int button);
  static int touchCount();
  static Touch TouchAt(int index);
  static const std::vector<Touch>& touches();
  static bool multiTouchEnabled();
  static void SetMultiTouchEnabled(bool enabled);
  static bool KeyPressed(KeyId k);
  static bool KeyHeld(KeyId k);
  static bool KeyReleased(KeyId k);
  // "Fire1": left mouse button or left control.
  static bool ButtonPressed(std::string_view button);
  static bool ButtonHeld(std::string_view button);
  static bool ButtonReleased(std::string_view button);
};

// Takes the player's input away from the game while it lives, for a page that covers the game
// (a full-screen ad): Input reads as if nothing were pressed, held or touched (and so does the UI,
// which reads Input), and what the player does goes to the holder through the hold's own reads.
// The mouse position stays visible. Holds nest: the game has its input back when the last one
// goes. A press that is down when a hold begins is not seen released by the game; a release of
// it after the hold has ended is seen.
class InputHold {
 public:
  // `holder` names it in the input dump. Without an input system the hold does nothing.
  // `passKey`: one key the hold leaves to the game (a page that leaves the back key to the game,
  // as a phone's web view leaves it to its activity); KeyId::None takes every key.
  explicit InputHold(std::string holder, KeyId passKey = KeyId::None);
  ~InputHold();
  InputHold(const InputHold&) = delete;
  InputHold& operator=(const InputHold&) = delete;

  Vec2 mousePosition() const;
  bool MousePressed(int button) const;
  bool MouseHeld(int button) const;
  bool MouseReleased(int button) const;
  const std::vector<Touch>& touches() const;
  bool KeyPressed(KeyId k) const;

 private:
  class InputSystem* system_;
  std::string holder_;
  KeyId passKey_ = KeyId::None;
};

class Screen {
 public:
  static int width();
  static int height();
  static void SetSize(int width, int height);  // by the window or the headless runner

  // How long the screen stays lit without input before it may dim, in seconds, or one of the two
  // marks. The window holds the system's screen saver off while it is kStayAwake (the default,
  // also the window's own when it opens); any other value leaves dimming to the system, whose
  // own delay stands (a desktop lets no program set it). Belongs to the current engine; a value
  // below kSystemIdleSleep is refused with a warning.
  static constexpr int kStayAwake = -1;
  static constexpr int kSystemIdleSleep = -2;
  static int idleSleep();
  static void SetIdleSleep(int seconds);
};

// The engine system behind Input; events are queued and applied at frame begin.
class InputSystem : public EngineService {
 public:
  InputSystem();
  ~InputSystem() override;
  InputSystem(const InputSystem&) = delete;
  InputSystem& operator=(const InputSystem&) = delete;
  static InputSystem* Get();  // the current engine's, or null

  void MouseDown(float x, float y, int button = 0);
  void MouseMove(float x, float y);
  void MouseUp(float x, float y, int button = 0);
  void TouchDown(int fingerId, float x, float y);
  void TouchMove(int fingerId, float x, float y);
  void TouchUp(int fingerId, float x, float y);
  void KeyDown(KeyId k);
  void KeyUp(KeyId k);
  // Press and release within one frame's events: down this frame, up the next.
  void KeyPress(KeyId k);

  void OnFrameBegin() override;

  // Events queued and not yet applied (for tests and the driver).
  size_t pendingEvents() const;
  // The names of the holds in effect, oldest first (empty: the game has the input).
  std::vector<std::string> holders() const;
  bool held() const;

 private:
  struct Impl;
  Impl* impl_;
  friend class Input;
  friend class InputHold;
  friend class Screen;
};

}  // namespace eng
