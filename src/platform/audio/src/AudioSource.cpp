/*
 * Holds a source's settings and turns play, stop and seek calls into voices of the AudioSystem,
 * which keeps their timing and drives the backend. Only the main voice is remembered, by its id in
 * voice_, with 0 for none; one-shots are known to the system alone. The setters store a value,
 * then call Changed() so that running voices follow. A start position given to SetTime waits in
 * cue_ until a Play takes it or something clears it.
 */
#include "audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "audio/AudioSystem.h"
#include "core/SceneObject.h"
#include "core/Log.h"

namespace eng {

// Voices point back at their source with a raw pointer, so they must be gone before it is.
AudioSource::~AudioSource() {
  if (auto* sys = AudioSystem::Get()) sys->StopSource(*this);
}

bool AudioSource::CanPlay(const char* what) const {
  const std::string where = "audio source on '" + name() + "'";
  if (!enabledAndActive()) {
    Log::Warning(where + ": " + what + " refused: the source is disabled or its object inactive");
    return false;
  }
  if (!AudioSystem::Get()) {
    // One flag for all sources, so a game without audio logs this once and not per sound.
    static bool warned = false;
    if (!warned) Log::Warning(where + ": " + what + " ignored: there is no audio system");
    warned = true;
    return false;
  }
  return true;
}

void AudioSource::Changed() {
  if (auto* sys = AudioSystem::Get()) sys->SourceChanged(*this);
}

void AudioSource::SetClip(AudioClipPtr clip) {
  if (clip == clip_) return;
  if (voice_)
    if (auto* sys = AudioSystem::Get()) sys->StopVoice(voice_);
  voice_ = 0;
  // The offset belonged to the old clip. One-shots play on, as only the main voice was stopped.
  cue_.reset();
  clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
  if (std::isnan(volume)) {
    Log::Warning("audio source on '" + name() + "': volume NaN refused");
    return;
  }
  volume_ = std::clamp(volume, 0.f, 1.f);
  Changed();
}

void AudioSource::SetPitch(float pitch) {
  if (std::isnan(pitch)) {
    Log::Warning("audio source on '" + name() + "': pitch NaN refused");
    return;
  }
  if (pitch < 0.f || pitch > 3.f)
    Log::Warning("audio source on '" + name() + "': pitch " + std::to_string(pitch) + " clamped to [0, 3]");
  pitch_ = std::clamp(pitch, 0.f, 3.f);
  Changed();
}

void AudioSource::SetLoop(bool loop) {
  loop_ = loop;
  Changed();
}

void AudioSource::SetMute(bool mute) {
  mute_ = mute;
  Changed();
}

float AudioSource::time() const {
  if (voice_)
    if (auto* sys = AudioSystem::Get())
      if (const auto* v = sys->FindVoice(voice_)) return static_cast<float>(v->position);
  return static_cast<float>(cue_.value_or(0.0));
}

void AudioSource::SetTime(float seconds) {
  const std::string where = "audio source on '" + name() + "'";
  if (!clip_) {
    Log::Warning(where + ": time set with no clip");
    return;
  }
  if (std::isnan(seconds)) {
    Log::Warning(where + ": time NaN refused");
    return;
  }
  const double len = clip_->lengthSeconds();
  double t = seconds;
  if (t < 0 || t > len) {
    Log::Warning(where + ": time " + std::to_string(seconds) + " is outside clip '" + clip_->name() + "' (0 to " +
                 std::to_string(len) + " s); clamped");
    t = std::clamp(t, 0.0, len);
  }
  // Kept even while a voice runs: the seek below moves that voice, and a Play in the same frame
  // still starts at t. AudioSystem::OnFrameBegin clears it once the voice advances.
  cue_ = t;
  if (voice_)
    if (auto* sys = AudioSystem::Get()) sys->Seek(voice_, t);
}

// A voice still waiting out its delay counts as playing. The listener's pause is not considered,
// only the voice's own flag.
bool AudioSource::isPlaying() const {
  if (!voice_) return false;
  auto* sys = AudioSystem::Get();
  const auto* v = sys ? sys->FindVoice(voice_) : nullptr;
  return v && !v->paused;
}

bool AudioSource::isPaused() const {
  if (!voice_) return false;
  auto* sys = AudioSystem::Get();
  const auto* v = sys ? sys->FindVoice(voice_) : nullptr;
  return v && v->paused;
}

void AudioSource::Play() { PlayDelayed(0.f); }

void AudioSource::PlayDelayed(float delaySeconds) {
  if (!clip_) {
    Log::Warning("audio source on '" + name() + "': Play with no clip");
    return;
  }
  if (!CanPlay("Play")) return;
  if (std::isnan(delaySeconds) || delaySeconds < 0) {
    Log::Warning("audio source on '" + name() + "': delay " + std::to_string(delaySeconds) + " played at once");
    delaySeconds = 0;
  }
  // The cue is used once: after SetTime(3) the first Play starts at 3 s and the next at 0.
  const double from = cue_.value_or(0.0);
  cue_.reset();
  voice_ = AudioSystem::Get()->StartMain(*this, from, delaySeconds);
}

// voice_ is left alone, so one-shots can overlap each other and the main sound, yet Stop and Pause
// still reach them through the source.
void AudioSource::PlayOneShot(const AudioClipPtr& clip, float volumeScale) {
  if (!clip) {
    Log::Warning("audio source on '" + name() + "': PlayOneShot with no clip");
    return;
  }
  if (!CanPlay("PlayOneShot")) return;
  if (std::isnan(volumeScale) || volumeScale < 0) {
    Log::Warning("audio source on '" + name() + "': one-shot volume scale " + std::to_string(volumeScale) +
                 " treated as 0");
    volumeScale = 0;
  }
  AudioSystem::Get()->StartOneShot(*this, clip, volumeScale);
}

void AudioSource::Stop() {
  cue_.reset();
  if (auto* sys = AudioSystem::Get()) sys->StopSource(*this);
  voice_ = 0;
}

void AudioSource::Pause() {
  if (auto* sys = AudioSystem::Get()) sys->PauseSource(*this, true);
}

void AudioSource::UnPause() {
  if (auto* sys = AudioSystem::Get()) sys->PauseSource(*this, false);
}

// Nothing records an earlier run, so each call starts the clip again; the clip test avoids Play's
// warning on an empty source.
void AudioSource::OnEnabled() {
  if (playWhenCreated_ && clip_) Play();
}

void AudioSource::OnDisabled() { Stop(); }

void AudioSource::OnDestroyed() { Stop(); }

}  // namespace eng
