/*
 * Routes the game-wide volume and pause to the current AudioSystem, or to two file-level values
 * while there is none; the system is looked up afresh on each call.
 */
#include "audio/AudioListener.h"

#include <algorithm>
#include <cmath>

#include "audio/AudioSystem.h"
#include "core/Log.h"

namespace eng {
namespace {
// Kept while no audio system exists, so the game's settings still read back.
float g_volume = 1.f;
bool g_paused = false;
}  // namespace

float AudioListener::volume() {
  auto* sys = AudioSystem::Get();
  return sys ? sys->listenerVolume() : g_volume;
}

void AudioListener::SetVolume(float volume) {
  // std::clamp would let NaN through, as comparisons with it are false, so it is stopped ahead of
  // both paths.
  if (std::isnan(volume)) {
    Log::Warning("audio: listener volume NaN refused");
    return;
  }
  if (auto* sys = AudioSystem::Get())
    sys->SetListenerVolume(volume);
  else
    g_volume = std::clamp(volume, 0.f, 1.f);
}

bool AudioListener::pause() {
  auto* sys = AudioSystem::Get();
  return sys ? sys->paused() : g_paused;
}

void AudioListener::SetPause(bool paused) {
  if (auto* sys = AudioSystem::Get())
    sys->SetPaused(paused);
  else
    g_paused = paused;
}

// Resets the fallbacks as well as the live system, so neither brings back an old setting later.
void AudioListener::Reset() {
  g_volume = 1.f;
  g_paused = false;
  if (auto* sys = AudioSystem::Get()) {
    sys->SetListenerVolume(1.f);
    sys->SetPaused(false);
  }
}

}  // namespace eng
