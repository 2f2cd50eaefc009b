#pragma once
// Timed routines as C++20 coroutines. A routine is started by a component, runs at once up to
// its first wait, and is resumed by the engine after the frame's updates when its wait is over.
// It ends when it returns, when stopped, or when its object is deactivated or destroyed.
//
//   Routine Blink() {
//     co_await WaitSeconds(0.5f);          // scaled game time: paused by time scale 0
//     co_await WaitRealSeconds(1.f);   // real time: runs on while paused
//     co_await NextFrame();
//     co_await WaitUntil([&] { return ready; });
//     co_await OtherRoutine();                // runs the nested routine to its end
//   }
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace eng {

class Routine;

// What a suspended routine is waiting for.
struct RoutineWait {
  enum class Kind { None, NextFrame, Scaled, Realtime, Until, Child };
  Kind kind = Kind::None;
  double until = 0;      // clock time at which a timed wait ends
  long frame = 0;        // frame in which the wait began (a wait always lasts past it)
  std::function<bool()> predicate;
};

class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    std::coroutine_handle<promise_type> child;  // owned by the Routine object held in `childOwner`
    std::unique_ptr<Routine> childOwner;
    bool done = false;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept {
      done = true;
      return {};
    }
    void return_void() {}
    void unhandled_exception();

    // `co_await routine` runs the nested routine to its end.
    auto await_transform(Routine&& nested);
    template <class A>
    A&& await_transform(A&& a) {
      return std::forward<A>(a);
    }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Routine() { destroy(); }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;

  bool valid() const { return static_cast<bool>(h_); }
  bool done() const { return !h_ || h_.promise().done; }
  Handle handle() const { return h_; }

 private:
  void destroy() {
    if (h_) {
      h_.promise().childOwner.reset();
      h_.destroy();
      h_ = {};
    }
  }
  Handle h_;
};

// Awaitables. Each sets the wait of the routine that awaits it.
namespace detail {
double ScaledNow();
double RealNow();
long FrameNow();
}  // namespace detail

struct WaitSeconds {
  float seconds;
  explicit WaitSeconds(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const {
    auto& w = h.promise().wait;
    w = {};
    w.kind = RoutineWait::Kind::Scaled;
    w.until = detail::ScaledNow() + seconds;
    w.frame = detail::FrameNow();
  }
  void await_resume() const noexcept {}
};

struct WaitRealSeconds {
  float seconds;
  explicit WaitRealSeconds(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const {
    auto& w = h.promise().wait;
    w = {};
    w.kind = RoutineWait::Kind::Realtime;
    w.until = detail::RealNow() + seconds;
    w.frame = detail::FrameNow();
  }
  void await_resume() const noexcept {}
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const {
    auto& w = h.promise().wait;
    w = {};
    w.kind = RoutineWait::Kind::NextFrame;
    w.frame = detail::FrameNow();
  }
  void await_resume() const noexcept {}
};

// Resumes in the first frame (checked after the updates) in which the condition holds; never in
// the frame it was awaited, so a routine cannot spin.
struct WaitUntil {
  std::function<bool()> condition;
  explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) {
    auto& w = h.promise().wait;
    w = {};
    w.kind = RoutineWait::Kind::Until;
    w.predicate = std::move(condition);
    w.frame = detail::FrameNow();
  }
  void await_resume() const noexcept {}
};

inline WaitUntil WaitWhile(std::function<bool()> c) {
  return WaitUntil([c = std::move(c)] { return !c(); });
}

// Anything with isDone() (scene loads, web requests) can be awaited.
template <class Op>
WaitUntil WaitFor(std::shared_ptr<Op> op) {
  return WaitUntil([op] { return op->isDone(); });
}

struct NestedRoutineAwaiter {
  std::unique_ptr<Routine> nested;
  bool await_ready() const noexcept { return !nested || !nested->valid(); }
  void await_suspend(Routine::Handle h) {
    auto& p = h.promise();
    p.wait = {};
    p.wait.kind = RoutineWait::Kind::Child;
    p.child = nested->handle();
    p.childOwner = std::move(nested);
  }
  void await_resume() const noexcept {}
};

inline auto Routine::promise_type::await_transform(Routine&& r) {
  return NestedRoutineAwaiter{std::make_unique<Routine>(std::move(r))};
}

// Advances one routine (and the chain of nested routines it waits on). Returns true while it
// still has work. Called by the engine; exposed for tests of the engine itself.
bool StepRoutine(Routine::Handle h, bool firstRun);

}  // namespace eng
