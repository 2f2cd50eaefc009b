/*
 * Owns one SDL window with its OpenGL 3.3 core context and turns SDL's event queue into
 * WindowEvents. Open builds everything in stages, and Close takes down whatever stages were
 * reached, so a failed Open, an explicit Close and the destructor share one path. The window
 * methods test window_ or videoInit_ first and do little or nothing while closed. FitAspect cuts
 * the drawable down to a content area; resize events report that area's size, and pointer
 * positions count from its lower left corner in pixels.
 */
#include "render/Window.h"

#include <GL/glew.h>
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <cstring>

#include "core/Log.h"

namespace eng {

namespace {
constexpr const char* kNoDisplay = "no display available: run with --headless, or under a virtual display (xvfb-run ./play.sh)";

// A variable that is set but empty counts as missing; either of the two is enough.
bool HasDisplay() {
  auto set = [](const char* v) {
    const char* s = std::getenv(v);
    return s && *s;
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY");
}
}  // namespace

// Too narrow a shape loses height and gets bars above and below; too wide a one loses width and
// gets bars at the sides. A limit of 0 is off, and a maximum below the minimum is ignored. With a
// minimum of 2, 1000x1000 gives 1000x500 at y 250; with a maximum of 2, 3000x1000 gives 2000x1000
// at x 500.
ContentArea FitAspect(int width, int height, float minAspect, float maxAspect) {
  ContentArea a{0, 0, std::max(0, width), std::max(0, height)};
  // Leaves before the division, so a closed window with its 0x0 drawable gives an empty area.
  if (a.width <= 0 || a.height <= 0) return a;
  const float aspect = float(a.width) / float(a.height);
  if (minAspect > 0 && aspect < minAspect) {
    // At least one pixel stays: a width of 1 with a minimum of 4 would round 0.25 down to 0.
    a.height = std::max(1, int(std::lround(a.width / minAspect)));
    a.y = (height - a.height) / 2;
  } else if (maxAspect > 0 && maxAspect >= minAspect && aspect > maxAspect) {
    a.width = std::max(1, int(std::lround(a.height * maxAspect)));
    a.x = (width - a.width) / 2;
  }
  return a;
}

Window::~Window() { Close(); }

// Negative limits become 0, which FitAspect reads as no limit. No event is sent; the next
// contentArea call uses the new range.
void Window::SetAspectRange(float minAspect, float maxAspect) {
  minAspect_ = std::max(0.f, minAspect);
  maxAspect_ = std::max(0.f, maxAspect);
}

ContentArea Window::contentArea() const { return FitAspect(drawableWidth(), drawableHeight(), minAspect_, maxAspect_); }

bool Window::Open(const WindowOptions& opt, std::string* error) {
  // The reason arrives as a finished string, so SDL's error text is already copied when Close
  // makes further SDL calls.
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    Close();
    return false;
  };
  // Returns without fail, whose Close would tear down the window that is running.
  if (window_) {
    if (error) *error = "the window is already open";
    return false;
  }
  // SDL quietly falls back to an off-screen driver without a display; that is not a window.
  if (!HasDisplay()) return fail(kNoDisplay);
  // Both hints are off so that SDL does not report one touch, or one click, a second time as the
  // other kind of input.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(std::string(kNoDisplay) + " (" + SDL_GetError() + ")");
  // Set only after the subsystem started, so that Close balances this start with exactly one quit.
  videoInit_ = true;
  const char* driver = SDL_GetCurrentVideoDriver();
  // Display variables alone do not settle it: SDL may still have picked a driver that shows
  // nothing, which is known only after the start.
  if (driver && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy")))
    return fail(std::string(kNoDisplay) + " (video driver " + driver + ")");

  // Each side falls back by itself: 0x600 opens as 1280x600.
  int w = opt.width > 0 ? opt.width : 1280, h = opt.height > 0 ? opt.height : 720;
  // The attributes must be set before the window is created, because its pixel format is chosen
  // from them.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (opt.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (opt.hidden) flags |= SDL_WINDOW_HIDDEN;
  if (opt.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(opt.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!window_) return fail(std::string("cannot create the window: ") + SDL_GetError());
  SDL_SetWindowMinimumSize(window_, 320, 180);
  fullscreen_ = opt.fullscreen;
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) return fail(std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError());
  // glewInit and the GL calls after it need a current context.
  SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
  glewExperimental = GL_TRUE;
  GLenum g = glewInit();
  if (g != GLEW_OK) return fail(std::string("cannot load OpenGL functions: ") + (const char*)glewGetErrorString(g));
  while (glGetError() != GL_NO_ERROR) {
  }  // GLEW's probe of the core profile leaves an error behind
  SetVsync(opt.vsync);
  // A game is watched, not typed at: the screen must not dim while it runs.
  AllowScreenSaver(false);

  const char* rn = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const char* ver = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  renderer_ = rn ? rn : "unknown";
  // The option's value is the fallback; the query replaces it only with a positive figure from the
  // driver.
  graphicsMemoryMb_ = opt.graphicsMemoryMb;
  QueryGraphicsMemory();
  Log::Info("window " + std::to_string(drawableWidth()) + "x" + std::to_string(drawableHeight()) + " pixels, " +
            renderer_ + ", OpenGL " + (ver ? ver : "?") + ", " + std::to_string(graphicsMemoryMb_) +
            " MB");
  return true;
}

// Tries the NVX, ATI and Mesa sources in turn and stops at the first positive answer. Needs the
// current context and the open window. If none answers, graphicsMemoryMb_ keeps the value Open
// gave it.
void Window::QueryGraphicsMemory() {
  GLint n = 0;
  // A core profile has no single extension string, so the names are read one by one by index.
  glGetIntegerv(GL_NUM_EXTENSIONS, &n);
  bool nvx = false, ati = false;
  for (GLint i = 0; i < n; ++i) {
    const char* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, i));
    if (!e) continue;
    nvx |= !std::strcmp(e, "GL_NVX_gpu_memory_info");
    ati |= !std::strcmp(e, "GL_ATI_meminfo");
  }
  if (nvx) {
    GLint kb = 0;
    glGetIntegerv(0x9048 /* GL_GPU_MEMORY_INFO_TOTAL_AVAILABLE_MEMORY_NVX */, &kb);
    if (kb > 0) {
      // The driver answers in kilobytes: 8388608 becomes 8192 MB.
      graphicsMemoryMb_ = kb / 1024;
      return;
    }
  }
  if (ati) {
    // This query writes four integers, so the array must hold four; the first is the total free
    // memory, not the card's full size.
    GLint v[4] = {0, 0, 0, 0};
    glGetIntegerv(0x87FC /* GL_TEXTURE_FREE_MEMORY_ATI */, v);
    if (v[0] > 0) {
      graphicsMemoryMb_ = v[0] / 1024;
      return;
    }
  }
  // Mesa: GLX_MESA_query_renderer, looked up at run time so nothing links against GLX.
  SDL_SysWMinfo info;
  // SDL reads this version to know the layout of the struct, and the call fails without it.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) return;
  using QueryExt = const char* (*)(void*, int);
  auto queryExt = reinterpret_cast<QueryExt>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
  if (!queryExt) return;
  void* dpy = info.info.x11.display;
  // The extension list is checked first because GLX can return an address even for a function the
  // driver does not support.
  const char* exts = queryExt(dpy, DefaultScreen(static_cast<Display*>(dpy)));
  if (!exts || !std::strstr(exts, "GLX_MESA_query_renderer")) return;
  using QueryInt = int (*)(int, unsigned int*);
  auto query = reinterpret_cast<QueryInt>(SDL_GL_GetProcAddress("glXQueryCurrentRendererIntegerMESA"));
  unsigned int mb = 0;
  if (query && query(0x8187 /* GLX_RENDERER_VIDEO_MEMORY_MESA */, &mb) && mb > 0)
    graphicsMemoryMb_ = static_cast<int>(mb);
}

// Goes in reverse order of creation: context, window, video subsystem. Each handle is cleared, so
// a second call does nothing.
void Window::Close() {
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  context_ = nullptr;
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  videoInit_ = false;
}

// A hidden window counts as minimized too; a closed one does not.
bool Window::minimized() const {
  return window_ && (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
}

void Window::Hide() {
  if (window_) SDL_HideWindow(window_);
}

void Window::Minimize() {
  if (window_) SDL_MinimizeWindow(window_);
}

void Window::Swap() {
  if (window_) SDL_GL_SwapWindow(window_);
}

// fullscreen_ follows only a switch that worked, so after a failure it still tells the old state.
void Window::SetFullscreen(bool on) {
  if (!window_) return;
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Log::Warning(std::string("fullscreen switch failed: ") + SDL_GetError());
    return;
  }
  fullscreen_ = on;
}

void Window::AllowScreenSaver(bool allowed) {
  if (!window_) return;
  if (allowed)
    SDL_EnableScreenSaver();
  else
    SDL_DisableScreenSaver();
}

bool Window::screenSaverAllowed() const { return window_ && SDL_IsScreenSaverEnabled() == SDL_TRUE; }

// The swap interval belongs to the current context, so Open calls this after making it current.
// Only a failure to turn vsync on is logged.
void Window::SetVsync(bool on) {
  if (!window_) return;
  if (SDL_GL_SetSwapInterval(on ? 1 : 0) != 0 && on) Log::Warning(std::string("vsync unavailable: ") + SDL_GetError());
}

int Window::drawableWidth() const {
  int w = 0, h = 0;
  if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
  return w;
}
int Window::drawableHeight() const {
  int w = 0, h = 0;
  if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
  return h;
}
int Window::windowWidth() const {
  int w = 0, h = 0;
  if (window_) SDL_GetWindowSize(window_, &w, &h);
  return w;
}
int Window::windowHeight() const {
  int w = 0, h = 0;
  if (window_) SDL_GetWindowSize(window_, &w, &h);
  return h;
}

// Scales window units to drawable pixels and flips y, since SDL counts from the top and the result
// from the bottom. In an 800x600 window with a 1600x1200 drawable, (100, 50) becomes (200, 1100).
// Bars are not taken off here; PollEvents does that.
Vec2 Window::ToPixels(float wx, float wy) const {
  int ww = windowWidth(), wh = windowHeight();
  int dw = drawableWidth(), dh = drawableHeight();
  float sx = ww > 0 ? float(dw) / ww : 1.f, sy = wh > 0 ? float(dh) / wh : 1.f;
  return {wx * sx, float(dh) - wy * sy};
}

// Matches whole names only; others, such as "Space" or "Keypad Enter", pass unchanged.
std::string Window::NeutralKeyName(const std::string& n) {
  if (n == "Left Ctrl") return "LeftControl";
  if (n == "Right Ctrl") return "RightControl";
  if (n == "Left Shift") return "LeftShift";
  if (n == "Right Shift") return "RightShift";
  if (n == "AC Back") return "back";
  if (n == "Enter" || n == "Return") return "Return";
  return n;
}

void Window::WaitEvents(double seconds, const std::function<void(const WindowEvent&)>& handler,
                        const std::function<bool()>& stop) {
  using Clock = std::chrono::steady_clock;
  // The deadline is fixed once, so arriving events do not lengthen the wait.
  const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  while (true) {
    auto left = std::chrono::duration<double>(until - Clock::now()).count();
    if (left <= 0) return;
    // SDL waits in whole milliseconds: the last fraction is slept.
    int ms = static_cast<int>(left * 1000.0);
    // With 2.5 ms left, SDL waits 2 and the rest is slept here; a timeout of 0 would make the loop
    // spin. Without video the whole time is slept.
    if (!videoInit_ || ms < 1) {
      std::this_thread::sleep_for(std::chrono::duration<double>(left));
      return;
    }
    // A null event leaves the arrival in the queue for PollEvents to take. stop is asked only
    // after such a batch.
    if (SDL_WaitEventTimeout(nullptr, ms)) {
      PollEvents(handler);
      if (stop && stop()) return;
    }
  }
}

// Empties the queue and returns how many events passed the filters; they are counted even when
// handler is empty.
int Window::PollEvents(const std::function<void(const WindowEvent&)>& handler) {
  if (!videoInit_) return 0;
  int count = 0;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    WindowEvent out;
    bool emit = true;
    switch (e.type) {
      case SDL_QUIT:
        out.type = WindowEvent::Type::Quit;
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_SIZE_CHANGED: {
            out.type = WindowEvent::Type::Resized;
            ContentArea a = contentArea();
            out.width = a.width;
            out.height = a.height;
            break;
          }
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            out.type = WindowEvent::Type::FocusGained;
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            out.type = WindowEvent::Type::FocusLost;
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
            out.type = WindowEvent::Type::Minimized;
            break;
          case SDL_WINDOWEVENT_RESTORED:
            out.type = WindowEvent::Type::Restored;
            break;
          // SDL also sends SDL_QUIT when the last window closes, so one click can deliver Quit
          // twice.
          case SDL_WINDOWEVENT_CLOSE:
            out.type = WindowEvent::Type::Quit;
            break;
          default:
            emit = false;
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID) {
          emit = false;
          break;
        }
        out.type = e.type == SDL_MOUSEBUTTONDOWN ? WindowEvent::Type::MouseDown : WindowEvent::Type::MouseUp;
        // SDL numbers left 1, middle 2, right 3; here they are 0, 2 and 1. Further buttons drop by
        // one, so 4 becomes 3.
        out.button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
                     : e.button.button == SDL_BUTTON_MIDDLE                                   ? 2
                                                                                              : e.button.button - 1;
        out.position = ToPixels(float(e.button.x), float(e.button.y));
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) {
          emit = false;
          break;
        }
        out.type = WindowEvent::Type::MouseMove;
        out.position = ToPixels(float(e.motion.x), float(e.motion.y));
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP:
        out.type = e.type == SDL_FINGERDOWN     ? WindowEvent::Type::TouchDown
                   : e.type == SDL_FINGERMOTION ? WindowEvent::Type::TouchMove
                                                : WindowEvent::Type::TouchUp;
        out.fingerId = static_cast<long>(e.tfinger.fingerId);
        // Finger coordinates are normalised to the window.
        out.position = {e.tfinger.x * drawableWidth(), (1.f - e.tfinger.y) * drawableHeight()};
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        out.type = e.type == SDL_KEYDOWN ? WindowEvent::Type::KeyDown : WindowEvent::Type::KeyUp;
        out.key = NeutralKeyName(SDL_GetKeyName(e.key.keysym.sym));
        out.repeat = e.key.repeat != 0;
        // Keys that SDL has no name for are dropped.
        if (out.key.empty()) emit = false;
        break;
      default:
        emit = false;
    }
    if (!emit) continue;
    // Positions count from the content area; a press on a bar is not the game's.
    if (out.type >= WindowEvent::Type::MouseDown && out.type <= WindowEvent::Type::TouchUp) {
      // The range test above relies on the pointer types standing together in the enum, from
      // MouseDown to TouchUp. With an area at y 250, a pixel at y 300 becomes 50.
      ContentArea a = contentArea();
      out.position -= Vec2(float(a.x), float(a.y));
      const bool outside = out.position.x < 0 || out.position.y < 0 || out.position.x >= a.width ||
                           out.position.y >= a.height;
      // Only presses on a bar are dropped. Moves and releases go through with positions outside
      // the area, so a drag that ends over a bar still gets its release.
      if (outside && (out.type == WindowEvent::Type::MouseDown || out.type == WindowEvent::Type::TouchDown)) continue;
    }
    ++count;
    if (handler) handler(out);
  }
  return count;
}

}  // namespace eng
