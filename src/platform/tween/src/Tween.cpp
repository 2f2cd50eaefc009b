/*
 * Keeps every tween as a State in one list and advances them all once per frame. The Tween facade
 * finds the current engine's TweenSystem, which adds a State through Add or AddObject; from then
 * on OnFrame calls Step, which adds up time, calls FirstStart once the delay is over, and lets
 * Apply turn progress into a callback value or a transform write. Ending a tween, for whatever
 * reason, only sets its `ended` flag. The States are erased after the pass, so callbacks may add
 * or stop tweens while it runs.
 */
#include "tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/Log.h"

namespace eng {

namespace {

// Summed frame times land a hair short of a duration more often than not.
constexpr double kTimeEpsilon = 1e-5;

// The kind decides which callback or which transform property a State drives, and so which of its
// fields matter.
enum class Kind { Value1, Value3, Value4, Position, Scale, Rotation, Punch };

// Object tweens of the same property fight over it: a starting one ends the running ones.
int PropertyOf(Kind k) {
  switch (k) {
    case Kind::Position: return 1;
    case Kind::Scale:
    case Kind::Punch: return 2;
    case Kind::Rotation: return 3;
    // Value tweens hold no property; 0 makes FirstStart skip the search for rivals.
    default: return 0;
  }
}

const char* KindName(Kind k) {
  switch (k) {
    case Kind::Value1:
    case Kind::Value3:
    case Kind::Value4: return "ValueTo";
    case Kind::Position: return "Move";
    case Kind::Scale: return "Scale";
    case Kind::Rotation: return "Rotate";
    case Kind::Punch: return "PunchScale";
  }
  return "?";
}

// Returns b itself at the end, because a + (b - a) can miss b by a rounding error.
Vec4 Lerp4(const Vec4& a, const Vec4& b, float e) { return e == 1.f ? b : a + (b - a) * e; }

}  // namespace

struct TweenSystem::Impl {
  struct State {
    TweenId id = 0;
    Kind kind = Kind::Value1;
    Ref<SceneObject> target;
    // Only compared, never dereferenced, since it can outlive the object.
    SceneObject* raw = nullptr;  // for cheap matching; `target` says whether it lives
    // Tells a tween made without an owner from one whose owner is gone; `target` is null in both
    // cases.
    bool hasTarget = false;
    TweenArgs args;
    // A float uses x and a Vec3 uses xyz. For a punch, `from` is the resting scale and `to` the
    // amplitude of each axis.
    Vec4 from{0.f}, to{0.f};
    std::function<void(float)> f1;
    std::function<void(const Vec3&)> f3;
    std::function<void(const Vec4&)> f4;
    double clock = 0;  // seconds into the current run, its delay included
    long createdFrame = 0;
    // While false, FirstStart reads `from` from the object.
    bool ends = false;      // both ends known (a "from" tween or a value)
    bool started = false;   // the first run has started
    bool reverse = false;   // ping-pong on its way back
    bool ended = false;
  };

  // Held by pointer so that a State keeps its address when a callback adds a tween and the vector
  // grows.
  std::vector<std::unique_ptr<State>> tweens;
  // Starts at 1 because 0 means no tween.
  TweenId nextId = 1;

  static Vec3 Read(const State& s, SceneObject& go) {
    Transform& t = go.transform();
    switch (s.kind) {
      case Kind::Position: return s.args.isLocal ? t.localPosition() : t.position();
      case Kind::Scale:
      case Kind::Punch: return t.localScale();
      case Kind::Rotation: return s.args.isLocal ? t.localEulerAngles() : t.eulerAngles();
      default: return Vec3(0.f);
    }
  }
  static void Write(const State& s, SceneObject& go, const Vec3& v) {
    Transform& t = go.transform();
    switch (s.kind) {
      case Kind::Position:
        if (s.args.isLocal) t.SetLocalPosition(v);
        else t.SetPosition(v);
        break;
      case Kind::Scale:
      case Kind::Punch: t.SetLocalScale(v); break;
      case Kind::Rotation:
        if (s.args.isLocal) t.SetLocalEulerAngles(v);
        else t.SetEulerAngles(v);
        break;
      default: break;
    }
  }
  // Each Euler axis goes the short way round.
  static void ShortWay(State& s) {
    if (s.kind != Kind::Rotation) return;
    // `to` may leave the usual range: 350 to 10 degrees becomes 350 to 370, so the plain
    // interpolation turns 20 degrees forward instead of 340 back. `from` must be final before this
    // runs.
    for (int i = 0; i < 3; ++i) s.to[i] = s.from[i] + DeltaAngle(s.from[i], s.to[i]);
  }

  // The one place where States are made. The caller fills in the ends and callbacks through the
  // returned reference.
  State& Add(Kind kind, SceneObject* go, TweenArgs&& args) {
    auto s = std::make_unique<State>();
    s->id = nextId++;
    s->kind = kind;
    s->hasTarget = go != nullptr;
    s->target = go;
    s->raw = go;
    // The negated test catches NaN as well as negative numbers. It must run before args is moved
    // into the State.
    for (float* v : {&args.time, &args.delay}) {
      if (!(*v >= 0.f)) {
        Log::Warning(std::string("Tween.") + KindName(kind) + ": " + (v == &args.time ? "time" : "delay") + " " +
                     std::to_string(*v) + " is not a number of seconds; using 0");
        *v = 0.f;
      }
    }
    s->args = std::move(args);
    Engine* e = Engine::Current();
    s->createdFrame = e ? e->frameCount() : 0;
    tweens.push_back(std::move(s));
    return *tweens.back();
  }

  // Returns 0 for a null object. With `fromValue` the value is the start and the object's present
  // state the end; otherwise the value is the end.
  TweenId AddObject(Kind kind, SceneObject* go, const Vec3& value, TweenArgs&& args, bool fromValue) {
    if (!go) {
      Log::Error(std::string("Tween.") + KindName(kind) + ": no object to tween; ignored");
      return 0;
    }
    State& s = Add(kind, go, std::move(args));
    // The amount goes into `to`. `ends` stays false, so FirstStart records the resting scale when
    // the shake begins.
    if (kind == Kind::Punch) {
      s.to = Vec4(value, 0.f);
      return s.id;
    }
    if (fromValue) {
      // Axes outside the mask get equal ends. With AxisY, an object at (1, 2, 3) and value (0, 10,
      // 0), the tween runs from (1, 10, 3) to (1, 2, 3).
      Vec3 now = Read(s, *go), from = now;
      for (int i = 0; i < 3; ++i)
        if (s.args.axes & (1u << i)) from[i] = value[i];
      s.from = Vec4(from, 0.f);
      s.to = Vec4(now, 0.f);
      s.ends = true;
      ShortWay(s);
      // Written now, not at the first step, so the object does not show at its end value during
      // the delay.
      Write(s, *go, from);
    } else {
      s.to = Vec4(value, 0.f);
    }
    return s.id;
  }

  // The first run starts: "to" tweens take their start from the object; rivals give way.
  void FirstStart(State& s, SceneObject* go) {
    s.started = true;
    // Read this late so that changes made to the object during the delay count, and before rivals
    // end, so the tween takes over from where they left the object.
    if (go && !s.ends && s.kind != Kind::Value1 && s.kind != Kind::Value3 && s.kind != Kind::Value4) {
      s.from = Vec4(Read(s, *go), 0.f);
      ShortWay(s);
    }
    // Only started rivals end, without onComplete; a delayed one stays and takes over when its own
    // turn comes. A punch that starts while a ScaleTo has reached 1.4 ends it and shakes around
    // 1.4.
    if (int p = PropertyOf(s.kind)) {
      for (auto& o : tweens)
        if (o.get() != &s && !o->ended && o->started && PropertyOf(o->kind) == p && o->raw == go) o->ended = true;
    }
    // The callback may stop this very tween, which is why Step checks `ended` right after.
    if (s.args.onStart) s.args.onStart();
  }

  // `p` is the linear progress of the run, already mirrored on a ping-pong's way back; easing is
  // applied here.
  void Apply(State& s, SceneObject* go, float p) {
    switch (s.kind) {
      case Kind::Value1:
        if (s.f1) s.f1(Lerp4(s.from, s.to, EvaluateEase(s.args.ease, p)).x);
        return;
      case Kind::Value3:
        if (s.f3) s.f3(Vec3(Lerp4(s.from, s.to, EvaluateEase(s.args.ease, p))));
        return;
      case Kind::Value4:
        if (s.f4) s.f4(Lerp4(s.from, s.to, EvaluateEase(s.args.ease, p)));
        return;
      // Each step is computed from the stored resting scale, not added to the current one, so the
      // shake does not build up and ends exactly at rest. The ease option has no effect.
      case Kind::Punch: {
        if (!go) return;
        Vec3 v = Read(s, *go);
        for (int i = 0; i < 3; ++i)
          if (s.args.axes & (1u << i)) v[i] = s.from[i] + PunchCurve(s.to[i], p);
        Write(s, *go, v);
        return;
      }
      default: {
        if (!go) return;
        Vec4 l = Lerp4(s.from, s.to, EvaluateEase(s.args.ease, p));
        // Axes the tween does not write: position and scale keep what the object has, rotation its start.
        Vec3 v = s.kind == Kind::Rotation ? Vec3(s.from) : Read(s, *go);
        for (int i = 0; i < 3; ++i)
          if (s.args.axes & (1u << i)) v[i] = l[i];
        Write(s, *go, v);
        return;
      }
    }
  }

  // The order matters: a destroyed target ends the tween first, and an inactive one returns before
  // the clock moves, which is what pauses it.
  void Step(State& s, long frame, double dt, double realDt) {
    SceneObject* go = nullptr;
    if (s.hasTarget) {
      go = s.target.get();
      if (!go) {  // destroyed: end without a word
        s.ended = true;
        return;
      }
      if (!go->activeInTree()) return;
    }
    if (s.createdFrame == frame) return;  // made during this frame: its time starts at the next
    s.clock += s.args.realClock ? realDt : dt;
    const double delay = s.args.delay, time = s.args.time;
    // The tolerance lets a 0.1 s delay end on the sixth frame of 1/60 s even if the sum comes out
    // slightly under 0.1.
    if (s.clock + kTimeEpsilon < delay && delay > 0) return;
    if (!s.started) {
      FirstStart(s, go);
      // Stopped by its own onStart: no value is applied.
      if (s.ended) return;
    }
    double into = s.clock - delay;
    // With time 0 the run ends at its first step, so the division below is not reached.
    bool runEnds = into + kTimeEpsilon >= time;
    // A start let through by the tolerance can leave `into` just below 0; the max keeps progress
    // from going negative.
    float p = runEnds ? 1.f : static_cast<float>(std::max(0.0, into) / time);
    Apply(s, go, s.reverse ? 1.f - p : p);
    // The update callback may have stopped the tween; then it neither completes nor loops.
    if (!runEnds || s.ended) return;
    // A loop keeps the excess: with delay 0.1, time 0.5 and clock at 0.62, the next run begins
    // with 0.02 on its clock. At most one run ends per frame, and the carried time is capped at
    // one delay plus run.
    if (s.args.loop == LoopType::None) {
      // Set before the callback, so that IsRunning and Count already treat this tween as over
      // inside onComplete.
      s.ended = true;
      if (s.args.onComplete) s.args.onComplete();
      return;
    }
    // The time past the end counts towards the next run, which waits its delay again.
    s.clock = std::clamp(s.clock - (delay + time), 0.0, delay + time);
    // There and back takes two runs, each with its own delay.
    if (s.args.loop == LoopType::PingPong) s.reverse = !s.reverse;
  }

  void OnFrame() {
    Engine* e = Engine::Current();
    if (!e) return;
    const long frame = e->frameCount();
    const double dt = e->frameTime();
    // The cap keeps a long stall from throwing real-clock tweens far ahead in one step.
    const double realDt = std::min(e->realFrameTime(), e->maxFrameTime());
    // Tweens added by callbacks during the pass join at the next frame.
    const size_t n = tweens.size();
    for (size_t i = 0; i < n; ++i) {
      // Points at the State, not at the vector's slot, which may move when a callback adds a
      // tween.
      State* s = tweens[i].get();
      // A tween ended earlier in this pass, by a rival or a Stop, gets no further step.
      if (!s->ended) Step(*s, frame, dt, realDt);
    }
    // The only place where States leave the list; doing it after the loop keeps the indices valid.
    std::erase_if(tweens, [](const std::unique_ptr<State>& s) { return s->ended; });
  }

  // Stopped tweens stay at their last value and onComplete is not called.
  template <class Pred>
  void StopIf(Pred pred) {
    // Only marked: the next update removes them, so a stop inside a tween's own step is safe.
    for (auto& s : tweens)
      if (!s->ended && pred(*s)) s->ended = true;
  }
};

TweenSystem::TweenSystem() : impl_(new Impl) {}
// Tweens still in the list vanish without callbacks.
TweenSystem::~TweenSystem() { delete impl_; }

TweenSystem* TweenSystem::Get() {
  Engine* e = Engine::Current();
  return e ? e->GetService<TweenSystem>() : nullptr;
}

// Nothing is called yet: the first onUpdate comes from a later OnFrame. With `ends` set,
// FirstStart leaves `from` alone.
TweenId TweenSystem::ValueTo(SceneObject* owner, float from, float to, TweenArgs args,
                             std::function<void(float)> onUpdate) {
  auto& s = impl_->Add(Kind::Value1, owner, std::move(args));
  s.from = Vec4(from, 0.f, 0.f, 0.f);
  s.to = Vec4(to, 0.f, 0.f, 0.f);
  s.ends = true;
  s.f1 = std::move(onUpdate);
  return s.id;
}
TweenId TweenSystem::ValueTo(SceneObject* owner, const Vec3& from, const Vec3& to, TweenArgs args,
                             std::function<void(const Vec3&)> onUpdate) {
  auto& s = impl_->Add(Kind::Value3, owner, std::move(args));
  s.from = Vec4(from, 0.f);
  s.to = Vec4(to, 0.f);
  s.ends = true;
  s.f3 = std::move(onUpdate);
  return s.id;
}
TweenId TweenSystem::ValueTo(SceneObject* owner, const Vec4& from, const Vec4& to, TweenArgs args,
                             std::function<void(const Vec4&)> onUpdate) {
  auto& s = impl_->Add(Kind::Value4, owner, std::move(args));
  s.from = from;
  s.to = to;
  s.ends = true;
  s.f4 = std::move(onUpdate);
  return s.id;
}

TweenId TweenSystem::MoveTo(SceneObject* go, const Vec3& v, TweenArgs a) {
  return impl_->AddObject(Kind::Position, go, v, std::move(a), false);
}
// Moves the object at once, even when the tween has a delay.
TweenId TweenSystem::MoveFrom(SceneObject* go, const Vec3& v, TweenArgs a) {
  return impl_->AddObject(Kind::Position, go, v, std::move(a), true);
}
TweenId TweenSystem::ScaleTo(SceneObject* go, const Vec3& v, TweenArgs a) {
  return impl_->AddObject(Kind::Scale, go, v, std::move(a), false);
}
TweenId TweenSystem::ScaleFrom(SceneObject* go, const Vec3& v, TweenArgs a) {
  return impl_->AddObject(Kind::Scale, go, v, std::move(a), true);
}
TweenId TweenSystem::RotateTo(SceneObject* go, const Vec3& v, TweenArgs a) {
  return impl_->AddObject(Kind::Rotation, go, v, std::move(a), false);
}
TweenId TweenSystem::RotateFrom(SceneObject* go, const Vec3& v, TweenArgs a) {
  return impl_->AddObject(Kind::Rotation, go, v, std::move(a), true);
}
TweenId TweenSystem::PunchScale(SceneObject* go, const Vec3& amount, TweenArgs a) {
  return impl_->AddObject(Kind::Punch, go, amount, std::move(a), false);
}

// Without the null check, a null object would match every tween that has no owner.
void TweenSystem::Stop(SceneObject* go) {
  if (go) impl_->StopIf([go](const Impl::State& s) { return s.raw == go; });
}
void TweenSystem::Stop(SceneObject* go, std::string_view name) {
  if (go) impl_->StopIf([go, name](const Impl::State& s) { return s.raw == go && s.args.name == name; });
}
void TweenSystem::Stop(TweenId id) {
  impl_->StopIf([id](const Impl::State& s) { return s.id == id; });
}
void TweenSystem::StopByName(std::string_view name) {
  impl_->StopIf([name](const Impl::State& s) { return s.args.name == name; });
}
void TweenSystem::StopAll() {
  impl_->StopIf([](const Impl::State&) { return true; });
}

// Also checks `target`, since a tween of a destroyed object stays unmarked until its next step.
int TweenSystem::Count(SceneObject* go) const {
  if (!go) return 0;
  int n = 0;
  for (auto& s : impl_->tweens)
    if (!s->ended && s->raw == go && s->target) ++n;
  return n;
}
// Ended tweens are erased later, so an id not found means over or never issued.
bool TweenSystem::IsRunning(TweenId id) const {
  for (auto& s : impl_->tweens)
    if (s->id == id) return !s->ended;
  return false;
}
// Includes delayed tweens and those paused by an inactive object.
size_t TweenSystem::activeCount() const {
  size_t n = 0;
  for (auto& s : impl_->tweens) n += s->ended ? 0 : 1;
  return n;
}

void TweenSystem::OnFrame() { impl_->OnFrame(); }

// --- Facade

namespace {
// Used by the calls that make tweens, which then return 0. The stops and queries below ask Get
// directly and log nothing.
TweenSystem* Creating(const char* what) {
  TweenSystem* s = TweenSystem::Get();
  if (!s) Log::Error(std::string("Tween.") + what + ": no tween system in the engine; ignored");
  return s;
}
}  // namespace

TweenId Tween::ValueTo(SceneObject* owner, float from, float to, TweenArgs args, std::function<void(float)> f) {
  auto* s = Creating("ValueTo");
  return s ? s->ValueTo(owner, from, to, std::move(args), std::move(f)) : 0;
}
TweenId Tween::ValueTo(SceneObject* owner, const Vec3& from, const Vec3& to, TweenArgs args,
                       std::function<void(const Vec3&)> f) {
  auto* s = Creating("ValueTo");
  return s ? s->ValueTo(owner, from, to, std::move(args), std::move(f)) : 0;
}
TweenId Tween::ValueTo(SceneObject* owner, const Vec4& from, const Vec4& to, TweenArgs args,
                       std::function<void(const Vec4&)> f) {
  auto* s = Creating("ValueTo");
  return s ? s->ValueTo(owner, from, to, std::move(args), std::move(f)) : 0;
}
TweenId Tween::MoveTo(SceneObject* go, const Vec3& v, TweenArgs a) {
  auto* s = Creating("MoveTo");
  return s ? s->MoveTo(go, v, std::move(a)) : 0;
}
TweenId Tween::MoveFrom(SceneObject* go, const Vec3& v, TweenArgs a) {
  auto* s = Creating("MoveFrom");
  return s ? s->MoveFrom(go, v, std::move(a)) : 0;
}
TweenId Tween::ScaleTo(SceneObject* go, const Vec3& v, TweenArgs a) {
  auto* s = Creating("ScaleTo");
  return s ? s->ScaleTo(go, v, std::move(a)) : 0;
}
TweenId Tween::ScaleFrom(SceneObject* go, const Vec3& v, TweenArgs a) {
  auto* s = Creating("ScaleFrom");
  return s ? s->ScaleFrom(go, v, std::move(a)) : 0;
}
TweenId Tween::RotateTo(SceneObject* go, const Vec3& v, TweenArgs a) {
  auto* s = Creating("RotateTo");
  return s ? s->RotateTo(go, v, std::move(a)) : 0;
}
TweenId Tween::RotateFrom(SceneObject* go, const Vec3& v, TweenArgs a) {
  auto* s = Creating("RotateFrom");
  return s ? s->RotateFrom(go, v, std::move(a)) : 0;
}
TweenId Tween::PunchScale(SceneObject* go, const Vec3& amount, TweenArgs a) {
  auto* s = Creating("PunchScale");
  return s ? s->PunchScale(go, amount, std::move(a)) : 0;
}
void Tween::Stop(SceneObject* go) {
  if (auto* s = TweenSystem::Get()) s->Stop(go);
}
void Tween::Stop(SceneObject* go, std::string_view name) {
  if (auto* s = TweenSystem::Get()) s->Stop(go, name);
}
void Tween::Stop(TweenId id) {
  if (auto* s = TweenSystem::Get()) s->Stop(id);
}
void Tween::StopByName(std::string_view name) {
  if (auto* s = TweenSystem::Get()) s->StopByName(name);
}
void Tween::StopAll() {
  if (auto* s = TweenSystem::Get()) s->StopAll();
}
int Tween::Count(SceneObject* go) {
  auto* s = TweenSystem::Get();
  return s ? s->Count(go) : 0;
}
bool Tween::IsRunning(TweenId id) {
  auto* s = TweenSystem::Get();
  return s && s->IsRunning(id);
}

}  // namespace eng
