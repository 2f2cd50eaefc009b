#pragma once
// The sound device through SDL2_mixer. Clips are converted once per pitch step (0.01) to the
// device's rate and channels and played from memory on mixer channels; positions, loops and
// ends are decided by AudioSystem, this only renders them.
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "audio/AudioBackend.h"

struct Mix_Chunk;

namespace eng {

class MixerBackend final : public AudioBackend {
 public:
  // Opens the default device (SDL_AUDIODRIVER chooses the driver). Null, with the reason in
  // `why`, when SDL audio or the device cannot be opened, or another MixerBackend is open.
  static std::unique_ptr<MixerBackend> Open(std::string* why = nullptr);
  ~MixerBackend() override;
  MixerBackend(const MixerBackend&) = delete;
  MixerBackend& operator=(const MixerBackend&) = delete;

  const char* name() const override { return "mixer"; }
  void StartVoice(const VoiceStart& v) override;
  void Stop(VoiceId id) override;
  void SetVolume(VoiceId id, float volume) override;
  void SetPaused(VoiceId id, bool paused) override;
  void SetGlobalPause(bool paused) override;
  void OnFrame() override;

  int deviceFrequency() const { return frequency_; }
  int deviceChannels() const { return channels_; }
  static constexpr int kMixChannels = 32;
  // `clip` at `pitch` as interleaved frames at `frequency` with `channels` (linear interpolation;
  // mono is copied to every channel, several channels are averaged into mono).
  static std::vector<int16_t> Resample(const AudioClip& clip, float pitch, int frequency, int channels);
  // Mixer channels sounding now (paused ones included).
  int busyChannels() const;
  // Converted clip buffers held (one per clip and pitch step).
  size_t convertedBuffers() const { return cache_.size(); }

 private:
  MixerBackend(int frequency, int channels);
  struct Pcm {
    AudioClipPtr clip;  // keeps the clip, and so the cache key, alive
    std::vector<int16_t> data;
    size_t frames = 0;
  };
  struct Voice {
    int channel = -1;
    Mix_Chunk* chunk = nullptr;
    const Pcm* pcm = nullptr;
    bool loop = false;
    bool loopPending = false;  // started mid-clip: the whole clip loops once this part ends
    bool paused = false;
    float volume = 1;
  };
  const Pcm& Converted(const AudioClipPtr& clip, float pitch);
  bool PlayOn(VoiceId id, Voice& v, size_t fromFrame, int loops);
  void Release(Voice& v);
  bool Owns(VoiceId id, const Voice& v) const;

  int frequency_;
  int channels_;
  bool globalPaused_ = false;
  bool warnedNoChannel_ = false;
  std::map<std::pair<const AudioClip*, int>, std::unique_ptr<Pcm>> cache_;
  std::unordered_map<VoiceId, Voice> voices_;
  std::vector<VoiceId> owner_;  // per mixer channel: the voice last started on it
};

}  // namespace eng
