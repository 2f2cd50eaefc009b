#pragma once
// The world: every scene object, the engine services, the clocks and the frame loop.
//
// Frame order (Step): clocks, posted work, services' frame begin, pending starts, fixed steps,
// OnFrame, routines, delayed calls and destroys, OnAfterFrame, render, destruction, scene change,
// services' frame end. tests/core/FrameOrderTest.cpp holds the whole order as one table.
//
// One Engine exists at a time; constructing one makes it current (tests make one per case). All
// that one run of the program sets up (device facts, paths, the modules' registries and settings)
// belongs to its engine, so a later engine starts from the defaults.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "core/BackgroundTask.h"
#include "core/Component.h"
#include "core/SceneObject.h"
#include "core/MainThreadQueue.h"
#include "core/Random.h"
#include "core/SystemInfo.h"

namespace eng {

// A service the engine calls at fixed points of the frame (input, physics, navigation, tweens,
// audio, rendering), in the order they were added. The standard ones come from
// AddStandardServices (runtime/StandardServices.h); the engine owns them.
class EngineService {
 public:
  virtual ~EngineService() = default;
  virtual void OnFrameBegin() {}
  virtual void OnPhysicsStep(float dt) {}
  virtual void OnFrame() {}
  virtual void OnAfterFrame() {}
  virtual void OnRender() {}
  virtual void OnFrameEnd() {}
};

// A template builds a scene object tree under the root it is given.
using Template = std::function<void(SceneObject& root)>;

struct EngineOptions {
  uint64_t seed = 1;
  float stepTime = 0.02f;
  float maxFrameTime = 1.f / 3.f;  // the most scaled time one frame may advance
};

struct SceneInfo {
  std::string name;
  int buildIndex = -1;
};

class Engine {
 public:
  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Get();  // the current engine; aborts with a message when there is none
  static Engine* Current();

  // --- Systems
  template <class T, class... Args>
  T* AddService(Args&&... args) {
    auto s = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = s.get();
    services_.push_back(std::move(s));
    return raw;
  }
  template <class T>
  T* GetService() const {
    for (auto& s : services_)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }

  // --- What the program told this engine (facades in SystemInfo.h)
  DeviceInfo& device() { return device_; }
  const DeviceInfo& device() const { return device_; }
  AppPaths& paths() { return paths_; }
  const AppPaths& paths() const { return paths_; }

  // --- Per-engine state of the engine's modules (their registries, scene settings and caches):
  // made on first use, destroyed with the engine after its objects and services.
  template <class T>
  T& ModuleState() {
    if (T* t = FindModuleState<T>()) return *t;
    auto p = std::make_shared<T>();
    T* raw = p.get();
    moduleState_.emplace_back(std::type_index(typeid(T)), std::move(p));
    return *raw;
  }
  template <class T>
  T* FindModuleState() const {
    for (auto& [type, p] : moduleState_)
      if (type == std::type_index(typeid(T))) return static_cast<T*>(p.get());
    return nullptr;
  }

  // --- Frame
  // Runs one frame that took `realDeltaSeconds` of real time.
  void Step(double realDeltaSeconds);
  long frameCount() const { return frame_; }

  // --- Clocks (seconds)
  double time() const { return time_; }
  float frameTime() const { return inFixedStep_ ? stepTime_ : frameTime_; }
  float stepTime() const { return stepTime_; }
  float clockScale() const { return clockScale_; }
  void SetClockScale(float s);
  double realTime() const { return realTime_; }
  float realFrameTime() const { return realFrameTime_; }
  float maxFrameTime() const { return maxFrameTime_; }
  // A page that covers the whole game (as another app's page does on a phone, where the game is
  // paused under it) holds the game clock: scaled time stands still, whatever the clock scale,
  // until every hold is let go. The clock scale the game set is kept and applies again after.
  // Real time runs on.
  void HoldGameClock() { ++clockHolds_; }
  void ReleaseGameClock() {
    if (clockHolds_ > 0) --clockHolds_;
  }
  bool gameClockHeld() const { return clockHolds_ > 0; }

  // --- Objects
  SceneObject* CreateObject(const std::string& name, Transform* parent = nullptr);
  SceneObject* SpawnTemplate(const Template& t, const Vec3& position, const Quat& rotation, Transform* parent = nullptr,
                          const std::string& name = "Clone");
  void Destroy(SceneObject* go, float delaySeconds = 0.f);
  void Destroy(Component* c, float delaySeconds = 0.f);
  void KeepAcrossLoads(SceneObject* go);
  const std::vector<std::shared_ptr<SceneObject>>& objects() const { return objects_; }

  // While a batch is open, new components wait to be created until it closes, so that a
  // template or a scene can set their fields and wire them together first.
  class Batch {
   public:
    explicit Batch(Engine& e) : e_(e) { ++e_.batchDepth_; }
    ~Batch() { e_.EndBatch(); }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    Engine& e_;
  };

  template <class T>
  T* FindFirst(bool includeInactive = false) const {
    for (auto* c : components_)
      if (auto* t = dynamic_cast<T*>(c); t && Findable(c, includeInactive)) return t;
    for (auto* c : newComponents_)
      if (auto* t = dynamic_cast<T*>(c); t && Findable(c, includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindAll(bool includeInactive = false) const {
    std::vector<T*> out;
    for (auto* c : components_)
      if (auto* t = dynamic_cast<T*>(c); t && Findable(c, includeInactive)) out.push_back(t);
    for (auto* c : newComponents_)
      if (auto* t = dynamic_cast<T*>(c); t && Findable(c, includeInactive)) out.push_back(t);
    return out;
  }
  SceneObject* FindByName(std::string_view nameOrPath, bool includeInactive = false) const;

  // --- Scenes
  using SceneBuilder = std::function<void()>;
  // The work a background load does before the scene is built (reading and preparing what the
  // builder uses), as steps run one a frame on the main thread; the load's progress is the share
  // of steps done, up to 0.9. Made when the load starts. Without steps a background load takes
  // three frames to 0.9. A direct load runs no steps: the builder must manage without them.
  using LoadStep = std::function<void()>;
  using SceneLoadSteps = std::function<std::vector<LoadStep>()>;
  void RegisterScene(const std::string& name, int buildIndex, SceneBuilder build, SceneLoadSteps steps = {});
  bool HasScene(std::string_view name) const;
  int SceneIndex(std::string_view name) const;  // -1 when unknown
  // Replaces the scene at the end of this frame. Unknown names log an error and return false.
  bool LoadScene(const std::string& name);
  bool LoadScene(int buildIndex);
  // Loads over several frames, reporting progress; activation waits for activationAllowed.
  std::shared_ptr<BackgroundTask> LoadSceneInBackground(const std::string& name);
  const SceneInfo& activeScene() const { return activeScene_; }
  using SceneLoadedHandler = std::function<void(const SceneInfo&)>;
  int AddSceneLoadedHandler(SceneLoadedHandler h);
  void RemoveSceneLoadedHandler(int id);

  // --- Application
  void BroadcastFocus(bool focused);
  void BroadcastPause(bool paused);
  void RequestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  MainThreadQueue& mainThread() { return mainThread_; }
  Random& random() { return random_; }

  // True while a build batch is open (a scene load, a template being spawned).
  bool inBatch() const { return batchDepth_ > 0; }

 private:
  // The plumbing of components, scene objects and transforms: theirs alone.
  friend class Component;
  friend class SceneObject;
  friend class Transform;
  Component::RoutineId StartRoutine(Component* owner, Routine r);
  void StopRoutine(Component* owner, Component::RoutineId id);
  void StopRoutines(Component* owner);
  size_t RoutineCount(const Component* owner) const;
  void AddDelayedCall(Component* owner, const std::string& name, double delay, double repeat, Clock clock);
  void CancelDelayedCalls(Component* owner, std::string_view name, bool all);
  bool HasDelayedCall(const Component* owner, std::string_view name, bool any) const;
  void ComponentAttached(Component* c);
  void ComponentEnabledChanged(Component* c, bool enabled);
  void ObjectActiveChanged(SceneObject* go);
  void ParentChanged(SceneObject* go);

 private:
  struct RoutineEntry {
    Component* owner;
    std::weak_ptr<Object> ownerRef;
    Component::RoutineId id;
    Routine routine;
    bool fresh;  // started this frame: its first step already ran
  };
  struct DelayedCallEntry {
    Component* owner;
    std::weak_ptr<Object> ownerRef;
    std::string name;
    double due;
    double repeat;  // <= 0: once
    Clock clock;
    uint64_t seq;
    bool cancelled = false;
    long added = 0;
  };
  struct DelayedDestroy {
    std::weak_ptr<Object> target;
    double due;
  };
  struct SceneDef {
    std::string name;
    int buildIndex;
    SceneBuilder build;
    SceneLoadSteps steps;
  };
  struct AsyncSteps {
    std::vector<LoadStep> steps;
    size_t done = 0;
  };
  struct PendingLoad {
    const SceneDef* def = nullptr;
    std::shared_ptr<BackgroundTask> op;  // null: a direct load
  };

  static bool Findable(const Component* c, bool includeInactive);
  void EndBatch();
  void RunCreated(Component* c);
  void EnableHook(Component* c);
  void DisableHook(Component* c);
  // The phases of a frame, in the order Step runs them.
  void AdvanceClocks(double realDt);
  void RunPostedWork();
  void ServicesFrameBegin();
  void StartNewComponents();
  void RunFixedSteps();
  void RunFrameHooks();
  void RunRoutines();
  void RunDelayedCalls();
  void RunDelayedDestroys();
  void RunAfterFrameHooks();
  void ServicesRender();
  void FlushDestroyed();
  void ChangeScene();
  void ServicesFrameEnd();

  void CallRunningComponents(std::vector<Component*>& list, void (Component::*hook)(), uint8_t emptyBit);
  void RunStarts();
  void DestroyNow(SceneObject* go);
  void DestroyComponentNow(Component* c);
  void MergeNewComponents();
  void DoSceneLoad(const SceneDef& def);
  void AdvanceAsyncLoads();
  const SceneDef* FindScene(std::string_view name) const;
  const SceneDef* FindScene(int index) const;
  void RefreshActiveTree(SceneObject* go, bool parentActive);

  EngineOptions options_;
  DeviceInfo device_;
  AppPaths paths_;
  std::vector<std::pair<std::type_index, std::shared_ptr<void>>> moduleState_;
  std::vector<std::unique_ptr<EngineService>> services_;
  std::vector<std::shared_ptr<SceneObject>> objects_;
  std::vector<Component*> components_;     // updated every frame
  std::vector<Component*> newComponents_;  // joined at the next frame
  // For each per-frame hook, the components that may have it, in the order of components_: one
  // found to lack it (its class keeps the empty hook) leaves that list.
  std::vector<Component*> frameHooks_, physicsStepHooks_, afterFrameHooks_;
  std::vector<Component*> pendingCreate_;   // created inside a batch
  std::vector<Component*> pendingStart_;
  std::vector<SceneObject*> destroyQueue_;
  std::vector<Component*> componentDestroyQueue_;
  std::vector<DelayedDestroy> delayedDestroys_;
  std::vector<RoutineEntry> routines_;
  std::vector<RoutineEntry> newRoutines_;
  std::vector<DelayedCallEntry> delayedCalls_;
  std::vector<SceneDef> scenes_;
  std::vector<std::pair<int, SceneLoadedHandler>> sceneLoadedHandlers_;
  std::vector<std::shared_ptr<BackgroundTask>> asyncLoads_;
  std::vector<const SceneDef*> asyncDefs_;
  std::vector<AsyncSteps> asyncSteps_;
  PendingLoad pendingLoad_;
  SceneInfo activeScene_;
  MainThreadQueue mainThread_;
  Random random_;
  int batchDepth_ = 0;
  int nextHandlerId_ = 1;
  uint64_t nextRoutineId_ = 1;
  uint64_t delayedCallSeq_ = 0;
  long frame_ = 0;
  double time_ = 0;
  double realTime_ = 0;
  float frameTime_ = 0;
  float realFrameTime_ = 0;
  float stepTime_;
  float maxFrameTime_;
  float clockScale_ = 1.f;
  int clockHolds_ = 0;
  double fixedAccumulator_ = 0;
  bool inFixedStep_ = false;
  bool inUpdatePass_ = false;
  bool quitRequested_ = false;
  bool shuttingDown_ = false;
  int sceneBuilding_ = -1;
};

// Game-facing facades over the current engine.
class GameTime {
 public:
  static float now() { return static_cast<float>(Engine::Get().time()); }
  static double nowPrecise() { return Engine::Get().time(); }
  static float frameTime() { return Engine::Get().frameTime(); }
  static float stepTime() { return Engine::Get().stepTime(); }
  static float clockScale() { return Engine::Get().clockScale(); }
  static void SetClockScale(float s) { Engine::Get().SetClockScale(s); }
  static float realTime() { return static_cast<float>(Engine::Get().realTime()); }
  static float realFrameTime() { return Engine::Get().realFrameTime(); }
  static long frameCount() { return Engine::Get().frameCount(); }
};

inline SceneObject* SpawnTemplate(const Template& t, const Vec3& pos = vec3::zero, const Quat& rot = QuatIdentity(),
                               Transform* parent = nullptr, const std::string& name = "Clone") {
  return Engine::Get().SpawnTemplate(t, pos, rot, parent, name);
}
inline void Destroy(SceneObject* go, float delay = 0.f) { Engine::Get().Destroy(go, delay); }
inline void Destroy(Component* c, float delay = 0.f) { Engine::Get().Destroy(c, delay); }
inline void KeepAcrossLoads(SceneObject* go) { Engine::Get().KeepAcrossLoads(go); }
template <class T>
T* FindFirst(bool includeInactive = false) {
  return Engine::Get().FindFirst<T>(includeInactive);
}
template <class T>
std::vector<T*> FindAll(bool includeInactive = false) {
  return Engine::Get().FindAll<T>(includeInactive);
}

class SceneLoader {
 public:
  static bool LoadScene(const std::string& name) { return Engine::Get().LoadScene(name); }
  static bool LoadScene(int index) { return Engine::Get().LoadScene(index); }
  static std::shared_ptr<BackgroundTask> LoadSceneInBackground(const std::string& name) {
    return Engine::Get().LoadSceneInBackground(name);
  }
  static const SceneInfo& GetActiveScene() { return Engine::Get().activeScene(); }
};

}  // namespace eng
