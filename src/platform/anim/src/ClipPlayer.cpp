/*
 * Plays clips by name and keeps time, speed and an enabled flag for each. Play selects one clip,
 * and AnimationSystem then calls Advance every frame while the component is enabled and active.
 * Advance works on each enabled state, so states enabled by hand run side by side, the later one
 * in the list writing its pose last.
 */
#include "anim/ClipPlayer.h"

#include <algorithm>

#include "anim/AnimationSystem.h"
#include "core/SceneObject.h"
#include "core/Log.h"

namespace eng {

void ClipPlayer::AddClip(ClipPtr clip) {
  if (!clip) return;
  for (auto& [n, s] : states_)
    if (n == clip->name) {
      s.clip = clip;
      return;
    }
  ClipState s;
  s.clip = clip;
  states_.push_back({clip->name, s});
}

// Callers may change the state through this pointer, but must not keep it across AddClip, which
// can move the list.
ClipState* ClipPlayer::state(const std::string& name) {
  for (auto& [n, s] : states_)
    if (n == name) return &s;
  return nullptr;
}

bool ClipPlayer::Play(const std::string& name) {
  ClipState* s = state(name);
  if (!s) {
    Log::Warning("The animation state " + name + " could not be played because it couldn't be found on " +
                 sceneObject().name);
    return false;
  }
  for (auto& [n, o] : states_)
    if (&o != s) o.enabled = false;
  s->time = 0.f;
  s->enabled = true;
  s->clip->Sample(sceneObject(), 0.f);
  return true;
}

// Stopping leaves the pose and the time as they are; Play starts again from 0.
void ClipPlayer::Stop() {
  for (auto& [n, s] : states_) s.enabled = false;
}

void ClipPlayer::Stop(const std::string& name) {
  if (ClipState* s = state(name)) s->enabled = false;
}

bool ClipPlayer::isPlaying() const {
  return std::any_of(states_.begin(), states_.end(), [](auto& p) { return p.second.enabled; });
}

bool ClipPlayer::IsPlaying(const std::string& name) const {
  for (auto& [n, s] : states_)
    if (n == name) return s.enabled;
  return false;
}

void ClipPlayer::OnFirstFrame() {
  if (!playAutomatically.empty()) Play(playAutomatically);
}

void ClipPlayer::OnEnabled() {
  if (auto* sys = AnimationSystem::Get()) sys->Add(this);
}

void ClipPlayer::OnDisabled() {
  if (auto* sys = AnimationSystem::Get()) sys->Remove(this);
}

void ClipPlayer::Advance(float dt) {
  for (auto& [n, s] : states_) {
    if (!s.enabled) continue;
    float before = s.time;
    s.time += dt * s.speed;
    const AnimationClip& c = *s.clip;
    // Events go out before the end test, so one placed exactly at the clip's end still fires.
    c.FireEvents(sceneObject(), before, s.time);
    // Loop and ClampForever clips never get in here: they stay enabled until something switches
    // them off.
    if (c.wrapMode == WrapMode::Once && s.time >= c.length) {
      c.Sample(sceneObject(), c.length);
      s.enabled = false;
      s.time = 0.f;
      continue;
    }
    c.Sample(sceneObject(), c.WrapTime(s.time));
  }
}

}  // namespace eng
