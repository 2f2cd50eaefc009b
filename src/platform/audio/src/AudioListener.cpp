#include "audio/AudioListener.h"

#include <algorithm>
#include <cmath>

#include "audio/AudioSystem.h"
#include "core/Engine.h"
#include "core/Log.h"

namespace eng {
namespace {
// Kept by the engine while it has no audio system, so the game's settings still read back.
struct Kept {
  float volume = 1.f;
  bool paused = false;
};
Kept& TheKept() { return Engine::Get().ModuleState<Kept>(); }
}  // namespace

float AudioListener::volume() {
  auto* sys = AudioSystem::Get();
  return sys ? sys->listenerVolume() : TheKept().volume;
}

void AudioListener::SetVolume(float volume) {
  if (std::isnan(volume)) {
    Log::Warning("audio: listener volume NaN refused");
    return;
  }
  if (auto* sys = AudioSystem::Get())
    sys->SetListenerVolume(volume);
  else
    TheKept().volume = std::clamp(volume, 0.f, 1.f);
}

bool AudioListener::pause() {
  auto* sys = AudioSystem::Get();
  return sys ? sys->paused() : TheKept().paused;
}

void AudioListener::SetPause(bool paused) {
  if (auto* sys = AudioSystem::Get())
    sys->SetPaused(paused);
  else
    TheKept().paused = paused;
}

void AudioListener::Reset() {
  TheKept() = Kept{};
  if (auto* sys = AudioSystem::Get()) {
    sys->SetListenerVolume(1.f);
    sys->SetPaused(false);
  }
}

}  // namespace eng
