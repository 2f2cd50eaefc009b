#pragma once
// A sound emitter on a scene object: one clip at a time (Play, Pause, Stop, looping, settable
// position) plus any number of fire-and-forget one-shots. Playback runs in the AudioSystem.
//
// A source plays on enable when playWhenCreated is set and it has a clip (set the clip inside an
// Engine::Batch, or before the object is activated, for that to happen). Disabling or destroying
// the source stops everything it plays.
#include <cstdint>
#include <optional>

#include "audio/AudioClip.h"
#include "core/Component.h"

namespace eng {

class AudioSource : public Component {
 public:
  ~AudioSource() override;

  const AudioClipPtr& clip() const { return clip_; }
  // A different clip stops the one playing.
  void SetClip(AudioClipPtr clip);
  float volume() const { return volume_; }
  void SetVolume(float volume);  // clamped to [0, 1]
  float pitch() const { return pitch_; }
  void SetPitch(float pitch);  // playback speed, clamped to [0, 3]
  bool loop() const { return loop_; }
  void SetLoop(bool loop);
  bool mute() const { return mute_; }
  void SetMute(bool mute);
  bool playWhenCreated() const { return playWhenCreated_; }
  void SetPlayWhenCreated(bool play) { playWhenCreated_ = play; }

  // Position of the clip in seconds: where it plays now, or where the next Play starts.
  float time() const;
  void SetTime(float seconds);

  // True while the clip plays or waits out a PlayDelayed delay; false when paused, stopped, or
  // after a non-looping clip's end. One-shots do not count.
  bool isPlaying() const;
  bool isPaused() const;

  // Starts the clip from the position set with SetTime while stopped (or earlier this frame),
  // else from 0; restarts it when playing.
  void Play();
  void PlayDelayed(float delaySeconds);
  // Plays `clip` once alongside anything else, at volume x volumeScale; it follows the source's
  // pitch, mute and pause and ends with Stop.
  void PlayOneShot(const AudioClipPtr& clip, float volumeScale = 1.f);
  void Stop();
  void Pause();
  void UnPause();

  void OnEnabled() override;
  void OnDisabled() override;
  void OnDestroyed() override;

 private:
  friend class AudioSystem;
  bool CanPlay(const char* what) const;
  void Changed();

  AudioClipPtr clip_;
  float volume_ = 1.f;
  float pitch_ = 1.f;
  bool loop_ = false;
  bool mute_ = false;
  bool playWhenCreated_ = true;
  std::optional<double> cue_;  // set by SetTime, taken by the next start
  uint64_t voice_ = 0;         // the clip's voice in the system, 0 when none
};

}  // namespace eng
