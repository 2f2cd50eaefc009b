/*
 * Holds the in-memory game values, the accessors over the preferences store, the rifle unlock
 * string and the lookup from level to scene. Accessors pair a key with the default used when
 * nothing is stored. Both directions of the unlock string pass through ToUnlockLength, so code
 * that indexes it can count on one character per rifle. Level lookups share Find, which walks the
 * scene lists in table order.
 */
#include "state/StaticVariables.h"

#include <span>

#include "core/Log.h"
#include "prefs/Preferences.h"
#include "state/GameStatics.h"

eGameState StaticVariables::mGameState =
    GameStatic(&mGameState, "StaticVariables::mGameState", eGameState::None, ByName(&eGameStateName));
eDEVICEQUALITY StaticVariables::mDeviceQuality =
    GameStatic(&mDeviceQuality, "StaticVariables::mDeviceQuality", eDEVICEQUALITY::Low, ByName(&eDEVICEQUALITYName));
std::string StaticVariables::str_SceneToLoad =
    GameStatic(&str_SceneToLoad, "StaticVariables::str_SceneToLoad", "MenuSceneNew");
int32_t StaticVariables::i_EnemyHealth = GameStatic(&i_EnemyHealth, "StaticVariables::i_EnemyHealth", 7);
bool StaticVariables::isShowGuns = GameStatic(&isShowGuns, "StaticVariables::isShowGuns", false);
std::string StaticVariables::str_DeathReason = GameStatic(&str_DeathReason, "StaticVariables::str_DeathReason", "");

using eng::Preferences;

std::string_view eGameStateName(eGameState s) {
  switch (s) {
    case eGameState::None: return "None";
    case eGameState::Menu: return "Menu";
    case eGameState::LevelSelection: return "LevelSelection";
    case eGameState::Settings: return "Settings";
    case eGameState::GamePlay: return "GamePlay";
    case eGameState::Pause: return "Pause";
    case eGameState::LevelFail: return "LevelFail";
    case eGameState::LevelWin: return "LevelWin";
    case eGameState::Help: return "Help";
    case eGameState::ThemeSelection: return "ThemeSelection";
    case eGameState::HintPopUP: return "HintPopUP";
    case eGameState::Others: return "Others";
    case eGameState::Upgrades: return "Upgrades";
  }
  // Covers numbers that no member has, such as 4, which the enum leaves out.
  return "";
}

std::string_view eDEVICEQUALITYName(eDEVICEQUALITY q) {
  switch (q) {
    case eDEVICEQUALITY::None: return "None";
    case eDEVICEQUALITY::Low: return "Low";
    case eDEVICEQUALITY::Medium: return "Medium";
    case eDEVICEQUALITY::HighEnd: return "HighEnd";
  }
  return "";
}

namespace {

// Pads with "0" (locked) or cuts to one character per rifle. Cutting loses nothing: characters past
// the last rifle belong to no rifle.
std::string ToUnlockLength(std::string s, std::string_view what) {
  if (s.size() == static_cast<size_t>(StaticVariables::iTotalGuns)) return s;
  // Logged before the resize, so the message shows the string and length as they came in.
  eng::Log::Warning(std::string(what) + " \"" + s + "\" has " + std::to_string(s.size()) + " characters, not " +
                    std::to_string(StaticVariables::iTotalGuns) + "; using it padded with 0 or cut to length");
  // With 30 rifles, "11" becomes "11" followed by 28 zeros, and a 32-character string loses its
  // last two.
  s.resize(StaticVariables::iTotalGuns, '0');
  return s;
}

}  // namespace

int32_t StaticVariables::iTotalCoins() { return Preferences::GetInt(str_TotalCoins, 0); }
void StaticVariables::iTotalCoins(int32_t v) { Preferences::SetInt(str_TotalCoins, v); }
int32_t StaticVariables::iTotalDiamond() { return Preferences::GetInt(str_TotalDiamond, 0); }
void StaticVariables::iTotalDiamond(int32_t v) { Preferences::SetInt(str_TotalDiamond, v); }
// The default is 1 because rifles are numbered from 1; 0 would name no rifle.
int32_t StaticVariables::iSelectedGun() { return Preferences::GetInt(str_SelectedGun, 1); }
void StaticVariables::iSelectedGun(int32_t v) { Preferences::SetInt(str_SelectedGun, v); }
int32_t StaticVariables::iUnlockLevels() { return Preferences::GetInt(str_UnlockedLevels, 1); }
void StaticVariables::iUnlockLevels(int32_t v) { Preferences::SetInt(str_UnlockedLevels, v); }
int32_t StaticVariables::iCurrentLevel() { return Preferences::GetInt(str_SelectedLevel, 1); }
void StaticVariables::iCurrentLevel(int32_t v) { Preferences::SetInt(str_SelectedLevel, v); }
// Defaults to 1, so sound is on until the player changes it.
int32_t StaticVariables::iSoundStatus() { return Preferences::GetInt(str_SoundStatus, 1); }
void StaticVariables::iSoundStatus(int32_t v) { Preferences::SetInt(str_SoundStatus, v); }

// A repaired string is not written back here, so a stored one of the wrong length warns again on
// each read until something stores a new string.
std::string StaticVariables::strUnlockedGun() {
  return ToUnlockLength(Preferences::GetString(str_UnlockedGun, kDefaultUnlockedGun), "stored unlock string");
}
void StaticVariables::strUnlockedGun(std::string_view v) {
  Preferences::SetString(str_UnlockedGun, ToUnlockLength(std::string(v), "unlock string to store"));
}

// Reads the whole string, changes one character and stores it again. Unlocking a rifle that is
// already unlocked stores the same string.
void StaticVariables::UnlockGun(int32_t gun) {
  if (gun < 1 || gun > iTotalGuns) {
    eng::Log::Error("UnlockGun: rifle number " + std::to_string(gun) + " is outside 1.." + std::to_string(iTotalGuns));
    return;
  }
  std::string s = strUnlockedGun();
  // The range check and the fixed length together keep this index inside the string. Rifle 3 on
  // the default string gives "101" followed by zeros.
  s[gun - 1] = '1';
  strUnlockedGun(s);
}

// Unlike UnlockGun, a number out of range is simply answered with false and not logged.
bool StaticVariables::IsGunUnlocked(int32_t gun) {
  if (gun < 1 || gun > iTotalGuns) return false;
  // Only '1' counts as unlocked; a stray character reads as locked.
  return strUnlockedGun()[gun - 1] == '1';
}

namespace {

// Views one scene's name and level list without owning them. A span is used because the lists have
// different lengths.
struct SceneList {
  std::string_view scene;
  std::span<const int32_t> levels;
};

// The order of this table is the lookup order.
constexpr std::array<SceneList, 4> kSceneLists = {{
    {StaticVariables::str_Scene1, StaticVariables::_Scene1_Levels},
    {StaticVariables::str_Scene2, StaticVariables::_Scene2_Levels},
    {StaticVariables::str_Scene3, StaticVariables::_Scene3_Levels},
    {StaticVariables::str_Scene4, StaticVariables::_Scene4_Levels},
}};

// The default values, an empty scene and index 0, are the answer for a level in no list.
struct Placement {
  std::string_view scene;
  int32_t index = 0;
};

// Returns the first match. Level 13 is found in the second list at index 4; level 28 stands at
// positions 1 and 4 of the fourth list and gets 1. Level 21 is in none.
Placement Find(int32_t level) {
  for (const auto& list : kSceneLists)
    for (size_t i = 0; i < list.levels.size(); ++i)
      if (list.levels[i] == level) return {list.scene, static_cast<int32_t>(i)};
  return {};
}

}  // namespace

std::string_view StaticVariables::SceneOfLevel(int32_t level) { return Find(level).scene; }
// Index 0 is also the place of a list's first level, so use SceneOfLevel to tell level 1, at index
// 0, from an unlisted level.
int32_t StaticVariables::LevelIndexInScene(int32_t level) { return Find(level).index; }
