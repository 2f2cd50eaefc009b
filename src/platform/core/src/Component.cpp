/*
 * Gives a component its front to the engine: routines, delayed calls and enable changes are passed
 * on with the component itself as the key, while the table of named operations is kept here.
 * Delayed calls travel by name: the engine stores the string and comes back through CallOperation
 * when the call is due. Whatever goes through Engine::Get aborts when no engine runs, whereas the
 * methods that test Engine::Current do nothing then.
 */
#include "core/Component.h"

#include "core/Engine.h"
#include "core/SceneObject.h"
#include "core/Log.h"

namespace eng {

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }
const std::string& Component::name() const { return owner_->name; }

// The flag changes before the engine is told, so the hooks it runs already see the new value.
// Setting the same value again runs no hook.
void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (owner_ && !isDestroyed())
    if (Engine* e = Engine::Current()) e->ComponentEnabledChanged(this, enabled);
}

bool Component::enabledAndActive() const {
  return enabled_ && owner_ && owner_->activeInTree() && !isDestroyed();
}

Component::RoutineId Component::StartRoutine(Routine routine) {
  return Engine::Get().StartRoutine(this, std::move(routine));
}
void Component::StopRoutine(RoutineId id) { Engine::Get().StopRoutine(this, id); }
void Component::StopAllRoutines() {
  if (Engine* e = Engine::Current()) e->StopRoutines(this);
}
size_t Component::runningRoutines() const { return Engine::Get().RoutineCount(this); }

void Component::DefineOperation(const std::string& name, std::function<void()> op) {
  // Wrapped into the form with an argument, so the table holds one type; the argument is dropped.
  operations_[name] = [op = std::move(op)](const std::string&) { op(); };
}
void Component::DefineOperation(const std::string& name, Operation op) { operations_[name] = std::move(op); }

bool Component::HasOperation(std::string_view name) const { return operations_.find(name) != operations_.end(); }

bool Component::CallOperation(std::string_view name, const std::string& arg) {
  auto it = operations_.find(name);
  if (it == operations_.end()) {
    Log::Warning("no operation " + std::string(name) + " on " + owner_->name);
    return false;
  }
  // Copy: the operation may redefine itself while running.
  Operation op = it->second;
  op(arg);
  return true;
}

void Component::CallLater(const std::string& name, float seconds, Clock clock) {
  if (!HasOperation(name)) {
    Log::Warning("CallLater: no operation " + name + " on " + owner_->name);
    return;
  }
  // Only the name is stored, so redefining the operation before the call is due changes what will
  // run.
  Engine::Get().AddDelayedCall(this, name, seconds, 0.0, clock);
}

void Component::CallRepeating(const std::string& name, float seconds, float repeatRate, Clock clock) {
  if (!HasOperation(name)) {
    Log::Warning("CallRepeating: no operation " + name + " on " + owner_->name);
    return;
  }
  // A zero rate would repeat forever within one frame.
  Engine::Get().AddDelayedCall(this, name, seconds, repeatRate > 0 ? repeatRate : 1e-3, clock);
}

void Component::CancelCall(const std::string& name) { Engine::Get().CancelDelayedCalls(this, name, false); }
void Component::CancelCall() {
  if (Engine* e = Engine::Current()) e->CancelDelayedCalls(this, {}, true);
}
bool Component::HasPendingCall(const std::string& name) const { return Engine::Get().HasDelayedCall(this, name, false); }
bool Component::HasPendingCall() const { return Engine::Get().HasDelayedCall(this, {}, true); }

}  // namespace eng
