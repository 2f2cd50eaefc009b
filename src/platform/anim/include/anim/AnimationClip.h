#pragma once
// Keyframed motion of an object tree: tracks that drive the local pose of a child (found by path
// below the animated object) and events that call a named operation at a time. Clips are made in
// code or data (procedural walk cycles, a kick and a reload).
#include <memory>
#include <string>
#include <vector>

#include "core/Math.h"

namespace eng {

class SceneObject;

enum class WrapMode { Once, Loop, ClampForever };

struct Keyframe {
  float time;
  Vec3 value;
};

struct AnimationTrack {
  enum class Property { LocalPosition, LocalEuler, LocalScale };
  std::string path;  // "" = the animated object itself; "a/b" = a descendant
  Property property = Property::LocalEuler;
  std::vector<Keyframe> keys;  // sorted by time
  Vec3 Sample(float t) const;
};

struct ClipEvent {
  float time;
  std::string operation;  // sent as a message to the animated object
};

class AnimationClip {
 public:
  explicit AnimationClip(std::string name, float length = 1.f, WrapMode wrap = WrapMode::Once)
      : name(std::move(name)), length(length), wrapMode(wrap) {}
  std::string name;
  float length;
  WrapMode wrapMode;
  std::vector<AnimationTrack> tracks;
  std::vector<ClipEvent> events;

  AnimationClip& Track(const std::string& path, AnimationTrack::Property p, std::vector<Keyframe> keys);
  AnimationClip& Event(float time, const std::string& operation);

  // Poses `root`'s tree at clip time t (already wrapped), blended with `weight` toward the clip.
  void Sample(SceneObject& root, float t, float weight = 1.f) const;
  // Sends the events whose time lies in (from, to] (to may wrap past the end for looping clips).
  void FireEvents(SceneObject& root, float from, float to) const;
  // Clip-local time for an ever-growing play time.
  float WrapTime(float t) const;
};

using ClipPtr = std::shared_ptr<const AnimationClip>;

}  // namespace eng
