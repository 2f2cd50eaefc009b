#pragma once
// A component: behaviour attached to a scene object, called by the engine through its hooks.
//
// Order: every component of a newly built batch (a scene load or an instantiation) is created
// (Awake) and, if its object is active, enabled (OnEnable) before any is started; Start runs once,
// before the component's first Update; a component added at run time is created at once and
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

class GameObject;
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

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  const std::string& name() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;
  bool started() const { return started_; }

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInParent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;

  // Hooks
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider& other) {}
  virtual void OnTriggerExit(Collider& other) {}
  virtual void OnCollisionEnter(const Collision& collision) {}
  virtual void OnCollisionExit(const Collision& collision) {}
  virtual void OnApplicationFocus(bool focused) {}
  virtual void OnApplicationPause(bool paused) {}
  virtual void OnApplicationQuit() {}

  // Timed routines. The routine runs at once up to its first wait.
  using RoutineId = uint64_t;
  RoutineId StartCoroutine(Routine routine);
  void StopCoroutine(RoutineId id);
  void StopAllCoroutines();
  size_t runningRoutines() const;

  // Operations by name, for delayed calls and messages. An operation may take a string argument.
  using Operation = std::function<void(const std::string&)>;
  void DefineOperation(const std::string& name, std::function<void()> op);
  void DefineOperation(const std::string& name, Operation op);
  bool HasOperation(std::string_view name) const;
  // Calls the named operation now; false (and a warning) when it has none.
  bool CallOperation(std::string_view name, const std::string& arg = "");

  // Delayed calls of an operation by name, on the scaled clock unless stated.
  void Invoke(const std::string& name, float seconds, Clock clock = Clock::Scaled);
  void InvokeRepeating(const std::string& name, float seconds, float repeatRate, Clock clock = Clock::Scaled);
  void CancelInvoke(const std::string& name);
  void CancelInvoke();
  bool IsInvoking(const std::string& name) const;
  bool IsInvoking() const;

 private:
  friend class GameObject;
  friend class Engine;
  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool onEnableCalled_ = false;  // OnEnable ran without a matching OnDisable
  bool startQueued_ = false;
  std::unordered_map<std::string, Operation, StringHash, std::equal_to<>> operations_;
};

}  // namespace eng
