#pragma once
// The game's music and effects player. Lives on a long-lived object that survives scene loads
// (it keeps its own object alive), owns a music source and an effects source, fades the music in
// when the track changes, and applies the stored sound setting (iSoundStatus) to the whole game
// through the global listener volume. Callers test Instance before calling.
//
// Sources and clips are scene data: set them inside an eng::Engine::Batch so OnCreated sees them.
#include <cstdint>
#include <string_view>
#include <vector>

#include "audio/AudioClip.h"
#include "audio/AudioSource.h"
#include "core/Component.h"
#include "tween/Tween.h"

enum class eBGSoundSource : int32_t { Menu = 0, GamePlay = 1, NOSound = 2 };
std::string_view eBGSoundSourceName(eBGSoundSource s);  // "" for a value that is no member

enum class eEffectSoundSource : int32_t {
  noSound = 0,
  Button = 1,
  LevelFail = 2,
  LevelComplete = 3,
  Carchange = 4,
  Crash = 5,  // one of _CrashSounds, chosen uniformly
  hit = 6,    // one of _Hit, chosen uniformly
  hitwall = 7,
};

class SoundsHandler : public eng::Component {
 public:
  // The sound manager; set when created, cleared when that object is destroyed.
  static SoundsHandler* Instance;

  static constexpr float kFadeSeconds = 3.f;
  static constexpr float kMenuVolumeCap = 0.5f;
  static constexpr float kGamePlayVolumeCap = 0.7f;
  static constexpr float kToggledMusicVolume = 0.5f;
  static constexpr std::string_view kFadeTweenName = "FadeVolumeOfBG";

  // --- Scene data
  eng::AudioSource* _BGSoundsource = nullptr;
  eng::AudioSource* _EffectsSoundssource = nullptr;
  std::vector<eng::AudioClipPtr> _BGSounds;  // by eBGSoundSource: 0 menu, 1 gameplay
  eng::AudioClipPtr _ButtonSound, _LFSound, _LCSound, _Carchange, _HitWall;
  std::vector<eng::AudioClipPtr> _CrashSounds, _Hit;

  // --- State
  float BGVolume = 0.5f;  // the music volume a fade-in goes to
  eBGSoundSource mState = eBGSoundSource::NOSound;

  // Becomes Instance, keeps its object across scene loads and applies the stored setting.
  void OnCreated() override;
  void OnDestroyed() override;

  // Switches the music track; the track already playing is left alone. The new track starts at
  // volume 0 and fades in to BGVolume (at most 0.5, or 0.7 for gameplay) over 3 s.
  void OnChangeBGSound(eBGSoundSource mSource);
  // Plays one effect on the effects source; noSound and unknown values play nothing.
  void OnPlayEffect(eEffectSoundSource mEffects);
  void PlayButtonSound();
  void PlayLevelFail();
  void PlayLevelComplete();
  void PlayCarchange();
  void PlayCarCrash();
  void PlayHit();
  void PlayHitWall();

  // Flips iSoundStatus between 1 and 0 and applies it: the listener volume follows it, so off
  // silences everything while sounds still play; the music volume ends at 0.5 either way.
  void ChangeSoundState();
  // Tweens the music volume from where it is to 0 (true) or BGVolume (false), linearly over 3 s
  // of scaled game time (stopping the game clock holds the fade). Replaces a fade under way.
  void FadeVolumeOfBG(bool FadeOut);
  // The fade's step.
  void updateVolumeTween(float vl);

  eng::TweenId fadeTween() const { return fadeTween_; }

 private:
  bool HasSource(eng::AudioSource* source, const char* which, const char* operation) const;
  void PlayOnce(const eng::AudioClipPtr& clip, const char* what);
  void PlayRandom(const std::vector<eng::AudioClipPtr>& clips, const char* what);

  eng::TweenId fadeTween_ = 0;
};
