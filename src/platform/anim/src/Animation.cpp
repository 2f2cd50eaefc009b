/*
 * Plays named clips on one object; Play rewinds its clip and switches the others off, so one runs
 * at a time. OnEnabled and OnDisabled join and leave AnimationSystem's list. Advance moves each
 * enabled state's time on, fires the events it passed and then poses the object.
 */
#include "anim/Animation.h"

#include <algorithm>

#include "anim/AnimationSystem.h"
#include "core/SceneObject.h"
#include "core/Log.h"

namespace eng {

void Animation::AddClip(ClipPtr clip) {
  if (!clip) return;
  for (auto& [n, s] : states_)
    if (n == clip->name) {
      // Only the clip is swapped: the state's time, speed and enabled flag carry on.
      s.clip = clip;
      return;
    }
  AnimationState s;
  s.clip = clip;
  states_.push_back({clip->name, s});
}

// The pointer reaches into states_, so adding a clip under a new name may invalidate it.
AnimationState* Animation::state(const std::string& name) {
  for (auto& [n, s] : states_)
    if (n == name) return &s;
  return nullptr;
}

bool Animation::Play(const std::string& name) {
  AnimationState* s = state(name);
  if (!s) {
    Log::Warning("The animation state " + name + " could not be played because it couldn't be found on " +
                 sceneObject().name);
    return false;
  }
  for (auto& [n, o] : states_)
    if (&o != s) o.enabled = false;
  s->time = 0.f;
  s->enabled = true;
  // Sets the start pose at once instead of leaving the old pose until the next Advance.
  s->clip->Sample(sceneObject(), 0.f);
  return true;
}

void Animation::Stop() {
  for (auto& [n, s] : states_) s.enabled = false;
}

void Animation::Stop(const std::string& name) {
  if (AnimationState* s = state(name)) s->enabled = false;
}

bool Animation::isPlaying() const {
  return std::any_of(states_.begin(), states_.end(), [](auto& p) { return p.second.enabled; });
}

bool Animation::IsPlaying(const std::string& name) const {
  for (auto& [n, s] : states_)
    if (n == name) return s.enabled;
  return false;
}

void Animation::OnFirstFrame() {
  if (!playAutomatically.empty()) Play(playAutomatically);
}

void Animation::OnEnabled() {
  if (auto* sys = AnimationSystem::Get()) sys->Add(this);
}

void Animation::OnDisabled() {
  if (auto* sys = AnimationSystem::Get()) sys->Remove(this);
}

void Animation::Advance(float dt) {
  for (auto& [n, s] : states_) {
    if (!s.enabled) continue;
    float before = s.time;
    s.time += dt * s.speed;
    const AnimationClip& c = *s.clip;
    c.FireEvents(sceneObject(), before, s.time);
    if (c.wrapMode == WrapMode::Once && s.time >= c.length) {
      // The step may overshoot, so the end is posed explicitly: with length 1, a time of 0.98 plus
      // 0.05 is shown as 1.
      c.Sample(sceneObject(), c.length);
      s.enabled = false;
      s.time = 0.f;
      continue;
    }
    c.Sample(sceneObject(), c.WrapTime(s.time));
  }
}

}  // namespace eng
