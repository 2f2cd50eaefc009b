#pragma once
// The audio engine service: owns the backend, keeps every playing voice (clip, position, pause)
// and advances them once a frame on the real clock (sound runs on while time scale is 0), and
// records each sound that starts, for tests and the automation driver's `dump` ("audio").
//
// Added among the standard services (runtime/StandardServices.h), on the device with a window.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "audio/AudioBackend.h"
#include "audio/AudioClip.h"
#include "core/Engine.h"

namespace eng {

class AudioSource;

// A sound that started.
struct PlayEvent {
  std::string clip;
  std::string object;  // the source's scene object
  float volume = 0;    // effective at the start: source volume x one-shot scale x listener; 0 muted
  float pitch = 1;
  double from = 0;      // start position in the clip, seconds
  double time = 0;      // scaled game time at the start
  double realTime = 0;  // real time at the start
  long frame = 0;
  bool oneShot = false;
  bool loop = false;
};

// A sound playing now (or paused, or waiting out a PlayDelayed delay).
struct PlayingSound {
  std::string clip;
  std::string object;
  float volume = 0;  // effective now
  float pitch = 1;
  double time = 0;  // position in the clip, seconds
  bool oneShot = false;
  bool loop = false;
  bool paused = false;
  bool delayed = false;
};

class AudioSystem : public EngineService {
 public:
  // A null `backend` means NullAudioBackend.
  explicit AudioSystem(std::unique_ptr<AudioBackend> backend = nullptr);
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // The live audio system, or null.
  static AudioSystem* Get();
  // The SDL2_mixer backend on the default device; when it cannot open, a warning is logged and
  // the null backend is returned, so the game runs on machines without sound.
  static std::unique_ptr<AudioBackend> OpenDevice();

  // A backend opened later (the device is opened off the start's critical path): the sounds
  // playing go on in it from where they are. A null `backend` changes nothing.
  void AdoptBackend(std::unique_ptr<AudioBackend> backend);

  AudioBackend& backend() { return *backend_; }
  const char* backendName() const { return backend_->name(); }

  float listenerVolume() const { return listenerVolume_; }
  void SetListenerVolume(float volume);
  bool paused() const { return paused_; }
  void SetPaused(bool paused);

  // Sounds that started, oldest first (the most recent kMaxRecorded are kept).
  static constexpr size_t kMaxRecorded = 4096;
  const std::deque<PlayEvent>& played() const { return played_; }
  size_t playedTotal() const { return playedTotal_; }
  void ClearPlayed() { played_.clear(); }
  size_t CountPlayed(std::string_view clip) const;
  // The latest start of `clip` (of any clip when empty), or null.
  const PlayEvent* LastPlayed(std::string_view clip = {}) const;

  std::vector<PlayingSound> playing() const;
  std::vector<PlayingSound> playingOn(const AudioSource& source) const;
  nlohmann::json Dump() const;

  void OnFrameBegin() override;

 private:
  friend class AudioSource;
  struct Voice {
    uint64_t id = 0;
    AudioSource* source = nullptr;
    AudioClipPtr clip;
    double position = 0;
    double delay = 0;  // left before it starts
    float scale = 1;   // one-shot volume scale
    bool oneShot = false;
    bool paused = false;
    bool started = false;
    // as last told to the backend
    float sentVolume = -1;
    float sentPitch = 1;
    bool sentLoop = false;
  };

  uint64_t StartMain(AudioSource& s, double from, double delay);
  void StartOneShot(AudioSource& s, AudioClipPtr clip, float scale);
  void StopVoice(uint64_t id);
  void StopSource(AudioSource& s);
  void PauseSource(AudioSource& s, bool paused);
  void Seek(uint64_t id, double position);
  void SourceChanged(AudioSource& s);
  const Voice* FindVoice(uint64_t id) const;

  float EffectiveVolume(const Voice& v) const;
  bool Loops(const Voice& v) const;
  AudioBackend::VoiceStart StartOf(const Voice& v) const;
  void Begin(Voice& v);
  void Sync(Voice& v);
  PlayingSound Describe(const Voice& v) const;

  std::unique_ptr<AudioBackend> backend_;
  std::vector<Voice> voices_;
  std::deque<PlayEvent> played_;
  size_t playedTotal_ = 0;
  uint64_t nextVoice_ = 1;
  float listenerVolume_ = 1;
  bool paused_ = false;
};

}  // namespace eng
