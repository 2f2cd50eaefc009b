/*
 * Keeps the list of sounding and waiting voices and passes their starts, stops and changes to a
 * replaceable backend. Positions are counted here from the engine's real frame time, not read back
 * from the device, so clips also end and loop on the silent backend. A voice enters through
 * StartMain or StartOneShot, reaches the backend in Begin, is kept in step by Sync, and leaves
 * through StopVoice or StopSource. Each voice holds a raw pointer to its source, which must remove
 * its voices before it dies.
 */
#include "audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "audio/AudioListener.h"
#include "audio/AudioSource.h"
#include "audio/MixerBackend.h"
#include "core/SceneObject.h"
#include "core/Log.h"
#include "core/ScriptCommands.h"

namespace eng {
namespace {
struct LiveSystem {
  AudioSystem* system = nullptr;
};
constexpr const char* kDumpSection = "audio";
constexpr size_t kDumpRecent = 10;
}  // namespace

// Registers itself before the reset, so that AudioListener::Reset reaches this system and not a
// previous one. Without an engine Get() stays null and only the listener's fallbacks are reset.
AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend)
    : backend_(backend ? std::move(backend) : std::make_unique<NullAudioBackend>()) {
  if (Engine* e = Engine::Current()) e->ModuleState<LiveSystem>().system = this;
  AudioListener::Reset();
  StateDump::Register(kDumpSection, [] {
    AudioSystem* s = AudioSystem::Get();
    return s ? s->Dump() : nlohmann::json::object();
  });
  Log::Info(std::string("audio: ") + backend_->name() + " backend");
}

AudioSystem::~AudioSystem() {
  for (auto& v : voices_)
    if (v.started) backend_->Stop(v.id);
  voices_.clear();
  // A newer system may have taken over the registration; its pointer and dump section must then
  // survive this destructor.
  if (Get() == this) {
    Engine::Current()->ModuleState<LiveSystem>().system = nullptr;
    StateDump::Unregister(kDumpSection);
  }
}

AudioSystem* AudioSystem::Get() {
  Engine* e = Engine::Current();
  LiveSystem* live = e ? e->FindModuleState<LiveSystem>() : nullptr;
  return live ? live->system : nullptr;
}

std::unique_ptr<AudioBackend> AudioSystem::OpenDevice() {
  std::string why;
  if (auto mixer = MixerBackend::Open(&why)) return mixer;
  Log::Warning("audio: no sound device (" + why + "); the game runs silent");
  return std::make_unique<NullAudioBackend>();
}

void AudioSystem::AdoptBackend(std::unique_ptr<AudioBackend> backend) {
  if (!backend) return;
  for (auto& v : voices_)
    if (v.started) backend_->Stop(v.id);
  backend_ = std::move(backend);
  // Set before any voice starts, so the new backend already knows of a global pause when they
  // arrive. The voices go to StartVoice directly because Begin would record each of them as played
  // a second time.
  backend_->SetGlobalPause(paused_);
  for (auto& v : voices_) {
    if (!v.started) continue;
    backend_->StartVoice(StartOf(v));
    if (v.paused) backend_->SetPaused(v.id, true);
  }
  Log::Info(std::string("audio: ") + backend_->name() + " backend");
}

// ---------------------------------------------------------------- listener

void AudioSystem::SetListenerVolume(float volume) {
  if (std::isnan(volume)) {
    Log::Warning("audio: listener volume NaN refused");
    return;
  }
  listenerVolume_ = std::clamp(volume, 0.f, 1.f);
  for (auto& v : voices_) Sync(v);
}

void AudioSystem::SetPaused(bool paused) {
  if (paused_ == paused) return;
  // This also stops the clock: OnFrameBegin moves no position and counts down no delay while it is
  // set.
  paused_ = paused;
  backend_->SetGlobalPause(paused);
}

// ---------------------------------------------------------------- voices

float AudioSystem::EffectiveVolume(const Voice& v) const {
  // Source volume 0.5, scale 0.8 and listener volume 0.5 give 0.2.
  const AudioSource& s = *v.source;
  return s.mute() ? 0.f : s.volume() * v.scale * listenerVolume_;
}

bool AudioSystem::Loops(const Voice& v) const { return !v.oneShot && v.source->loop(); }

AudioBackend::VoiceStart AudioSystem::StartOf(const Voice& v) const {
  return {v.id, v.clip, v.position, v.source->pitch(), EffectiveVolume(v), Loops(v)};
}

void AudioSystem::Begin(Voice& v) {
  v.started = true;
  auto start = StartOf(v);
  // Sync compares against these to find what the backend has yet to hear about.
  v.sentVolume = start.volume;
  v.sentPitch = start.pitch;
  v.sentLoop = start.loop;
  backend_->StartVoice(start);
  if (v.paused) backend_->SetPaused(v.id, true);

  // Recorded at the real start, so a delayed sound that is stopped early leaves no event.
  const Engine* e = Engine::Current();
  PlayEvent ev;
  ev.clip = v.clip->name();
  ev.object = v.source->sceneObject().name;
  ev.volume = start.volume;
  ev.pitch = start.pitch;
  ev.from = v.position;
  ev.time = e ? e->time() : 0;
  ev.realTime = e ? e->realTime() : 0;
  ev.frame = e ? e->frameCount() : 0;
  ev.oneShot = v.oneShot;
  ev.loop = start.loop;
  played_.push_back(std::move(ev));
  ++playedTotal_;
  if (played_.size() > kMaxRecorded) played_.pop_front();
}

void AudioSystem::Sync(Voice& v) {
  if (!v.started) return;
  const float vol = EffectiveVolume(v);
  const float pitch = v.source->pitch();
  const bool loop = Loops(v);
  // Pitch steps below 0.01 are not worth restarting a device voice for.
  if (std::abs(pitch - v.sentPitch) >= 0.01f || (pitch != v.sentPitch && pitch == 1.f) || loop != v.sentLoop) {
    v.sentPitch = pitch;
    v.sentLoop = loop;
    v.sentVolume = vol;
    backend_->Restart(StartOf(v));
    if (v.paused) backend_->SetPaused(v.id, true);
  } else if (vol != v.sentVolume) {
    v.sentVolume = vol;
    backend_->SetVolume(v.id, vol);
  }
}

// A source has one main voice, so the old one goes first. The caller stores the returned id in
// voice_. A voice with a delay is only listed here, and OnFrameBegin begins it.
uint64_t AudioSystem::StartMain(AudioSource& s, double from, double delay) {
  if (s.voice_) StopVoice(s.voice_);
  Voice v;
  v.id = nextVoice_++;
  v.source = &s;
  v.clip = s.clip();
  v.position = std::clamp(from, 0.0, v.clip->lengthSeconds());
  v.delay = std::max(0.0, delay);
  voices_.push_back(v);
  if (v.delay <= 0) Begin(voices_.back());
  return v.id;
}

void AudioSystem::StartOneShot(AudioSource& s, AudioClipPtr clip, float scale) {
  Voice v;
  v.id = nextVoice_++;
  v.source = &s;
  v.clip = std::move(clip);
  v.scale = scale;
  v.oneShot = true;
  voices_.push_back(std::move(v));
  Begin(voices_.back());
}

void AudioSystem::StopVoice(uint64_t id) {
  auto it = std::find_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == id; });
  if (it == voices_.end()) return;
  if (it->started) backend_->Stop(it->id);
  // Cleared only if it names this voice, so a newer id is not lost; one-shots are never stored
  // there.
  if (!it->oneShot && it->source->voice_ == id) it->source->voice_ = 0;
  voices_.erase(it);
}

void AudioSystem::StopSource(AudioSource& s) {
  for (auto& v : voices_)
    if (v.source == &s && v.started) backend_->Stop(v.id);
  std::erase_if(voices_, [&](const Voice& v) { return v.source == &s; });
  s.voice_ = 0;
}

// A voice paused during its delay stops counting it down, since OnFrameBegin skips paused voices.
void AudioSystem::PauseSource(AudioSource& s, bool paused) {
  for (auto& v : voices_) {
    if (v.source != &s || v.paused == paused) continue;
    v.paused = paused;
    if (v.started) backend_->SetPaused(v.id, paused);
  }
}

void AudioSystem::Seek(uint64_t id, double position) {
  for (auto& v : voices_) {
    if (v.id != id) continue;
    v.position = std::clamp(position, 0.0, v.clip->lengthSeconds());
    if (v.started) {
      // StartOf carries no pause flag, so a paused voice has to be paused again after the restart.
      backend_->Restart(StartOf(v));
      if (v.paused) backend_->SetPaused(v.id, true);
    }
  }
}

void AudioSystem::SourceChanged(AudioSource& s) {
  for (auto& v : voices_)
    if (v.source == &s) Sync(v);
}

const AudioSystem::Voice* AudioSystem::FindVoice(uint64_t id) const {
  for (const auto& v : voices_)
    if (v.id == id) return &v;
  return nullptr;
}

void AudioSystem::OnFrameBegin() {
  const Engine* e = Engine::Current();
  const double frameDt = e ? e->realFrameTime() : 0.0;
  if (!paused_ && frameDt > 0) {
    // Begin() appends nothing here (only sources start voices), so indices stay valid.
    for (size_t i = 0; i < voices_.size(); ++i) {
      Voice& v = voices_[i];
      if (v.paused) continue;
      double dt = frameDt;
      if (!v.started) {
        v.delay -= dt;
        if (v.delay > 0) continue;
        // Time past the due moment already belongs to the sound: a 10 ms delay in a 16 ms frame
        // leaves 6 ms to play.
        dt = -v.delay;
        v.delay = 0;
        Begin(v);
      }
      // Pitch scales clip time: at pitch 2 a 16 ms frame moves 32 ms, and at 0 the voice stands
      // still.
      v.position += dt * v.source->pitch();
      // A seek is a start position only for a Play in the same frame.
      if (!v.oneShot) v.source->cue_.reset();
    }
    // Clips that reached their end: loops wrap, the rest end.
    std::vector<uint64_t> ended;
    for (auto& v : voices_) {
      if (!v.started) continue;
      const double len = v.clip->lengthSeconds();
      if (v.position < len) continue;
      // A looped 5 s clip at 5.3 s goes on from 0.3 s. The length test keeps fmod from a zero
      // divisor; an empty clip ends instead.
      if (Loops(v) && len > 0)
        v.position = std::fmod(v.position, len);
      else
        ended.push_back(v.id);
    }
    // Done after the scan because StopVoice erases from voices_, which would upset the loop above.
    for (uint64_t id : ended) {
      const Voice* v = FindVoice(id);
      if (v && !v->oneShot) v->source->cue_.reset();
      StopVoice(id);
    }
  }
  backend_->OnFrame();
}

// ---------------------------------------------------------------- records

size_t AudioSystem::CountPlayed(std::string_view clip) const {
  // Looks at the kept events only, so the count can be lower than the number of starts.
  return static_cast<size_t>(
      std::count_if(played_.begin(), played_.end(), [&](const PlayEvent& e) { return e.clip == clip; }));
}

// Searches newest first, and an empty name matches any event. The pointer is good until Begin
// drops that event.
const PlayEvent* AudioSystem::LastPlayed(std::string_view clip) const {
  for (auto it = played_.rbegin(); it != played_.rend(); ++it)
    if (clip.empty() || it->clip == clip) return &*it;
  return nullptr;
}

PlayingSound AudioSystem::Describe(const Voice& v) const {
  PlayingSound p;
  p.clip = v.clip->name();
  p.object = v.source->sceneObject().name;
  p.volume = EffectiveVolume(v);
  p.pitch = v.source->pitch();
  p.time = v.position;
  p.oneShot = v.oneShot;
  p.loop = Loops(v);
  p.paused = v.paused;
  p.delayed = !v.started;
  return p;
}

std::vector<PlayingSound> AudioSystem::playing() const {
  std::vector<PlayingSound> out;
  out.reserve(voices_.size());
  for (const auto& v : voices_) out.push_back(Describe(v));
  return out;
}

std::vector<PlayingSound> AudioSystem::playingOn(const AudioSource& source) const {
  std::vector<PlayingSound> out;
  for (const auto& v : voices_)
    if (v.source == &source) out.push_back(Describe(v));
  return out;
}

nlohmann::json AudioSystem::Dump() const {
  nlohmann::json playingNow = nlohmann::json::array();
  for (const auto& p : playing()) {
    playingNow.push_back({{"clip", p.clip},
                          {"object", p.object},
                          {"volume", p.volume},
                          {"time", p.time},
                          {"loop", p.loop},
                          {"oneShot", p.oneShot},
                          {"paused", p.paused}});
  }
  nlohmann::json recent = nlohmann::json::array();
  // With 25 events kept, first is 15 and the last ten are written, oldest first.
  const size_t first = played_.size() > kDumpRecent ? played_.size() - kDumpRecent : 0;
  for (size_t i = first; i < played_.size(); ++i) {
    const auto& e = played_[i];
    recent.push_back({{"clip", e.clip},
                      {"object", e.object},
                      {"volume", e.volume},
                      {"time", e.time},
                      {"oneShot", e.oneShot},
                      {"loop", e.loop}});
  }
  return {{"backend", backend_->name()},
          {"listenerVolume", listenerVolume_},
          {"paused", paused_},
          {"playing", std::move(playingNow)},
          {"played", playedTotal_},
          {"recent", std::move(recent)}};
}

}  // namespace eng
