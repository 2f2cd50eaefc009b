/*
 * Switches looping between music tracks, fades the music volume and fires one-shot effects, with
 * missing scene data logged and skipped. A track change stores the new source in mState, sets
 * BGVolume from the stored sound setting, then lets the fade carry the source up to that value
 * through updateVolumeTween. Effects go from the selector through a small wrapper to PlayOnce,
 * which checks source and clip. OnCreated must run before Instance is used, and it reads the scene
 * fields, so they have to be filled by then.
 */
#include "state/SoundsHandler.h"

#include <algorithm>
#include <string>

#include "audio/AudioListener.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "core/Random.h"
#include "state/GameStatics.h"
#include "state/StaticVariables.h"

SoundsHandler* SoundsHandler::Instance = GameStatic(&Instance, "SoundsHandler::Instance", nullptr);

std::string_view eBGSoundSourceName(eBGSoundSource s) {
  switch (s) {
    case eBGSoundSource::Menu: return "Menu";
    case eBGSoundSource::GamePlay: return "GamePlay";
    case eBGSoundSource::NOSound: return "NOSound";
  }
  // Reached when a number that is no member was cast to the enum; SourceText then prints the
  // number.
  return "";
}

namespace {
// An unnamed value still shows in the log line, by number.
std::string SourceText(eBGSoundSource s) {
  std::string_view n = eBGSoundSourceName(s);
  return n.empty() ? std::to_string(static_cast<int32_t>(s)) : std::string(n);
}
}  // namespace

void SoundsHandler::OnCreated() {
  Instance = this;
  eng::KeepAcrossLoads(&sceneObject());
  const int32_t status = StaticVariables::iSoundStatus();
  if (HasSource(_EffectsSoundssource, "effects", "OnCreated")) _EffectsSoundssource->SetVolume(static_cast<float>(status));
  // With the setting at 1 this gives min(1, 0.5) = 0.5; with 0 it gives 0, so a later fade-in
  // stays silent.
  BGVolume = std::min(static_cast<float>(status), kMenuVolumeCap);
  if (HasSource(_BGSoundsource, "music", "OnCreated")) _BGSoundsource->SetVolume(BGVolume);
}

void SoundsHandler::OnDestroyed() {
  // A newer handler may already have taken Instance in its own OnCreated; clearing it regardless
  // would drop that one.
  if (Instance == this) Instance = nullptr;
}

void SoundsHandler::OnChangeBGSound(eBGSoundSource mSource) {
  eng::Log::Info("mSource" + SourceText(mSource) + "mState" + SourceText(mState));
  // Keeps a repeated request from restarting the track and its fade.
  if (mSource == mState) return;
  mState = mSource;
  if (mSource == eBGSoundSource::NOSound) {
    if (_BGSoundsource) _BGSoundsource->Stop();
    return;
  }
  const auto index = static_cast<size_t>(mSource);
  // The range tests must come before the element is read. With one track in the list, GamePlay has
  // index 1, and 1 >= 1 ends here.
  if (static_cast<int32_t>(mSource) < 0 || index >= _BGSounds.size() || !_BGSounds[index]) {
    eng::Log::Error("SoundsHandler: no music track for source " + SourceText(mSource));
    return;
  }
  if (!HasSource(_BGSoundsource, "music", "OnChangeBGSound")) return;
  // The fade takes its start value from the source's current volume, so this zero is what makes
  // the new track rise from silence.
  _BGSoundsource->SetVolume(0.f);
  _BGSoundsource->SetClip(_BGSounds[index]);
  _BGSoundsource->Play();
  const float cap = mSource == eBGSoundSource::GamePlay ? kGamePlayVolumeCap : kMenuVolumeCap;
  // Must be set before the fade, which reads BGVolume as its target. For gameplay with sound on
  // this is min(1, 0.7) = 0.7.
  BGVolume = std::min(static_cast<float>(StaticVariables::iSoundStatus()), cap);
  FadeVolumeOfBG(false);
}

void SoundsHandler::FadeVolumeOfBG(bool FadeOut) {
  if (!HasSource(_BGSoundsource, "music", "FadeVolumeOfBG")) return;
  const float from = _BGSoundsource->volume();
  const float to = FadeOut ? 0.f : BGVolume;
  auto* tweens = eng::TweenSystem::Get();
  if (!tweens) {
    eng::Log::Warning("SoundsHandler: no tween system; music volume set without a fade");
    // Jumps to the end value, so the music still reaches its proper level.
    updateVolumeTween(to);
    return;
  }
  // Two running fades would both write the volume. An id of 0 means no fade has been started yet.
  if (fadeTween_) tweens->Stop(fadeTween_);
  eng::TweenArgs args;
  args.Time(kFadeSeconds).Ease(eng::EaseType::Linear).Name(std::string(kFadeTweenName));
  fadeTween_ = tweens->ValueTo(&sceneObject(), from, to, std::move(args), [this](float v) { updateVolumeTween(v); });
}

void SoundsHandler::updateVolumeTween(float vl) {
  if (_BGSoundsource) _BGSoundsource->SetVolume(vl);
}

void SoundsHandler::ChangeSoundState() {
  eng::Log::Info("Sound" + std::to_string(StaticVariables::iSoundStatus()));
  // A stored value other than 1 counts as off and flips to 1, so the result is 0 or 1 whatever was
  // there.
  StaticVariables::iSoundStatus(StaticVariables::iSoundStatus() == 1 ? 0 : 1);
  const auto status = static_cast<float>(StaticVariables::iSoundStatus());
  if (_BGSoundsource) _BGSoundsource->SetVolume(status);
  eng::AudioListener::SetVolume(status);
  if (HasSource(_BGSoundsource, "music", "ChangeSoundState")) _BGSoundsource->SetVolume(kToggledMusicVolume);
  eng::Log::Info("Sound" + std::to_string(StaticVariables::iSoundStatus()));
}

void SoundsHandler::OnPlayEffect(eEffectSoundSource mEffects) {
  switch (mEffects) {
    case eEffectSoundSource::noSound: return;
    case eEffectSoundSource::Button: PlayButtonSound(); return;
    case eEffectSoundSource::LevelFail: PlayLevelFail(); return;
    case eEffectSoundSource::LevelComplete: PlayLevelComplete(); return;
    case eEffectSoundSource::Carchange: PlayCarchange(); return;
    case eEffectSoundSource::Crash: PlayCarCrash(); return;
    case eEffectSoundSource::hit: PlayHit(); return;
    case eEffectSoundSource::hitwall: PlayHitWall(); return;
  }
  // Every named effect returns inside the switch, so only a number outside the enum gets here.
  eng::Log::Warning("SoundsHandler: unknown effect " + std::to_string(static_cast<int32_t>(mEffects)) +
                    "; nothing played");
}

void SoundsHandler::PlayButtonSound() { PlayOnce(_ButtonSound, "_ButtonSound"); }
void SoundsHandler::PlayLevelFail() { PlayOnce(_LFSound, "_LFSound"); }
void SoundsHandler::PlayLevelComplete() { PlayOnce(_LCSound, "_LCSound"); }
void SoundsHandler::PlayCarchange() { PlayOnce(_Carchange, "_Carchange"); }
void SoundsHandler::PlayHitWall() { PlayOnce(_HitWall, "_HitWall"); }
void SoundsHandler::PlayCarCrash() { PlayRandom(_CrashSounds, "_CrashSounds"); }
void SoundsHandler::PlayHit() { PlayRandom(_Hit, "_Hit"); }

// The name in what serves both messages: as the operation when the source is missing, and as the
// field when the clip is.
void SoundsHandler::PlayOnce(const eng::AudioClipPtr& clip, const char* what) {
  if (!HasSource(_EffectsSoundssource, "effects", what)) return;
  if (!clip) {
    eng::Log::Warning(std::string("SoundsHandler: ") + what + " has no clip; nothing played");
    return;
  }
  _EffectsSoundssource->PlayOneShot(clip);
}

void SoundsHandler::PlayRandom(const std::vector<eng::AudioClipPtr>& clips, const char* what) {
  // An empty list has no valid index, so this has to come before the pick.
  if (clips.empty()) {
    eng::Log::Warning(std::string("SoundsHandler: ") + what + " is empty; nothing played");
    return;
  }
  // The size is passed as the upper bound, so the pick relies on RangeInt leaving it out: three
  // clips need 0 to 2.
  PlayOnce(clips[static_cast<size_t>(eng::Random::RangeInt(0, static_cast<int>(clips.size())))], what);
}

// Guard for callers that should report a missing source; places that test the pointer directly
// skip it silently.
bool SoundsHandler::HasSource(eng::AudioSource* source, const char* which, const char* operation) const {
  if (source) return true;
  eng::Log::Error(std::string("SoundsHandler: no ") + which + " source; " + operation + " skipped it");
  return false;
}
