/*
 * Plays voices through SDL_mixer. Each clip is converted once per pitch step to the device's rate
 * and channel count, and mixer channels read straight from that cached buffer. StartVoice prepares
 * a voice and PlayOn puts it on a free channel. owner_ records which voice last took a channel,
 * and later calls for a voice ask Owns first, since a finished sound's channel may have gone to
 * another. OnFrame has to keep running, as it completes loops that began in mid-clip.
 */
#include "audio/MixerBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "core/Log.h"

namespace eng {
namespace {
bool g_open = false;  // SDL_mixer has one device per process

int MixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.f, 1.f) * MIX_MAX_VOLUME)); }
// Hundredths of pitch: 1.004 and 1 both give 100 and share one converted buffer, while 1.25 gives
// 125.
int PitchStep(float pitch) { return static_cast<int>(std::lround(pitch * 100.f)); }
}  // namespace

std::unique_ptr<MixerBackend> MixerBackend::Open(std::string* why) {
  auto fail = [&](std::string reason) -> std::unique_ptr<MixerBackend> {
    if (why) *why = std::move(reason);
    return nullptr;
  };
  if (g_open) return fail("the mixer device is already open");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) return fail(std::string("SDL audio: ") + SDL_GetError());
  if (Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 2, 1024, nullptr,
                          SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE) < 0) {
    // Copied before the cleanup below, which could replace SDL's error text.
    std::string err = std::string("opening the device: ") + Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return fail(err);
  }
  int freq = 0, channels = 0;
  Uint16 format = 0;
  // The flags let the device change the rate and channel count, but Resample writes 16-bit
  // samples, so the format must match.
  if (!Mix_QuerySpec(&freq, &format, &channels) || format != AUDIO_S16SYS || channels < 1 || freq < 1000) {
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return fail("the device has an unusable format");
  }
  Mix_AllocateChannels(kMixChannels);
  g_open = true;
  Log::Info("audio: device open (" + std::string(SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?") +
            ", " + std::to_string(freq) + " Hz, " + std::to_string(channels) + " channels)");
  return std::unique_ptr<MixerBackend>(new MixerBackend(freq, channels));
}

MixerBackend::MixerBackend(int frequency, int channels)
    : frequency_(frequency), channels_(channels), owner_(kMixChannels, 0) {}

MixerBackend::~MixerBackend() {
  // Channels are halted before their chunks are freed, and the chunks are freed before the device
  // closes.
  Mix_HaltChannel(-1);
  for (auto& [id, v] : voices_) Release(v);
  voices_.clear();
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  g_open = false;
}

std::vector<int16_t> MixerBackend::Resample(const AudioClip& clip, float pitch, int frequency, int channels) {
  std::vector<int16_t> out;
  const int srcCh = clip.channels();
  const size_t srcFrames = static_cast<size_t>(clip.samples());
  const auto& src = clip.data();
  // Source frames per output frame.
  const double rate = static_cast<double>(clip.frequency()) * pitch / frequency;
  if (srcFrames == 0 || rate <= 0 || channels < 1) return out;
  // Counts the steps up to the last source frame: 100 frames at 22050 Hz and pitch 1 on a 44100 Hz
  // device give rate 0.5 and 99 / 0.5 + 1 = 199 frames.
  const auto outFrames = static_cast<size_t>(std::floor((srcFrames - 1) / rate)) + 1;
  out.resize(outFrames * channels);
  auto sample = [&](size_t frame, int ch) -> double {
    // Interpolation asks for i0 + 1, which lies one past the end at the last frame.
    frame = std::min(frame, srcFrames - 1);
    const int16_t* f = &src[frame * srcCh];
    if (channels == 1 && srcCh > 1) {
      double sum = 0;
      for (int c = 0; c < srcCh; ++c) sum += f[c];
      return sum / srcCh;
    }
    return f[ch % srcCh];
  };
  for (size_t i = 0; i < outFrames; ++i) {
    const double pos = static_cast<double>(i) * rate;
    const auto i0 = static_cast<size_t>(pos);
    const double frac = pos - static_cast<double>(i0);
    for (int c = 0; c < channels; ++c) {
      const double a = sample(i0, c), b = sample(i0 + 1, c);
      out[i * channels + c] = static_cast<int16_t>(std::lround(std::clamp(a + (b - a) * frac, -32768.0, 32767.0)));
    }
  }
  return out;
}

const MixerBackend::Pcm& MixerBackend::Converted(const AudioClipPtr& clip, float pitch) {
  const int step = PitchStep(pitch);
  auto key = std::make_pair(clip.get(), step);
  if (auto it = cache_.find(key); it != cache_.end()) return *it->second;
  auto pcm = std::make_unique<Pcm>();
  // The key is a bare address; holding the clip here keeps that address from passing to another
  // clip.
  pcm->clip = clip;
  pcm->data = Resample(*clip, step / 100.f, frequency_, channels_);
  pcm->frames = pcm->data.size() / static_cast<size_t>(channels_);
  // Voices keep a pointer to this Pcm, and behind its unique_ptr it stays put while the cache
  // grows.
  const Pcm& ref = *pcm;
  cache_.emplace(key, std::move(pcm));
  return ref;
}

bool MixerBackend::Owns(VoiceId id, const Voice& v) const {
  return v.channel >= 0 && v.channel < kMixChannels && owner_[v.channel] == id;
}

void MixerBackend::Release(Voice& v) {
  if (v.chunk) Mix_FreeChunk(v.chunk);  // a chunk over our buffer frees only itself
  v.chunk = nullptr;
  v.channel = -1;
}

// The chunk points into the cached samples without a copy, so v.pcm must outlive it. Returns
// false, leaving the voice without a channel, when the start is past the end, no channel is free
// or the mixer refuses.
bool MixerBackend::PlayOn(VoiceId id, Voice& v, size_t fromFrame, int loops) {
  const Pcm& pcm = *v.pcm;
  if (fromFrame >= pcm.frames) return false;
  const size_t frameBytes = static_cast<size_t>(channels_) * sizeof(int16_t);
  auto* mem = reinterpret_cast<Uint8*>(const_cast<int16_t*>(pcm.data.data())) + fromFrame * frameBytes;
  const auto len = static_cast<Uint32>((pcm.frames - fromFrame) * frameBytes);
  const int channel = Mix_GroupAvailable(-1);
  if (channel < 0) {
    if (!warnedNoChannel_) Log::Warning("audio: all " + std::to_string(kMixChannels) + " mixer channels busy; a sound is not heard");
    warnedNoChannel_ = true;
    return false;
  }
  Mix_Chunk* chunk = Mix_QuickLoad_RAW(mem, len);
  if (!chunk) {
    Log::Warning(std::string("audio: mixer refused a sound: ") + Mix_GetError());
    return false;
  }
  Mix_Volume(channel, MixVolume(v.volume));
  if (Mix_PlayChannel(channel, chunk, loops) < 0) {
    Log::Warning(std::string("audio: mixer could not play a sound: ") + Mix_GetError());
    Mix_FreeChunk(chunk);
    return false;
  }
  // The channel is already running by now, so either kind of pause has to be applied after the
  // start.
  if (globalPaused_ || v.paused) Mix_Pause(channel);
  v.chunk = chunk;
  v.channel = channel;
  owner_[channel] = id;
  return true;
}

void MixerBackend::StartVoice(const VoiceStart& s) {
  Stop(s.id);
  if (!s.clip || s.pitch <= 0.f || PitchStep(s.pitch) == 0) {
    voices_[s.id] = Voice{};  // pitch 0 holds still: nothing to hear
    return;
  }
  Voice v;
  v.pcm = &Converted(s.clip, s.pitch);
  v.loop = s.loop;
  v.volume = s.volume;
  // Clip seconds become converted frames: 2 s at pitch 2 and 44100 Hz is frame 44100, as the
  // buffer is already shortened by the pitch. The rounded step is used because Converted used it
  // too.
  const auto from = static_cast<size_t>(std::max(0.0, s.position) * frequency_ / (PitchStep(s.pitch) / 100.0));
  if (s.loop && (from == 0 || from >= v.pcm->frames)) {
    PlayOn(s.id, v, 0, -1);
  } else if (s.loop) {
    // SDL_mixer repeats a whole chunk, so looping here would repeat just the tail. It plays once,
    // and OnFrame follows with the full clip on endless repeat.
    v.loopPending = PlayOn(s.id, v, from, 0);
  } else {
    PlayOn(s.id, v, from, 0);
  }
  voices_[s.id] = v;
}

void MixerBackend::Stop(VoiceId id) {
  auto it = voices_.find(id);
  if (it == voices_.end()) return;
  // Without this test, stopping a sound that had already finished could cut off the voice now
  // using its channel.
  if (Owns(id, it->second)) {
    Mix_HaltChannel(it->second.channel);
    owner_[it->second.channel] = 0;
  }
  Release(it->second);
  voices_.erase(it);
}

void MixerBackend::SetVolume(VoiceId id, float volume) {
  auto it = voices_.find(id);
  if (it == voices_.end()) return;
  it->second.volume = volume;
  if (Owns(id, it->second)) Mix_Volume(it->second.channel, MixVolume(volume));
}

void MixerBackend::SetPaused(VoiceId id, bool paused) {
  auto it = voices_.find(id);
  if (it == voices_.end()) return;
  it->second.paused = paused;
  if (!Owns(id, it->second)) return;
  if (paused)
    Mix_Pause(it->second.channel);
  else if (!globalPaused_)
    Mix_Resume(it->second.channel);
}

// A channel resumes only when neither the global pause nor the voice's own holds it; SetPaused
// keeps the same rule.
void MixerBackend::SetGlobalPause(bool paused) {
  globalPaused_ = paused;
  for (auto& [id, v] : voices_) {
    if (!Owns(id, v)) continue;
    if (paused)
      Mix_Pause(v.channel);
    else if (!v.paused)
      Mix_Resume(v.channel);
  }
}

void MixerBackend::OnFrame() {
  for (auto& [id, v] : voices_) {
    if (!v.loopPending) continue;
    // Mix_Playing counts a paused channel as playing, so a paused tail is not taken for finished.
    if (Owns(id, v) && Mix_Playing(v.channel)) continue;
    if (Owns(id, v)) owner_[v.channel] = 0;
    Release(v);
    v.loopPending = false;
    PlayOn(id, v, 0, -1);
  }
}

int MixerBackend::busyChannels() const { return Mix_Playing(-1); }

}  // namespace eng
