#pragma once
// The player's progress and the values shared between the menu and the mission scenes.
//
// Stored properties read and write eng::Preferences on every access (no caching), so two readers
// never disagree and a killed process loses nothing. Each is a pair of static functions under the
// property's name: `StaticVariables::iTotalCoins()` reads, `StaticVariables::iTotalCoins(v)` writes.
// In-memory values live for the process; they are game statics (GameStatics.h).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>


// The page or phase that owns the input. Values are fixed; some members are never set.
enum class eGameState : int32_t {
  None = 0,
  Menu = 1,
  LevelSelection = 2,
  Settings = 3,
  GamePlay = 5,
  Pause = 6,
  LevelFail = 7,
  LevelWin = 8,
  Help = 9,
  ThemeSelection = 10,
  HintPopUP = 11,
  Others = 12,
  Upgrades = 13,
};
// The member's name ("GamePlay"); "" for a value that is no member.
std::string_view eGameStateName(eGameState s);

enum class eDEVICEQUALITY : int32_t { None = 0, Low = 1, Medium = 2, HighEnd = 3 };
std::string_view eDEVICEQUALITYName(eDEVICEQUALITY q);

class StaticVariables {
 public:
  StaticVariables() = delete;

  // --- Keys of the stored values
  static constexpr std::string_view str_TotalCoins = "AS_TotalCoins";
  static constexpr std::string_view str_TotalDiamond = "AS_TotalDiamond";
  static constexpr std::string_view str_SelectedGun = "AS_GunSelected";
  static constexpr std::string_view str_UnlockedGun = "AS_GunUnlocked";
  static constexpr std::string_view str_UnlockedLevels = "AS_UnlockedLevel";
  static constexpr std::string_view str_SelectedLevel = "AS_CurrentSelectedLevel";
  static constexpr std::string_view str_SoundStatus = "SC_Sound";
  // The rifle-5 gift flag ("true"/"false" as a string) lives under the empty key: this field's
  // value, not its name.
  static constexpr std::string_view gun5unlocked = "";

  // --- Constants and fixed tables
  static constexpr int32_t iTotalGuns = 30;
  static constexpr int32_t iTotalLevels = 20;
  static constexpr std::string_view kDefaultUnlockedGun = "100000000000000000000000000000";
  // Body-hit damage by rifle number - 1.
  static constexpr std::array<int32_t, iTotalGuns> _bullethitValues = {
      20,  40,  60,  80,  100, 120, 140, 160, 180, 200, 220, 250, 250, 250, 250,
      250, 250, 250, 250, 250, 250, 250, 250, 250, 250, 250, 250, 250, 250, 250};
  // Level lists of the city scenes; a level's position in its list is its content index there.
  static constexpr std::array<int32_t, 7> _Scene1_Levels = {1, 5, 9, 11, 14, 17, 19};
  static constexpr std::array<int32_t, 6> _Scene2_Levels = {2, 4, 7, 10, 13, 18};
  static constexpr std::array<int32_t, 7> _Scene3_Levels = {3, 6, 8, 12, 15, 16, 20};
  static constexpr std::array<int32_t, 7> _Scene4_Levels = {24, 28, 32, 25, 28, 22, 25};
  static constexpr std::string_view str_Scene1 = "City01_Baking";
  static constexpr std::string_view str_Scene2 = "City02_Final";
  static constexpr std::string_view str_Scene3 = "City01_Baking 1";
  static constexpr std::string_view str_Scene4 = "City04_Final";

  // --- Mission fail reasons shown on the mission-fail page
  static constexpr std::string_view kDeathEnemyEscaped = "Enemy Escaped..!!";
  static constexpr std::string_view kDeathEnemyAlerted = "Enemy got Alerted..!!";
  static constexpr std::string_view kDeathOnlyHeadshots = "Shoot Enemy With Only Headshots..!!";
  static constexpr std::string_view kDeathKilledCivilians = "You Killed Civilians..!!";
  static constexpr std::string_view kDeathKilledPolice = "You Killed Police..!!";
  static constexpr std::string_view kDeathShotPolice = "You Shot Police..!!";
  static constexpr std::string_view kDeathPlayerDead = "You are Dead..!!";

  // --- Stored properties (read/write the preferences store each call)
  static int32_t iTotalCoins();
  static void iTotalCoins(int32_t v);
  static int32_t iTotalDiamond();
  static void iTotalDiamond(int32_t v);
  static int32_t iSelectedGun();
  static void iSelectedGun(int32_t v);
  // Always exactly iTotalGuns characters. A stored string of another length is read padded with
  // "0" or cut to length (a warning is logged); characters past the last rifle own nothing.
  static std::string strUnlockedGun();
  // Writes a whole string; one of the wrong length is padded or cut the same way, with a warning.
  static void strUnlockedGun(std::string_view v);
  static int32_t iUnlockLevels();
  static void iUnlockLevels(int32_t v);
  static int32_t iCurrentLevel();
  static void iCurrentLevel(int32_t v);
  static int32_t iSoundStatus();
  static void iSoundStatus(int32_t v);

  // --- Unlock string helpers (rifle numbers 1..iTotalGuns)
  // Sets character gun - 1 to "1" and stores the whole string; never clears a character.
  // A number outside 1..iTotalGuns logs an error and stores nothing.
  static void UnlockGun(int32_t gun);
  static bool IsGunUnlocked(int32_t gun);

  // --- Level placement
  // The scene whose list first holds the level (lists tried 1..4); "" when none does.
  static std::string_view SceneOfLevel(int32_t level);
  // The level's position in that list; 0 when no list holds it.
  static int32_t LevelIndexInScene(int32_t level);

  // --- In-memory values (process lifetime): game statics, defined with their start values in
  // StaticVariables.cpp.
  static eGameState mGameState;
  static eDEVICEQUALITY mDeviceQuality;
  static std::string str_SceneToLoad;
  static int32_t i_EnemyHealth;
  static bool isShowGuns;
  static std::string str_DeathReason;
};
