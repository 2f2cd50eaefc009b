/*
 * Runs each layer of the controller as its own state machine, over parameters and triggers that
 * all layers share. OnCreated builds runs_; after that AnimationSystem calls Advance once a frame
 * while the component is enabled and active. Advance picks a transition, moves the state's time
 * on, fires clip events and poses the object. Layers are sampled in order, so a later one blends
 * over the pose left by those before it.
 */
#include "anim/AnimGraph.h"

#include "anim/AnimationSystem.h"

#include <algorithm>

#include "core/SceneObject.h"
#include "core/Log.h"

namespace eng {

namespace {
const std::string kNone;
}

void AnimGraph::SetBool(const std::string& n, bool v) { params_[n] = v ? 1.f : 0.f; }
bool AnimGraph::GetBool(const std::string& n) const {
  auto it = params_.find(n);
  return it != params_.end() && it->second != 0.f;
}
// Booleans, integers and floats share params_, so one name set as two kinds is one value. Integers
// above 16777216 may be rounded by the float.
void AnimGraph::SetInteger(const std::string& n, int v) { params_[n] = static_cast<float>(v); }
int AnimGraph::GetInteger(const std::string& n) const {
  auto it = params_.find(n);
  return it == params_.end() ? 0 : static_cast<int>(it->second);
}
void AnimGraph::SetFloat(const std::string& n, float v) { params_[n] = v; }
float AnimGraph::GetFloat(const std::string& n) const {
  auto it = params_.find(n);
  return it == params_.end() ? 0.f : it->second;
}
void AnimGraph::RaiseTrigger(const std::string& n) { triggers_[n] = true; }
void AnimGraph::ClearTrigger(const std::string& n) { triggers_.erase(n); }

void AnimGraph::SetLayerBlend(int layer, float w) {
  if (layer >= 0 && static_cast<size_t>(layer) < runs_.size()) runs_[static_cast<size_t>(layer)].weight = Clamp01(w);
}
float AnimGraph::LayerBlend(int layer) const {
  return layer >= 0 && static_cast<size_t>(layer) < runs_.size() ? runs_[static_cast<size_t>(layer)].weight : 0.f;
}

// The controller has to be set by now: without one runs_ stays empty and calls that take a layer
// are ignored. runs_[i] stands for controller->layers[i], and Advance relies on that match.
void AnimGraph::OnCreated() {
  runs_.clear();
  if (!controller) return;
  for (size_t i = 0; i < controller->layers.size(); ++i) {
    runs_.push_back({nullptr, 0.f, controller->layers[i].weight});
    Enter(i, controller->layers[i].defaultState);
  }
}

void AnimGraph::OnEnabled() {
  if (auto* sys = AnimationSystem::Get()) sys->Add(this);
}
void AnimGraph::OnDisabled() {
  if (auto* sys = AnimationSystem::Get()) sys->Remove(this);
}

void AnimGraph::Enter(size_t layer, const std::string& name) {
  const GraphLayer& L = controller->layers[layer];
  for (const GraphState& s : L.states)
    if (s.name == name) {
      // Points into the controller's own state list, so it is valid only while that definition
      // lives.
      runs_[layer].state = &s;
      runs_[layer].time = 0.f;
      return;
    }
  if (!name.empty()) Log::Warning("AnimGraph on " + sceneObject().name + " has no state " + name);
}

void AnimGraph::Play(const std::string& state, int layer) {
  if (!controller || layer < 0 || static_cast<size_t>(layer) >= runs_.size()) return;
  Enter(static_cast<size_t>(layer), state);
}

const std::string& AnimGraph::currentState(int layer) const {
  if (layer < 0 || static_cast<size_t>(layer) >= runs_.size() || !runs_[static_cast<size_t>(layer)].state) return kNone;
  return runs_[static_cast<size_t>(layer)].state->name;
}

float AnimGraph::stateTime(int layer) const {
  return layer >= 0 && static_cast<size_t>(layer) < runs_.size() ? runs_[static_cast<size_t>(layer)].time : 0.f;
}

// An unset parameter reads as 0, so False and Equals 0 hold for it.
bool AnimGraph::Holds(const GraphCondition& c) const {
  float v = GetFloat(c.parameter);
  switch (c.op) {
    case GraphCondition::Op::True: return v != 0.f;
    case GraphCondition::Op::False: return v == 0.f;
    case GraphCondition::Op::Equals: return v == c.value;
    case GraphCondition::Op::NotEquals: return v != c.value;
    case GraphCondition::Op::Greater: return v > c.value;
    case GraphCondition::Op::Less: return v < c.value;
    case GraphCondition::Op::Trigger: {
      auto it = triggers_.find(c.parameter);
      return it != triggers_.end() && it->second;
    }
  }
  return false;
}

void AnimGraph::Advance(float dt) {
  if (!controller) return;
  for (size_t li = 0; li < runs_.size(); ++li) {
    LayerRun& run = runs_[li];
    const GraphLayer& L = controller->layers[li];
    // Take at most one transition a frame; triggers are used up by the transition that reads them.
    for (const GraphTransition& t : L.transitions) {
      if (!t.from.empty() && (!run.state || run.state->name != t.from)) continue;
      // Without this, an any-state transition whose conditions stay true would restart its target
      // every frame.
      if (t.from.empty() && run.state && run.state->name == t.to) continue;
      // run.time is not wrapped, so a looping clip keeps passing this test once its first round is
      // over. A state without a clip does not wait.
      if (t.hasExitTime && run.state && run.state->clip && run.time < run.state->clip->length) continue;
      bool ok = std::all_of(t.conditions.begin(), t.conditions.end(), [&](auto& c) { return Holds(c); });
      if (!ok) continue;
      // Layers share the triggers, so a layer further down no longer sees this one in the same
      // frame.
      for (auto& c : t.conditions)
        if (c.op == GraphCondition::Op::Trigger) triggers_.erase(c.parameter);
      Enter(li, t.to);
      break;
    }
    if (!run.state || !run.state->clip) continue;
    float before = run.time;
    run.time += dt * speed * run.state->speed;
    const AnimationClip& c = *run.state->clip;
    c.FireEvents(sceneObject(), before, run.time);
    // A layer at weight 0 still keeps time and fires events; it only leaves the pose alone.
    if (run.weight > 0.f) c.Sample(sceneObject(), c.WrapTime(run.time), run.weight);
  }
}

}  // namespace eng
