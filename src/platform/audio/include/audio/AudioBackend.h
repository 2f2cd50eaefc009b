#pragma once
// Where sound goes. AudioSystem keeps every voice's position and state itself, identically for
// every backend, so the game behaves the same with and without a sound device; a backend only
// renders what the system tells it.
#include <cstdint>

#include "audio/AudioClip.h"

namespace eng {

class AudioBackend {
 public:
  using VoiceId = uint64_t;
  struct VoiceStart {
    VoiceId id = 0;
    AudioClipPtr clip;
    double position = 0;  // seconds into the clip
    float pitch = 1;
    float volume = 1;  // effective: source volume x one-shot scale x listener volume; 0 when muted
    bool loop = false;
  };

  virtual ~AudioBackend() = default;
  virtual const char* name() const = 0;
  virtual void StartVoice(const VoiceStart& v) = 0;
  virtual void Stop(VoiceId id) = 0;
  virtual void SetVolume(VoiceId id, float volume) = 0;
  // Pitch, loop or position changed while playing: go on from v.position with the new values.
  virtual void Restart(const VoiceStart& v) {
    Stop(v.id);
    StartVoice(v);
  }
  virtual void SetPaused(VoiceId id, bool paused) = 0;
  virtual void SetGlobalPause(bool paused) = 0;
  // Once a frame, after the system has advanced its voices.
  virtual void OnFrame() {}
};

// Renders nothing: headless runs and machines without a sound device. What played is recorded by
// AudioSystem (played(), playing()) whichever backend is in use.
class NullAudioBackend final : public AudioBackend {
 public:
  const char* name() const override { return "null"; }
  void StartVoice(const VoiceStart&) override {}
  void Stop(VoiceId) override {}
  void SetVolume(VoiceId, float) override {}
  void Restart(const VoiceStart&) override {}
  void SetPaused(VoiceId, bool) override {}
  void SetGlobalPause(bool) override {}
};

}  // namespace eng
