#pragma once
// The desktop window: SDL2 with an OpenGL 3.3 core context (GLEW), landscape, resizable,
// high-DPI aware. Events come out as small neutral records in drawable pixels with the origin at
// the bottom left, for the program to forward to input.
#include <functional>
#include <string>

#include "core/Math.h"

struct SDL_Window;

namespace eng {

struct WindowOptions {
  std::string title = "Window";
  int width = 1280;  // window units
  int height = 720;
  bool fullscreen = false;
  bool resizable = true;
  bool vsync = false;  // off, so frame times can be measured
  bool hidden = false;
  int graphicsMemoryMb = 1024;  // reported when the driver tells none
};

// The part of the drawable that the game draws in, in pixels from the bottom left.
struct ContentArea {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const ContentArea&) const = default;
};
// The largest centred area of a `width` x `height` drawable whose aspect ratio lies within
// minAspect..maxAspect (0: no limit that side): a narrower drawable gets bars above and below, a
// wider one at the sides.
ContentArea FitAspect(int width, int height, float minAspect, float maxAspect);

struct WindowEvent {
  enum class Type {
    Quit,
    Resized,  // width, height: the new content size
    FocusGained,
    FocusLost,
    Minimized,
    Restored,
    MouseDown,  // button: 0 left, 1 right, 2 middle
    MouseUp,
    MouseMove,
    TouchDown,  // fingerId
    TouchMove,
    TouchUp,
    KeyDown,  // key, repeat
    KeyUp,
  };
  Type type = Type::Quit;
  Vec2 position{0.f};  // pixels of the content area, origin its bottom left
  int button = 0;
  long fingerId = 0;
  std::string key;  // "F", "Z", "Escape", "F11", "Space", "Return", "LeftControl", "back", ...
  bool repeat = false;
  int width = 0, height = 0;
};

class Window {
 public:
  Window() = default;
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Opens the window and its GL context, or returns false with the reason (no display, no
  // OpenGL 3.3). Sets SystemInfo's graphics device name and, when the driver tells, its memory.
  bool Open(const WindowOptions& options, std::string* error = nullptr);
  void Close();
  bool isOpen() const { return window_ != nullptr; }
  // Minimised or hidden: nothing it draws can be seen.
  bool minimized() const;
  // Takes the window off the screen at once (a program quitting hides it before it tears down).
  void Hide();
  // Sends the window to the task bar (a phone's app sent to the background).
  void Minimize();

  // Calls `handler` for each pending event; returns how many there were.
  int PollEvents(const std::function<void(const WindowEvent&)>& handler);
  // Waits up to `seconds`, handing each event to `handler` as it comes; returns early when
  // `stop()` turns true after an event (a quit).
  void WaitEvents(double seconds, const std::function<void(const WindowEvent&)>& handler,
                  const std::function<bool()>& stop);
  void Swap();

  void SetFullscreen(bool fullscreen);
  void ToggleFullscreen() { SetFullscreen(!fullscreen_); }
  bool fullscreen() const { return fullscreen_; }
  void SetVsync(bool on);
  // Whether the system may blank or dim the screen while the window is open; off from Open on.
  void AllowScreenSaver(bool allowed);
  bool screenSaverAllowed() const;

  // Drawable size in pixels and window size in window units (they differ on high-DPI screens).
  int drawableWidth() const;
  int drawableHeight() const;
  // The game draws within these aspect ratios (0: any); outside them it is letterboxed, and
  // event positions count from the content area. Presses on the bars are dropped.
  void SetAspectRange(float minAspect, float maxAspect);
  ContentArea contentArea() const;
  int windowWidth() const;
  int windowHeight() const;
  // What the GL driver says about the device, for the engine's DeviceInfo (the window is opened
  // before the engine, and the engine is told by the program).
  std::string rendererName() const { return renderer_; }
  int graphicsMemoryMb() const { return graphicsMemoryMb_; }

  // Names SDL gives keys, turned into the engine's ("Left Ctrl" -> "LeftControl", "AC Back" ->
  // "back"); others pass through.
  static std::string NeutralKeyName(const std::string& sdlName);

 private:
  void QueryGraphicsMemory();
  Vec2 ToPixels(float wx, float wy) const;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool fullscreen_ = false;
  float minAspect_ = 0.f, maxAspect_ = 0.f;
  bool videoInit_ = false;
  std::string renderer_;
  int graphicsMemoryMb_ = 0;
};

}  // namespace eng
