#pragma once
// A small animation state machine: states that play clips, transitions on parameters (booleans,
// integers, floats, triggers) or at a state's end, and layers blended by weight. Switching the
// component off freezes the pose.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "anim/AnimationClip.h"
#include "core/Component.h"
#include "core/Engine.h"

namespace eng {

struct GraphCondition {
  enum class Op { True, False, Equals, NotEquals, Greater, Less, Trigger };
  std::string parameter;
  Op op = Op::True;
  float value = 0.f;
};

struct GraphTransition {
  std::string from;  // "" = from any state
  std::string to;
  std::vector<GraphCondition> conditions;  // all must hold
  bool hasExitTime = false;  // also wait for the source state to reach its end
};

struct GraphState {
  std::string name;
  ClipPtr clip;
  float speed = 1.f;
};

struct GraphLayer {
  std::string name;
  float weight = 1.f;
  std::string defaultState;
  std::vector<GraphState> states;
  std::vector<GraphTransition> transitions;
};

struct AnimGraphDef {
  std::vector<GraphLayer> layers;
};
using ControllerPtr = std::shared_ptr<const AnimGraphDef>;

class AnimGraph : public Component {
 public:
  ControllerPtr controller;
  float speed = 1.f;

  void SetBool(const std::string& name, bool v);
  bool GetBool(const std::string& name) const;
  void SetInteger(const std::string& name, int v);
  int GetInteger(const std::string& name) const;
  void SetFloat(const std::string& name, float v);
  float GetFloat(const std::string& name) const;
  void RaiseTrigger(const std::string& name);
  void ClearTrigger(const std::string& name);
  void SetLayerBlend(int layer, float w);
  float LayerBlend(int layer) const;
  // Jumps a layer to a state at once.
  void Play(const std::string& state, int layer = 0);
  const std::string& currentState(int layer = 0) const;
  float stateTime(int layer = 0) const;

  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void Advance(float dt);

 private:
  struct LayerRun {
    const GraphState* state = nullptr;
    float time = 0.f;
    float weight = 1.f;
  };
  bool Holds(const GraphCondition& c) const;
  void Enter(size_t layer, const std::string& state);
  std::map<std::string, float> params_;
  std::map<std::string, bool> triggers_;
  std::vector<LayerRun> runs_;
};



}  // namespace eng
