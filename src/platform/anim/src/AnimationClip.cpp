/*
 * Turns keyframes into poses and play time into events. Players pass their ever-growing time to
 * FireEvents, and the result of WrapTime to Sample, which evaluates each track and writes it to
 * the object found by its path. Clips hold no playback state, so several players can share one.
 */
#include "anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "core/SceneObject.h"

namespace eng {

Vec3 AnimationTrack::Sample(float t) const {
  if (keys.empty()) return Vec3(0.f);
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  // Finds the first key later than t. The two returns above leave t strictly between the outer
  // keys, so both neighbours exist. Halfway cases are eased: a quarter of the way, u goes from
  // 0.25 to 0.15625.
  auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Keyframe& k) { return v < k.time; });
  const Keyframe& b = *it;
  const Keyframe& a = *(it - 1);
  float span = b.time - a.time;
  float u = span > 0 ? (t - a.time) / span : 1.f;
  // Smoothstep between keys gives natural ease at each pose.
  u = u * u * (3.f - 2.f * u);
  return a.value + (b.value - a.value) * u;
}

AnimationClip& AnimationClip::Track(const std::string& path, AnimationTrack::Property p, std::vector<Keyframe> keys) {
  // The track's Sample searches by time and needs sorted keys, so callers may list them in any
  // order.
  std::sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
  tracks.push_back({path, p, std::move(keys)});
  return *this;
}

AnimationClip& AnimationClip::Event(float time, const std::string& operation) {
  events.push_back({time, operation});
  return *this;
}

float AnimationClip::WrapTime(float t) const {
  if (length <= 0) return 0.f;
  if (wrapMode == WrapMode::Loop) {
    // fmod keeps the sign of t: with length 2, -0.5 stays -0.5 and becomes 1.5 below.
    float r = std::fmod(t, length);
    return r < 0 ? r + length : r;
  }
  return std::clamp(t, 0.f, length);
}

void AnimationClip::Sample(SceneObject& root, float t, float weight) const {
  for (const AnimationTrack& tr : tracks) {
    Transform* target = tr.path.empty() ? &root.transform() : root.transform().Find(tr.path);
    if (!target) continue;
    Vec3 v = tr.Sample(t);
    switch (tr.property) {
      case AnimationTrack::Property::LocalPosition:
        target->SetLocalPosition(weight >= 1.f ? v : Lerp(target->localPosition(), v, weight));
        break;
      case AnimationTrack::Property::LocalScale:
        target->SetLocalScale(weight >= 1.f ? v : Lerp(target->localScale(), v, weight));
        break;
      case AnimationTrack::Property::LocalEuler: {
        // Keys are eased as Euler angles; only the result becomes a quaternion for blending.
        Quat q = Euler(v);
        target->SetLocalRotation(weight >= 1.f ? q : Slerp(target->localRotation(), q, weight));
        break;
      }
    }
  }
}

void AnimationClip::FireEvents(SceneObject& root, float from, float to) const {
  if (events.empty() || to <= from || length <= 0) return;
  if (wrapMode == WrapMode::Loop) {
    // Starts at the round that holds from. With length 2, from 1.9 and to 2.1, rounds 0 and 2 are
    // tried, and an event at 0.05 fires at 2.05.
    float base = std::floor(from / length) * length;
    for (float cycle = base; cycle < to; cycle += length)
      for (const ClipEvent& e : events) {
        float at = cycle + e.time;
        if (at > from && at <= to) root.DeliverMessage(e.operation);
      }
    return;
  }
  for (const ClipEvent& e : events)
    if (e.time > from && e.time <= to) root.DeliverMessage(e.operation);
}

}  // namespace eng
