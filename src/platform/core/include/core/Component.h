#pragma once
// A component: behaviour attached to a scene object, called by the engine through its hooks.
//
// Order: every component of a newly built batch (a scene load or an instantiation) is created
// (OnCreated) and, if its object is active, enabled (OnEnabled) before any is started; OnFirstFrame runs once,
// before the component's first OnFrame; a component added at run time is created at once and
// started before its next frame. Deactivating an object disables its components and ends their
// routines; destruction is deferred to the end of the frame.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/Object.h"
#include "core/Routine.h"

namespace eng {

class SceneObject;
class Transform;
class Collider;   // defined by the physics module
struct Collision;  // defined by the physics module

// The clock a delayed call or routine runs on.
enum class Clock { Scaled, Realtime };

struct StringHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  SceneObject& sceneObject() const { return *owner_; }
  Transform& transform() const;
  const std::string& name() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool enabledAndActive() const;
  bool started() const { return started_; }

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInParent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;

  // Hooks
  virtual void OnCreated() {}
  virtual void OnEnabled() {}
  virtual void OnFirstFrame() {}
  // The empty hooks note that the class has none, so the engine stops calling them.
  virtual void OnFrame() { emptyHooks_ |= kNoFrame; }
  virtual void OnPhysicsStep() { emptyHooks_ |= kNoPhysicsStep; }
  virtual void OnAfterFrame() { emptyHooks_ |= kNoAfterFrame; }
  virtual void OnDisabled() {}
  virtual void OnDestroyed() {}
  virtual void OnTriggerEntered(Collider& other) {}
  virtual void OnTriggerLeft(Collider& other) {}
  virtual void OnContactBegan(const Collision& collision) {}
  virtual void OnContactEnded(const Collision& collision) {}
  virtual void OnFocusChanged(bool focused) {}
  virtual void OnPauseChanged(bool paused) {}
  virtual void OnQuitting() {}

  // Timed routines. The routine runs at once up to its first wait.
  using RoutineId = uint64_t;
  RoutineId StartRoutine(Routine routine);
  void StopRoutine(RoutineId id);
  void StopAllRoutines();
  size_t runningRoutines() const;

  // Operations by name, for delayed calls and messages. An operation may take a string argument.
  using Operation = std::function<void(const std::string&)>;
  void DefineOperation(const std::string& name, std::function<void()> op);
  void DefineOperation(const std::string& name, Operation op);
  bool HasOperation(std::string_view name) const;
  // Calls the named operation now; false (and a warning) when it has none.
  bool CallOperation(std::string_view name, const std::string& arg = "");

  // Delayed calls of an operation by name, on the scaled clock unless stated.
  void CallLater(const std::string& name, float seconds, Clock clock = Clock::Scaled);
  void CallRepeating(const std::string& name, float seconds, float repeatRate, Clock clock = Clock::Scaled);
  void CancelCall(const std::string& name);
  void CancelCall();
  bool HasPendingCall(const std::string& name) const;
  bool HasPendingCall() const;

 private:
  friend class SceneObject;
  friend class Engine;
  SceneObject* owner_ = nullptr;
  bool enabled_ = true;
  bool createdHookRan_ = false;
  bool started_ = false;
  bool onEnableCalled_ = false;  // OnEnabled ran without a matching OnDisabled
  bool startQueued_ = false;
  enum : uint8_t { kNoFrame = 1, kNoPhysicsStep = 2, kNoAfterFrame = 4 };
  uint8_t emptyHooks_ = 0;  // per-frame hooks the class does not have (found on their first call)
  std::unordered_map<std::string, Operation, StringHash, std::equal_to<>> operations_;
};

}  // namespace eng
