#pragma once
// A clip player by name, for one-off motions started from code. Sampled by AnimationSystem
// after the frame's updates.
#include <string>
#include <vector>

#include "anim/AnimationClip.h"
#include "core/Component.h"

namespace eng {

struct ClipState {
  ClipPtr clip;
  float time = 0.f;
  float speed = 1.f;
  bool enabled = false;
  float length() const { return clip ? clip->length : 0.f; }
  float normalizedTime() const { return clip && clip->length > 0 ? time / clip->length : 0.f; }
  void SetNormalizedTime(float n) { time = n * length(); }
};

class ClipPlayer : public Component {
 public:
  void AddClip(ClipPtr clip);
  ClipState* operator[](const std::string& name) { return state(name); }
  ClipState* state(const std::string& name);
  // Plays from the start (rewinds a playing clip). False, with a warning, for an unknown name.
  bool Play(const std::string& name);
  void Stop();
  void Stop(const std::string& name);
  bool isPlaying() const;
  bool IsPlaying(const std::string& name) const;
  std::string playAutomatically;

  void OnFirstFrame() override;
  void OnEnabled() override;
  void OnDisabled() override;
  // Advances by dt and poses the object; called by AnimationSystem.
  void Advance(float dt);

 private:
  std::vector<std::pair<std::string, ClipState>> states_;
};

}  // namespace eng
