/*
 * Builds three sections of the state dump: the shared player and game values, the sound state, and
 * the registered statics. Registration hands over a function for each, so values are gathered when
 * that function is called rather than when it is registered. The first two are assembled by hand
 * here; the third comes whole from GameStatics.
 */
#include "state/RegisterStateDump.h"

#include <nlohmann/json.hpp>

#include "audio/AudioListener.h"
#include "core/ScriptCommands.h"
#include "prefs/Preferences.h"
#include "state/GameStatics.h"
#include "state/GameVar.h"
#include "state/SoundsHandler.h"
#include "state/StaticVariables.h"

using eng::Preferences;
using SV = StaticVariables;

namespace {

nlohmann::json DumpStaticVariables() {
  nlohmann::json j;
  j["iTotalCoins"] = SV::iTotalCoins();
  j["iTotalDiamond"] = SV::iTotalDiamond();
  j["iSelectedGun"] = SV::iSelectedGun();
  // As stored, so a malformed string shows as it is (and reading it logs nothing).
  j["strUnlockedGun"] = Preferences::GetString(SV::str_UnlockedGun, SV::kDefaultUnlockedGun);
  j["iUnlockLevels"] = SV::iUnlockLevels();
  j["iCurrentLevel"] = SV::iCurrentLevel();
  j["iSoundStatus"] = SV::iSoundStatus();
  // The rifle-5 gift flag under the empty key; null while absent.
  j["gun5unlocked"] = Preferences::HasKey(SV::gun5unlocked) ? nlohmann::json(Preferences::GetString(SV::gun5unlocked))
                                                             : nlohmann::json(nullptr);
  j["mGameState"] = std::string(eGameStateName(SV::mGameState));
  j["mGameStateValue"] = static_cast<int32_t>(SV::mGameState);
  j["mDeviceQuality"] = std::string(eDEVICEQUALITYName(SV::mDeviceQuality));
  j["mDeviceQualityValue"] = static_cast<int32_t>(SV::mDeviceQuality);
  j["str_SceneToLoad"] = SV::str_SceneToLoad;
  j["i_EnemyHealth"] = SV::i_EnemyHealth;
  j["isShowGuns"] = SV::isShowGuns;
  j["str_DeathReason"] = SV::str_DeathReason;
  j["GameControlles"] = GameVar::GameControlles;
  return j;
}

nlohmann::json DumpSoundsHandler() {
  nlohmann::json j;
  j["listenerVolume"] = eng::AudioListener::volume();
  SoundsHandler* s = SoundsHandler::Instance;
  j["Instance"] = s != nullptr;
  // Without an instance the section ends with just the listener volume and Instance false.
  if (!s) return j;
  j["mState"] = std::string(eBGSoundSourceName(s->mState));
  j["mStateValue"] = static_cast<int32_t>(s->mState);
  j["BGVolume"] = s->BGVolume;
  // Zero stands for no fade, so the tween system is asked only about a non-zero id.
  j["fading"] = s->fadeTween() != 0 && eng::Tween::IsRunning(s->fadeTween());
  // The music keys are left out entirely when there is no source; a source without a clip gives a
  // null musicClip.
  if (auto* bg = s->_BGSoundsource) {
    j["musicVolume"] = bg->volume();
    j["musicClip"] = bg->clip() ? nlohmann::json(bg->clip()->name()) : nlohmann::json(nullptr);
    j["musicPlaying"] = bg->isPlaying();
  }
  if (auto* fx = s->_EffectsSoundssource) j["effectsVolume"] = fx->volume();
  return j;
}

}  // namespace

void RegisterStateDump() {
  eng::StateDump::Register("StaticVariables", DumpStaticVariables);
  eng::StateDump::Register("SoundsHandler", DumpSoundsHandler);
  eng::StateDump::Register("statics", [] { return GameStatics::Describe(); });
}
