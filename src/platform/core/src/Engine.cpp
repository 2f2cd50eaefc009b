/*
 * Drives a run frame by frame: Step advances the clocks, then runs starts, fixed steps, frame
 * hooks, routines, delayed calls and after-frame hooks, and frees destroyed objects and changes
 * the scene near the end. New components, destructions and new routines pass through queues, so
 * game code can call back into the engine while its lists are being walked. Objects are owned by
 * shared_ptr in objects_, but the hook lists hold raw component pointers, so FlushDestroyed has to
 * clean those lists before it releases any memory.
 */
#include "core/Engine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/Log.h"

#ifndef SNIPER_DATA_DIR
// Fallback for builds that do not set the path; being relative, it depends on the working
// directory.
#define SNIPER_DATA_DIR "data"
#endif

namespace eng {

namespace {
// process-wide: which engine is current; everything else a run sets up lives on that engine.
Engine* g_current = nullptr;
}

namespace detail {
// Without an engine these read zero instead of aborting as Engine::Get does.
double ScaledNow() { return g_current ? g_current->time() : 0.0; }
double RealNow() { return g_current ? g_current->realTime() : 0.0; }
long FrameNow() { return g_current ? g_current->frameCount() : 0; }
}  // namespace detail

Engine::Engine(EngineOptions options)
    : options_(options),
      random_(options.seed),
      stepTime_(options.stepTime),
      maxFrameTime_(options.maxFrameTime) {
  paths_.data = SNIPER_DATA_DIR;
  if (g_current) Log::Warning("a second engine replaces the current one");
  g_current = this;
}

// Quit hooks run first, while the whole tree still stands. The roots then go through the normal
// destroy path, so disable and destroy hooks run as well, and the services follow in reverse
// order, after the last hook that could use them.
Engine::~Engine() {
  shuttingDown_ = true;
  auto snapshot = components_;
  // Components that no frame has merged yet sit only in newComponents_; without this they would
  // not hear of the quit.
  snapshot.insert(snapshot.end(), newComponents_.begin(), newComponents_.end());
  for (Component* c : snapshot)
    if (!c->isDestroyed() && c->createdHookRan_) c->OnQuitting();
  // Roots are enough, because DestroyNow descends into the children.
  std::vector<SceneObject*> roots;
  for (auto& o : objects_)
    if (!o->transform_.parent_) roots.push_back(o.get());
  for (SceneObject* r : roots) Destroy(r);
  FlushDestroyed();
  routines_.clear();
  newRoutines_.clear();
  objects_.clear();
  for (auto it = services_.rbegin(); it != services_.rend(); ++it) it->reset();
  services_.clear();
  // Last, while still current: a state's destructor may look up another module's.
  auto states = std::move(moduleState_);
  moduleState_.clear();
  states.clear();
  // A newer engine may have taken over in the meantime; its pointer must stay.
  if (g_current == this) g_current = nullptr;
}

// A reference cannot say that there is no engine, so this aborts. Code that may run before or
// after an engine's life uses Current and tests the pointer.
Engine& Engine::Get() {
  if (!g_current) {
    std::fprintf(stderr, "fatal: no engine is running\n");
    std::abort();
  }
  return *g_current;
}

Engine* Engine::Current() { return g_current; }

// A negative scale would run time_ backwards. At 0 the scaled clock stands still while realTime_
// goes on.
void Engine::SetClockScale(float s) { clockScale_ = s < 0 ? 0 : s; }

// ---------------------------------------------------------------- frame

void Engine::Step(double realDt) {
  AdvanceClocks(realDt);
  RunPostedWork();
  ServicesFrameBegin();
  StartNewComponents();
  RunFixedSteps();
  RunFrameHooks();
  RunRoutines();
  RunDelayedCalls();
  RunDelayedDestroys();
  RunAfterFrameHooks();
  ServicesRender();
  FlushDestroyed();
  ChangeScene();
  ServicesFrameEnd();
}

// Only the scaled clock is capped and scaled. With maxFrameTime_ 0.1, a scale of 0.5 and a real
// frame of 0.4 seconds, realTime_ gains 0.4 and time_ gains 0.05. While a clock hold is active,
// time_ gains nothing.
void Engine::AdvanceClocks(double realDt) {
  if (realDt < 0) realDt = 0;
  ++frame_;
  realFrameTime_ = static_cast<float>(realDt);
  realTime_ += realDt;
  frameTime_ = clockHolds_ > 0 ? 0.f : static_cast<float>(std::min<double>(realDt, maxFrameTime_) * clockScale_);
  time_ += frameTime_;
}

void Engine::RunPostedWork() { mainThread_.Drain(); }

void Engine::ServicesFrameBegin() {
  for (auto& s : services_) s->OnFrameBegin();
}

// Components added during the last frame join the frame now, and every pending start runs.
void Engine::StartNewComponents() {
  MergeNewComponents();
  RunStarts();
}

// Runs `hook` on every started, enabled and active component of `list`; those added meanwhile
// wait. A component whose class turned out not to have the hook is dropped from the list.
void Engine::CallRunningComponents(std::vector<Component*>& list, void (Component::*hook)(), uint8_t emptyBit) {
  size_t n = list.size(), kept = 0;
  for (size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    if (c->emptyHooks_ & emptyBit) continue;
    // Kept entries are packed in place; kept never passes i, so only slots already read are
    // overwritten. If the second of three is dropped, the third moves to index 1 and one slot is
    // erased at the end. A bit set during the call below counts from the next pass, since it is
    // tested first.
    list[kept++] = c;
    if (c->started_ && c->enabled_ && !c->destroyed_ && c->owner_->activeInTree_) (c->*hook)();
  }
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(kept), list.begin() + static_cast<std::ptrdiff_t>(n));
}

// As many fixed steps as the scaled time owes (at most 50; the rest is dropped).
void Engine::RunFixedSteps() {
  fixedAccumulator_ += frameTime_;
  int steps = 0;
  // The 1e-9 absorbs rounding, so a debt a hair short of one step still counts. With stepTime_
  // 0.02 and 0.05 owed, two steps run and about 0.01 is carried to the next frame.
  while (fixedAccumulator_ + 1e-9 >= stepTime_ && steps < 50) {
    fixedAccumulator_ -= stepTime_;
    ++steps;
    inFixedStep_ = true;
    CallRunningComponents(physicsStepHooks_, &Component::OnPhysicsStep, Component::kNoPhysicsStep);
    for (auto& s : services_) s->OnPhysicsStep(stepTime_);
    inFixedStep_ = false;
  }
  if (steps == 50) fixedAccumulator_ = 0;
}

void Engine::RunFrameHooks() {
  inUpdatePass_ = true;
  CallRunningComponents(frameHooks_, &Component::OnFrame, Component::kNoFrame);
  inUpdatePass_ = false;
  for (auto& s : services_) s->OnFrame();
}

void Engine::RunAfterFrameHooks() {
  CallRunningComponents(afterFrameHooks_, &Component::OnAfterFrame, Component::kNoAfterFrame);
  for (auto& s : services_) s->OnAfterFrame();
}

void Engine::ServicesRender() {
  for (auto& s : services_) s->OnRender();
}

// A finished background load or a LoadScene of this frame replaces the scene now.
void Engine::ChangeScene() {
  AdvanceAsyncLoads();
  if (pendingLoad_.def) {
    PendingLoad load = pendingLoad_;
    // Cleared before the load, because the scene's builder or a loaded handler may call LoadScene
    // itself; that request then stays pending for the next frame.
    pendingLoad_ = {};
    DoSceneLoad(*load.def);
    if (load.op) load.op->Complete();
  }
}

void Engine::ServicesFrameEnd() {
  for (auto& s : services_) s->OnFrameEnd();
}

// Runs only at the start of a frame, so a component attached during a frame gets its first frame
// hook in the next one. One destroyed before that never enters the hook lists.
void Engine::MergeNewComponents() {
  if (newComponents_.empty()) return;
  for (Component* c : newComponents_)
    if (!c->destroyed_) {
      components_.push_back(c);
      frameHooks_.push_back(c);
      physicsStepHooks_.push_back(c);
      afterFrameHooks_.push_back(c);
    }
  newComponents_.clear();
}

void Engine::RunStarts() {
  std::vector<Component*> batch;
  // Swapped out, so a component enabled from within OnFirstFrame is queued for the next frame and
  // does not grow the list being walked.
  batch.swap(pendingStart_);
  for (Component* c : batch) {
    c->startQueued_ = false;
    if (c->destroyed_ || c->started_) continue;
    if (!c->enabledAndActive()) continue;  // queued again when it is enabled
    // Marked before the hook: if OnFirstFrame disables and enables its own component, EnableHook
    // must not queue a second start.
    c->started_ = true;
    c->OnFirstFrame();
  }
}

// ---------------------------------------------------------------- lifecycle

void Engine::ComponentAttached(Component* c) {
  newComponents_.push_back(c);
  // Inside a batch the creation hooks wait for EndBatch, so they find siblings and children
  // already built. On an inactive object nothing runs until RefreshActiveTree turns it active.
  if (batchDepth_ > 0) {
    pendingCreate_.push_back(c);
    return;
  }
  if (c->owner_->activeInTree_) RunCreated(c);
}

void Engine::RunCreated(Component* c) {
  if (c->destroyed_) return;
  // OnCreated runs once, when the object is first active, even for a disabled component. The mark
  // is set first, because the hook may change the enabled flag and so come back here.
  if (!c->createdHookRan_) {
    c->createdHookRan_ = true;
    c->OnCreated();
  }
  // Tested after OnCreated, which may have disabled, deactivated or already enabled the component.
  if (c->enabled_ && !c->onEnableCalled_ && c->owner_->activeInTree_ && !c->destroyed_) EnableHook(c);
}

void Engine::EnableHook(Component* c) {
  c->onEnableCalled_ = true;
  c->OnEnabled();
  // The start is queued once; a component enabled again after it has started gets no second
  // OnFirstFrame.
  if (!c->started_ && !c->startQueued_) {
    c->startQueued_ = true;
    pendingStart_.push_back(c);
  }
}

void Engine::DisableHook(Component* c) {
  c->onEnableCalled_ = false;
  c->OnDisabled();
}

void Engine::EndBatch() {
  // Batches nest, and only the outermost one releases the creations. A template that spawns
  // another thus has its whole tree standing before any hook runs.
  if (--batchDepth_ > 0) return;
  std::vector<Component*> batch;
  batch.swap(pendingCreate_);
  // Inactive entries are let go; RefreshActiveTree runs them once their object is active. A
  // component can be queued twice, when attached and when activated within one batch, but the
  // flags in RunCreated keep its hooks to one run.
  for (Component* c : batch)
    if (!c->destroyed_ && c->owner_->activeInTree_) RunCreated(c);
}

void Engine::ComponentEnabledChanged(Component* c, bool enabled) {
  if (!c->owner_->activeInTree_) return;
  if (enabled) {
    // EndBatch will create it and reads enabled_ then.
    if (batchDepth_ > 0 && !c->createdHookRan_) return;
    RunCreated(c);
  } else if (c->onEnableCalled_) {
    DisableHook(c);
  }
}

void Engine::ObjectActiveChanged(SceneObject* go) {
  Transform* p = go->transform_.parent_;
  // A root counts as having an active parent, so its own flag decides.
  RefreshActiveTree(go, p ? p->owner_->activeInTree_ : true);
}

void Engine::ParentChanged(SceneObject* go) {
  Transform* p = go->transform_.parent_;
  RefreshActiveTree(go, p ? p->owner_->activeInTree_ : true);
}

// An object is active when its own flag and those of all its ancestors are set. Hooks run only
// where that combined value flips: activating a parent leaves a child whose own flag is off at
// false before and after, so the child's components hear nothing.
void Engine::RefreshActiveTree(SceneObject* go, bool parentActive) {
  bool now = parentActive && go->selfActive_;
  bool was = go->activeInTree_;
  go->activeInTree_ = now;
  if (was != now && !go->destroyed_) {
    // Copied, since a hook may add components to this object; the shared pointers also keep these
    // alive through the loop. The children are copied below because a hook may reparent them.
    auto snapshot = go->components_;
    for (auto& sp : snapshot) {
      Component* c = sp.get();
      if (c->destroyed_) continue;
      if (now) {
        if (batchDepth_ > 0 && !c->createdHookRan_) {
          pendingCreate_.push_back(c);
          continue;
        }
        RunCreated(c);
      } else {
        if (c->onEnableCalled_) DisableHook(c);
        // Deactivating the object ends its routines, whereas disabling just the component leaves
        // them running. Delayed calls survive both and are cancelled only on destruction or
        // request.
        StopRoutines(c);
      }
    }
  }
  auto kids = go->transform_.children_;
  for (Transform* k : kids) RefreshActiveTree(k->owner_, now);
}

SceneObject* Engine::CreateObject(const std::string& name, Transform* parent) {
  auto go = std::make_shared<SceneObject>(name);
  SceneObject* raw = go.get();
  // Outside a scene build sceneBuilding_ is -1, and the object then belongs to the active scene.
  raw->sceneIndex_ = sceneBuilding_ >= 0 ? sceneBuilding_ : activeScene_.buildIndex;
  objects_.push_back(std::move(go));
  if (parent) {
    raw->transform_.SetParent(parent, false);
  }
  return raw;
}

SceneObject* Engine::SpawnTemplate(const Template& t, const Vec3& position, const Quat& rotation, Transform* parent,
                                const std::string& name) {
  // While the batch is open no creation hook runs, so the hooks later see the final position,
  // rotation and everything the template added.
  Batch batch(*this);
  SceneObject* root = CreateObject(name, parent);
  root->transform_.SetPosition(position);
  root->transform_.SetRotation(rotation);
  if (t) t(*root);
  return root;
}

void Engine::Destroy(SceneObject* go, float delay) {
  if (!go || go->destroyed_) return;
  if (delay > 0) {
    // The weak pointer lets the target die earlier without leaving a dangling entry. The due time
    // is on the scaled clock, so it does not approach while that clock stands still.
    delayedDestroys_.push_back({go->weak_from_this(), time_ + delay});
    return;
  }
  if (go->destroyPending_) return;
  // From here Findable rejects the object's components, although their hooks go on running until
  // the next FlushDestroyed.
  go->destroyPending_ = true;
  destroyQueue_.push_back(go);
}

void Engine::Destroy(Component* c, float delay) {
  if (!c || c->destroyed_) return;
  if (delay > 0) {
    delayedDestroys_.push_back({c->weak_from_this(), time_ + delay});
    return;
  }
  // The same component may be queued twice; FlushDestroyed skips the entry that finds it already
  // destroyed.
  componentDestroyQueue_.push_back(c);
}

void Engine::KeepAcrossLoads(SceneObject* go) {
  if (!go) return;
  Transform* root = go->transform_.root();
  if (root != &go->transform_) Log::Warning("KeepAcrossLoads applies to root objects; keeping the root of " + go->name);
  // DoSceneLoad looks for the mark on roots only, so it goes on the root even when a child was
  // passed in, and the whole tree below stays.
  root->owner_->keepAlive_ = true;
  root->owner_->sceneIndex_ = -1;
}

void Engine::RunDelayedDestroys() {
  if (delayedDestroys_.empty()) return;
  std::vector<DelayedDestroy> due;
  // Entries not yet due go to the front and the iterator marks the first due one: at time_ 10, an
  // entry due at 12 stays and one due at 9 is taken. Partition does not keep the order, so due
  // entries may be destroyed in any sequence.
  auto it = std::partition(delayedDestroys_.begin(), delayedDestroys_.end(),
                           [&](const DelayedDestroy& d) { return d.due > time_ + 1e-9; });
  due.assign(it, delayedDestroys_.end());
  delayedDestroys_.erase(it, delayedDestroys_.end());
  for (auto& d : due) {
    auto sp = d.target.lock();
    if (!sp || sp->destroyed_) continue;
    if (auto* go = dynamic_cast<SceneObject*>(sp.get()))
      Destroy(go);
    else if (auto* c = dynamic_cast<Component*>(sp.get()))
      Destroy(c);
  }
}

// OnDestroyed runs only for a component that had OnCreated, so the two pair up. Routines and
// delayed calls are stopped after the hooks, which also catches those the hooks have just started.
void Engine::DestroyComponentNow(Component* c) {
  if (c->destroyed_) return;
  if (c->onEnableCalled_) DisableHook(c);
  if (c->createdHookRan_) c->OnDestroyed();
  StopRoutines(c);
  CancelDelayedCalls(c, {}, true);
  c->destroyed_ = true;
}

void Engine::DestroyNow(SceneObject* go) {
  if (go->destroyed_) return;
  // Children arrive here without having been queued, so they get the mark now.
  go->destroyPending_ = true;
  // Unlink from the parent so no freed object is left in a children list.
  if (Transform* p = go->transform_.parent_) {
    auto& s = p->children_;
    s.erase(std::remove(s.begin(), s.end(), &go->transform_), s.end());
    go->transform_.parent_ = nullptr;
    go->transform_.MarkMoved();
  }
  // Disable the whole tree first, then destroy it, as a scene teardown does.
  auto kids = go->transform_.children_;
  bool wasActive = go->activeInTree_;
  // Cleared before the hooks, so that from here on StartRoutine refuses this object's components
  // and SetEnabled runs no hooks on them.
  go->activeInTree_ = false;
  auto snapshot = go->components_;
  if (wasActive)
    for (auto& c : snapshot)
      if (!c->destroyed_ && c->onEnableCalled_) DisableHook(c.get());
  // Each child goes through its full sequence between this object's OnDisabled and OnDestroyed
  // calls, so OnDestroyed runs here after everything below is destroyed.
  for (Transform* k : kids) DestroyNow(k->owner_);
  for (auto& c : snapshot) DestroyComponentNow(c.get());
  go->destroyed_ = true;
}

void Engine::FlushDestroyed() {
  if (destroyQueue_.empty() && componentDestroyQueue_.empty()) return;
  std::vector<std::shared_ptr<Object>> graveyard;
  // Hooks run during destruction can queue more, so this repeats until both queues stay empty. The
  // graveyard holds the dead in memory until the raw pointers to them are out of the lists below.
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    std::vector<Component*> cq;
    cq.swap(componentDestroyQueue_);
    for (Component* c : cq) {
      if (c->destroyed_) continue;
      DestroyComponentNow(c);
      graveyard.push_back(c->shared_from_this());
      auto& list = c->owner_->components_;
      list.erase(std::remove_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; }), list.end());
    }
    std::vector<SceneObject*> q;
    q.swap(destroyQueue_);
    for (SceneObject* go : q) {
      if (go->destroyed_) continue;
      graveyard.push_back(go->shared_from_this());
      DestroyNow(go);
    }
  }
  auto dead = [](Component* c) { return c->destroyed_; };
  components_.erase(std::remove_if(components_.begin(), components_.end(), dead), components_.end());
  for (auto* list : {&frameHooks_, &physicsStepHooks_, &afterFrameHooks_})
    list->erase(std::remove_if(list->begin(), list->end(), dead), list->end());
  newComponents_.erase(std::remove_if(newComponents_.begin(), newComponents_.end(), dead), newComponents_.end());
  pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(), dead), pendingStart_.end());
  pendingCreate_.erase(std::remove_if(pendingCreate_.begin(), pendingCreate_.end(), dead), pendingCreate_.end());
  // Children destroyed along with a queued object did not enter the graveyard themselves; they are
  // picked up here.
  for (auto& o : objects_)
    if (o->destroyed_) graveyard.push_back(o);
  objects_.erase(std::remove_if(objects_.begin(), objects_.end(), [](auto& o) { return o->destroyed_; }),
                 objects_.end());
  // Routines of the dead hold frames that may refer to them: end those before the objects go.
  auto deadRoutine = [](const RoutineEntry& r) { return r.id == 0 || r.ownerRef.expired() || r.owner->destroyed_; };
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(), deadRoutine), routines_.end());
  newRoutines_.erase(std::remove_if(newRoutines_.begin(), newRoutines_.end(), deadRoutine), newRoutines_.end());
  graveyard.clear();
}

// ---------------------------------------------------------------- routines

Component::RoutineId Engine::StartRoutine(Component* owner, Routine r) {
  // Id 0 stands for no routine: it reports a failed start here and marks a stopped entry in the
  // lists.
  if (!r.valid()) return 0;
  if (owner->destroyed_ || !owner->owner_->activeInTree_) {
    Log::Warning("Coroutine couldn't be started because the game object '" + owner->owner_->name + "' is inactive!");
    return 0;
  }
  Component::RoutineId id = nextRoutineId_++;
  Routine::Handle h = r.handle();
  // Listed before its first step, so a routine that stops itself or all routines of its component
  // during that step finds its entry.
  newRoutines_.push_back({owner, owner->weak_from_this(), id, std::move(r), true});
  // The entry may move while the routine runs (it can start others), so step by handle.
  StepRoutine(h, true);
  return id;
}

void Engine::StopRoutine(Component* owner, Component::RoutineId id) {
  // Only marked, because a routine may stop itself while its own frame is executing, and erasing
  // the entry would destroy that frame. The owner must match too, so a component cannot stop
  // another's routine by its id.
  for (auto* list : {&routines_, &newRoutines_})
    for (auto& e : *list)
      if (e.owner == owner && e.id == id) e.id = 0;
}

void Engine::StopRoutines(Component* owner) {
  for (auto* list : {&routines_, &newRoutines_})
    for (auto& e : *list)
      if (e.owner == owner) e.id = 0;
}

size_t Engine::RoutineCount(const Component* owner) const {
  size_t n = 0;
  for (auto* list : {&routines_, &newRoutines_})
    for (auto& e : *list)
      if (e.owner == owner && e.id != 0 && !e.routine.done()) ++n;
  return n;
}

void Engine::RunRoutines() {
  if (!newRoutines_.empty()) {
    for (auto& e : newRoutines_) routines_.push_back(std::move(e));
    newRoutines_.clear();
  }
  // Routines started during this pass go to newRoutines_, so indices here stay valid; an entry
  // stopped while running is only marked.
  for (size_t i = 0; i < routines_.size(); ++i) {
    // The weak pointer is tested before owner is followed, because an expired owner is a dangling
    // pointer.
    if (routines_[i].id == 0 || routines_[i].ownerRef.expired() || routines_[i].owner->destroyed_) {
      routines_[i].id = 0;
      continue;
    }
    Routine::Handle h = routines_[i].routine.handle();
    if (!StepRoutine(h, false)) routines_[i].id = 0;
  }
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                 [](const RoutineEntry& r) { return r.id == 0 || r.routine.done(); }),
                  routines_.end());
  newRoutines_.erase(std::remove_if(newRoutines_.begin(), newRoutines_.end(),
                                    [](const RoutineEntry& r) { return r.id == 0 || r.routine.done(); }),
                     newRoutines_.end());
}

// ---------------------------------------------------------------- delayed calls

void Engine::AddDelayedCall(Component* owner, const std::string& name, double delay, double repeat, Clock clock) {
  double now = clock == Clock::Scaled ? time_ : realTime_;
  // A negative delay counts as zero, and even then the call waits for the next frame, because
  // RunDelayedCalls skips entries added in the current one. The sequence number identifies the
  // entry and puts calls with equal due times in the order they were scheduled.
  DelayedCallEntry e{owner, owner->weak_from_this(), name, now + std::max(0.0, delay), repeat, clock, ++delayedCallSeq_};
  delayedCalls_.push_back(std::move(e));
  delayedCalls_.back().added = frame_;
}

void Engine::CancelDelayedCalls(Component* owner, std::string_view name, bool all) {
  // Only marked, so an operation can cancel calls without moving entries under RunDelayedCalls,
  // which erases them at its end.
  for (auto& e : delayedCalls_)
    if (e.owner == owner && (all || e.name == name)) e.cancelled = true;
}

bool Engine::HasDelayedCall(const Component* owner, std::string_view name, bool any) const {
  for (auto& e : delayedCalls_)
    if (!e.cancelled && e.owner == owner && (any || e.name == name)) return true;
  return false;
}

void Engine::RunDelayedCalls() {
  if (delayedCalls_.empty()) return;
  // Pairs of due time and sequence number sort by time, then by order of scheduling. Each entry is
  // looked up again by number, because an operation may schedule calls and so move the vector's
  // contents.
  std::vector<std::pair<double, uint64_t>> due;
  for (auto& e : delayedCalls_) {
    if (e.cancelled || e.added >= frame_) continue;
    double now = e.clock == Clock::Scaled ? time_ : realTime_;
    if (now + 1e-7 >= e.due) due.push_back({e.due, e.seq});
  }
  std::sort(due.begin(), due.end());
  for (const auto& d : due) {
    const uint64_t seq = d.second;  // a plain name: clang before 16 cannot capture a structured binding
    auto it = std::find_if(delayedCalls_.begin(), delayedCalls_.end(), [&](const DelayedCallEntry& e) { return e.seq == seq; });
    if (it == delayedCalls_.end() || it->cancelled) continue;
    auto owner = it->ownerRef.lock();
    if (!owner || it->owner->destroyed_) {
      it->cancelled = true;
      continue;
    }
    // Everything needed is copied and the entry updated before the call, since the iterator may be
    // invalid once the operation has run.
    Component* c = it->owner;
    std::string name = it->name;
    // The next time counts from the due time, not from now, so lateness does not add up: a call
    // due at 2.0 with a repeat of 0.5 that runs at 2.1 is next due at 2.5. An entry runs at most
    // once per frame, so after a long frame it catches up over several.
    if (it->repeat > 0)
      it->due += it->repeat;
    else
      it->cancelled = true;
    c->CallOperation(name);
  }
  delayedCalls_.erase(std::remove_if(delayedCalls_.begin(), delayedCalls_.end(), [](const DelayedCallEntry& e) { return e.cancelled; }),
                 delayedCalls_.end());
}

// ---------------------------------------------------------------- lookups

bool Engine::Findable(const Component* c, bool includeInactive) {
  if (c->destroyed_ || c->owner_->destroyPending_) return false;
  return includeInactive || c->owner_->activeInTree_;
}

SceneObject* Engine::FindByName(std::string_view path, bool includeInactive) const {
  // A leading slash admits only objects without a parent as the first name. "/A/B" takes a root A
  // and looks for B below it, while "A/B" tries each object named A until one has a B that
  // qualifies.
  bool rooted = !path.empty() && path.front() == '/';
  if (rooted) path.remove_prefix(1);
  size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (auto& o : objects_) {
    if (o->destroyPending_ || (!includeInactive && !o->activeInTree_)) continue;
    if (o->name != first) continue;
    if (slash == std::string_view::npos) {
      if (!rooted || !o->transform_.parent_) return o.get();
      continue;
    }
    if (rooted && o->transform_.parent_) continue;
    Transform* t = o->transform_.Find(path.substr(slash + 1));
    if (t && (includeInactive || t->owner_->activeInTree_)) return t->owner_;
  }
  return nullptr;
}

// ---------------------------------------------------------------- scenes

void Engine::RegisterScene(const std::string& name, int buildIndex, SceneBuilder build, SceneLoadSteps steps) {
  for (auto& s : scenes_)
    if (s.name == name || s.buildIndex == buildIndex) {
      s = {name, buildIndex, std::move(build), std::move(steps)};
      return;
    }
  scenes_.push_back({name, buildIndex, std::move(build), std::move(steps)});
}

const Engine::SceneDef* Engine::FindScene(std::string_view name) const {
  for (auto& s : scenes_)
    if (s.name == name) return &s;
  return nullptr;
}

const Engine::SceneDef* Engine::FindScene(int index) const {
  for (auto& s : scenes_)
    if (s.buildIndex == index) return &s;
  return nullptr;
}

bool Engine::HasScene(std::string_view name) const { return FindScene(name) != nullptr; }

int Engine::SceneIndex(std::string_view name) const {
  const SceneDef* d = FindScene(name);
  return d ? d->buildIndex : -1;
}

bool Engine::LoadScene(const std::string& name) {
  const SceneDef* d = FindScene(name);
  if (!d) {
    Log::Error("Scene '" + name + "' couldn't be loaded because it has not been added to the build settings");
    return false;
  }
  // Only recorded; ChangeScene does the work at the end of the frame, so the caller's objects live
  // on until then. A second call in the same frame replaces the first.
  pendingLoad_ = {d, nullptr};
  return true;
}

bool Engine::LoadScene(int index) {
  const SceneDef* d = FindScene(index);
  if (!d) {
    Log::Error("Scene with build index " + std::to_string(index) + " couldn't be loaded");
    return false;
  }
  pendingLoad_ = {d, nullptr};
  return true;
}

std::shared_ptr<BackgroundTask> Engine::LoadSceneInBackground(const std::string& name) {
  const SceneDef* d = FindScene(name);
  if (!d) {
    Log::Error("Scene '" + name + "' couldn't be loaded because it has not been added to the build settings");
    return nullptr;
  }
  auto op = std::make_shared<BackgroundTask>();
  // Entry i of the three lists describes one load, so they must grow and shrink together.
  asyncLoads_.push_back(op);
  asyncDefs_.push_back(d);
  asyncSteps_.push_back({d->steps ? d->steps() : std::vector<LoadStep>{}, 0});
  return op;
}

void Engine::AdvanceAsyncLoads() {
  for (size_t i = 0; i < asyncLoads_.size();) {
    auto& op = asyncLoads_[i];
    AsyncSteps& work = asyncSteps_[i];
    // The loading work is done in steps over several frames; activation then waits for
    // permission, as a streamed load does.
    if (work.done < work.steps.size()) {
      // Copied out: a step may start another load, which grows the lists.
      LoadStep step = work.steps[work.done];
      if (step) step();
      // Fetched again, since the step may have moved the lists and left the references above
      // dangling.
      AsyncSteps& after = asyncSteps_[i];
      ++after.done;
      // Steps fill the progress up to 0.9 only; with four steps the first gives 0.225.
      asyncLoads_[i]->SetProgress(0.9f * float(after.done) / float(after.steps.size()));
      ++i;
      continue;
    }
    // A scene without steps still climbs over several frames: from 0 to 0.3, 0.6 and 0.9.
    if (work.steps.empty() && op->progress() < 0.9f) {
      op->SetProgress(std::min(0.9f, op->progress() + 0.3f));
      ++i;
      continue;
    }
    if (!op->activationAllowed) {
      ++i;
      continue;
    }
    pendingLoad_ = {asyncDefs_[i], op};
    asyncLoads_.erase(asyncLoads_.begin() + static_cast<std::ptrdiff_t>(i));
    asyncDefs_.erase(asyncDefs_.begin() + static_cast<std::ptrdiff_t>(i));
    asyncSteps_.erase(asyncSteps_.begin() + static_cast<std::ptrdiff_t>(i));
    break;  // one activation per frame
  }
}

void Engine::DoSceneLoad(const SceneDef& def) {
  std::vector<SceneObject*> roots;
  for (auto& o : objects_)
    if (!o->transform_.parent_ && !o->keepAlive_) roots.push_back(o.get());
  for (SceneObject* r : roots) Destroy(r);
  // The old scene is fully gone before activeScene_ changes, so its destroy hooks still see the
  // old scene as active.
  FlushDestroyed();
  // Delayed calls and routines of the old scene's objects are gone with them; kept objects keep theirs.
  activeScene_ = {def.name, def.buildIndex};
  sceneBuilding_ = def.buildIndex;
  {
    // The creation hooks wait until the whole scene is built. They run as this scope closes, while
    // sceneBuilding_ is still set, so objects they create get the new index too.
    Batch batch(*this);
    if (def.build) def.build();
  }
  sceneBuilding_ = -1;
  // Copied, so a handler may add or remove handlers, itself included; such changes count from the
  // next load.
  auto handlers = sceneLoadedHandlers_;
  for (auto& [id, h] : handlers) h(activeScene_);
}

int Engine::AddSceneLoadedHandler(SceneLoadedHandler h) {
  int id = nextHandlerId_++;
  sceneLoadedHandlers_.push_back({id, std::move(h)});
  return id;
}

void Engine::RemoveSceneLoadedHandler(int id) {
  sceneLoadedHandlers_.erase(std::remove_if(sceneLoadedHandlers_.begin(), sceneLoadedHandlers_.end(),
                                            [&](auto& p) { return p.first == id; }),
                             sceneLoadedHandlers_.end());
}

// ---------------------------------------------------------------- application

void Engine::BroadcastFocus(bool focused) {
  // Components attached since the start of the frame are not yet in components_ and do not hear
  // this.
  auto snapshot = components_;
  for (Component* c : snapshot)
    if (!c->destroyed_ && c->enabledAndActive()) c->OnFocusChanged(focused);
}

void Engine::BroadcastPause(bool paused) {
  auto snapshot = components_;
  for (Component* c : snapshot)
    if (!c->destroyed_ && c->enabledAndActive()) c->OnPauseChanged(paused);
}

}  // namespace eng
