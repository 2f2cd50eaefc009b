#pragma once
// Tweens: a value, or an object's position, scale or rotation, eased from one value to another
// over a time, after a delay, once or looping; and punch scale. Each tween belongs to a scene
// object: it pauses while the object is inactive, ends silently when the object is destroyed, and
// Tween::Stop(go) ends them all. Tweens run on scaled game time (time scale 0 pauses them) unless
// realClock puts them on the real-time clock.
//
//   Tween::ScaleTo(go, vec3::one, {.time = 0.25f, .ease = EaseType::EaseOutBounce});
//   Tween::MoveFrom(popUp, {0, 1000, 0}, {.time = 0.4f, .ease = EaseType::Spring, .isLocal = true});
//   Tween::ValueTo(go, 0.f, 1.f, TweenArgs().Time(0.5f).Ease(EaseType::Linear), [&](float v) { Fade(v); });
//   Tween::PunchScale(go, Vec3(0.2f), {.time = 0.45f, .delay = 0.06f});
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/Engine.h"
#include "core/Math.h"

namespace eng {

enum class EaseType {
  Linear,
  Spring,  // overshoots past 1, then settles
  EaseInQuad,
  EaseOutQuad,
  EaseInOutQuad,
  EaseInSine,
  EaseOutSine,
  EaseInOutSine,
  EaseInExpo,
  EaseOutExpo,  // the default
  EaseInOutExpo,
  EaseOutElastic,
  EaseOutBounce,
  EaseInBack,
  EaseOutBack,
};

// Eased progress at t in [0, 1] (clamped): exactly 0 at 0 and 1 at 1; may leave [0, 1] between.
float EvaluateEase(EaseType ease, float t);
// "linear", "spring", "easeOutBounce", ... (case-insensitive); false when unknown.
bool EaseTypeFromName(std::string_view name, EaseType& out);
const char* EaseTypeName(EaseType ease);
// The punch curve: 0 at both ends, a shake of `amplitude` decaying in between.
float PunchCurve(float amplitude, float t);

enum class LoopType {
  None,
  Loop,      // starts again from the beginning, for ever
  PingPong,  // runs back and forth, for ever
};

// Axes an object tween writes; the others are left as they are.
enum TweenAxes : unsigned { AxisX = 1, AxisY = 2, AxisZ = 4, AxisAll = 7 };

// Options of a tween. Fill by designated initializers (in this order) or by the chained setters.
struct TweenArgs {
  float time = 1.f;   // seconds from start to end of one run
  float delay = 0.f;  // seconds before the start; looping tweens wait it again before each run
  EaseType ease = EaseType::EaseOutExpo;  // punch always uses the punch curve
  LoopType loop = LoopType::None;
  bool realClock = false;  // real-time clock: runs on while the game is paused
  bool isLocal = false;          // position and rotation: relative to the parent instead of the world
  unsigned axes = AxisAll;
  std::string name{};                  // for Stop(go, name)
  std::function<void()> onStart{};     // once, when the first run starts (after the delay)
  std::function<void()> onComplete{};  // once, after the last step; never for loops, stops or destruction

  TweenArgs& Time(float s) { time = s; return *this; }
  TweenArgs& Delay(float s) { delay = s; return *this; }
  TweenArgs& Ease(EaseType e) { ease = e; return *this; }
  TweenArgs& Loop(LoopType l) { loop = l; return *this; }
  TweenArgs& RealClock(bool b = true) { realClock = b; return *this; }
  TweenArgs& Local(bool b = true) { isLocal = b; return *this; }
  TweenArgs& Axes(unsigned a) { axes = a; return *this; }
  TweenArgs& Name(std::string n) { name = std::move(n); return *this; }
  TweenArgs& OnStart(std::function<void()> f) { onStart = std::move(f); return *this; }
  TweenArgs& OnComplete(std::function<void()> f) { onComplete = std::move(f); return *this; }
};

using TweenId = uint64_t;  // 0: no tween

// The engine system that owns and runs the tweens (after the components' OnFrame each frame).
class TweenSystem : public EngineService {
 public:
  TweenSystem();
  ~TweenSystem() override;
  TweenSystem(const TweenSystem&) = delete;
  TweenSystem& operator=(const TweenSystem&) = delete;
  static TweenSystem* Get();  // the current engine's, or null

  // `onUpdate` gets the value of every step the tween runs, the last one exactly `to`.
  // `owner` may be null: the tween then belongs to no object and only ends by itself or by id.
  TweenId ValueTo(SceneObject* owner, float from, float to, TweenArgs args, std::function<void(float)> onUpdate);
  TweenId ValueTo(SceneObject* owner, const Vec3& from, const Vec3& to, TweenArgs args,
                  std::function<void(const Vec3&)> onUpdate);
  TweenId ValueTo(SceneObject* owner, const Vec4& from, const Vec4& to, TweenArgs args,
                  std::function<void(const Vec4&)> onUpdate);  // colours

  // "To" tweens start from what the object has when they start (after the delay). "From" tweens
  // put the object at `from` at once and tween it back to what it had when called.
  TweenId MoveTo(SceneObject* go, const Vec3& position, TweenArgs args);
  TweenId MoveFrom(SceneObject* go, const Vec3& position, TweenArgs args);
  TweenId ScaleTo(SceneObject* go, const Vec3& scale, TweenArgs args);  // local scale
  TweenId ScaleFrom(SceneObject* go, const Vec3& scale, TweenArgs args);
  // Euler degrees, each axis the short way round.
  TweenId RotateTo(SceneObject* go, const Vec3& eulerDegrees, TweenArgs args);
  TweenId RotateFrom(SceneObject* go, const Vec3& eulerDegrees, TweenArgs args);
  // Shakes the local scale by up to `amount` over args.time and returns it to where it was.
  TweenId PunchScale(SceneObject* go, const Vec3& amount, TweenArgs args);

  void Stop(SceneObject* go);
  void Stop(SceneObject* go, std::string_view name);
  void Stop(TweenId id);
  void StopByName(std::string_view name);
  void StopAll();
  // Tweens of the object that have not ended, delayed ones included.
  int Count(SceneObject* go) const;
  bool IsRunning(TweenId id) const;
  size_t activeCount() const;

  void OnFrame() override;

 private:
  struct Impl;
  Impl* impl_;
};

// Facade over the current engine's TweenSystem; without one, calls log an error and do nothing.
class Tween {
 public:
  static TweenId ValueTo(SceneObject* owner, float from, float to, TweenArgs args,
                         std::function<void(float)> onUpdate);
  static TweenId ValueTo(SceneObject* owner, const Vec3& from, const Vec3& to, TweenArgs args,
                         std::function<void(const Vec3&)> onUpdate);
  static TweenId ValueTo(SceneObject* owner, const Vec4& from, const Vec4& to, TweenArgs args,
                         std::function<void(const Vec4&)> onUpdate);
  static TweenId MoveTo(SceneObject* go, const Vec3& position, TweenArgs args = {});
  static TweenId MoveFrom(SceneObject* go, const Vec3& position, TweenArgs args = {});
  static TweenId ScaleTo(SceneObject* go, const Vec3& scale, TweenArgs args = {});
  static TweenId ScaleFrom(SceneObject* go, const Vec3& scale, TweenArgs args = {});
  static TweenId RotateTo(SceneObject* go, const Vec3& eulerDegrees, TweenArgs args = {});
  static TweenId RotateFrom(SceneObject* go, const Vec3& eulerDegrees, TweenArgs args = {});
  static TweenId PunchScale(SceneObject* go, const Vec3& amount, TweenArgs args = {});
  static void Stop(SceneObject* go);
  static void Stop(SceneObject* go, std::string_view name);
  static void Stop(TweenId id);
  static void StopByName(std::string_view name);
  static void StopAll();
  static int Count(SceneObject* go);
  static bool IsRunning(TweenId id);
};

}  // namespace eng
