/*
 * Checks StaticVariables, where some values are kept in the preferences store and others are plain
 * statics in memory. A stored property is a pair of overloads under one name: called with an
 * argument it writes, called without one it reads the store again. Rifle ownership is a string of
 * thirty characters in which rifle n sits at index n - 1, and a string of another length is fitted
 * to thirty when read or written. The remaining tests pin the level and hit tables, the numbers
 * behind eGameState, and the start values that ResetStatics restores.
 */
#include "state/StaticVariables.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "StateFixture.h"
#include "core/Log.h"
#include "prefs/Preferences.h"

using eng::Preferences;
using SV = StaticVariables;

namespace {

class StaticVariablesTest : public StateFixture {};

TEST_F(StaticVariablesTest, FreshInstallReadsDefaults) {
  EXPECT_EQ(SV::iTotalCoins(), 0);
  EXPECT_EQ(SV::iTotalDiamond(), 0);
  EXPECT_EQ(SV::iSelectedGun(), 1);
  EXPECT_EQ(SV::strUnlockedGun(), "100000000000000000000000000000");
  EXPECT_EQ(SV::iUnlockLevels(), 1);
  EXPECT_EQ(SV::iCurrentLevel(), 1);
  EXPECT_EQ(SV::iSoundStatus(), 1);
  // Reading writes nothing: a fresh install stays empty.
  EXPECT_TRUE(Preferences::All().empty());
}

TEST_F(StaticVariablesTest, PropertiesGoThroughTheStoreUnderTheirKeys) {
  struct Case {
    std::string_view key;
    // The pointer types pick the overload, which is why each row below can name the same property
    // twice: one becomes the writer, the other the reader.
    void (*set)(int32_t);
    int32_t (*get)();
  };
  const Case cases[] = {
      {"AS_TotalCoins", SV::iTotalCoins, SV::iTotalCoins},
      {"AS_TotalDiamond", SV::iTotalDiamond, SV::iTotalDiamond},
      {"AS_GunSelected", SV::iSelectedGun, SV::iSelectedGun},
      {"AS_UnlockedLevel", SV::iUnlockLevels, SV::iUnlockLevels},
      {"AS_CurrentSelectedLevel", SV::iCurrentLevel, SV::iCurrentLevel},
      {"SC_Sound", SV::iSoundStatus, SV::iSoundStatus},
  };
  int32_t value = 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key));
    c.set(value);
    EXPECT_EQ(Preferences::GetInt(c.key, -1), value);
    // No caching: a write behind the property's back is what the next read sees.
    Preferences::SetInt(c.key, value + 1);
    EXPECT_EQ(c.get(), value + 1);
    ++value;
  }
  // Coins were the first case: written as 100, then raised to 101 directly in the store. Adding
  // 250 gives 351.
  SV::iTotalCoins(SV::iTotalCoins() + 250);
  EXPECT_EQ(SV::iTotalCoins(), 351);
}

TEST_F(StaticVariablesTest, UnlockingRifleFiveOnAFreshInstall) {
  // Nothing is stored yet, so the unlock starts from the default string, in which rifle 1 is
  // owned, sets index 4 and stores the whole string.
  SV::UnlockGun(5);
  const std::string stored = Preferences::GetString("AS_GunUnlocked");
  EXPECT_EQ(stored, "100010000000000000000000000000");
  EXPECT_TRUE(SV::IsGunUnlocked(1));
  EXPECT_TRUE(SV::IsGunUnlocked(5));
  EXPECT_FALSE(SV::IsGunUnlocked(4));
}

TEST_F(StaticVariablesTest, UnlockingAnOwnedRifleChangesNothingAndNothingIsEverRelocked) {
  // Rifle 30 is the last character and rifle 7 is index 6. Unlocking the higher number first shows
  // that the later call keeps what the earlier one set.
  SV::UnlockGun(30);
  SV::UnlockGun(7);
  const std::string before = SV::strUnlockedGun();
  SV::UnlockGun(7);
  SV::UnlockGun(1);
  EXPECT_EQ(SV::strUnlockedGun(), before);
  EXPECT_EQ(before, "100000100000000000000000000001");
}

TEST_F(StaticVariablesTest, RifleNumbersOutsideTheTableAreRefused) {
  eng::Log::Capture log;
  for (int gun : {0, -1, 31}) {
    SV::UnlockGun(gun);
    EXPECT_FALSE(SV::IsGunUnlocked(gun));
  }
  EXPECT_FALSE(Preferences::HasKey("AS_GunUnlocked"));
  // Six calls leave three lines: UnlockGun logs each refusal, while IsGunUnlocked answers false
  // without logging.
  EXPECT_EQ(log.lines().size(), 3u);
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "UnlockGun: rifle number 31 is outside 1..30"));
}

// A short string is filled with zeros on the right, so "1001" still owns rifles 1 and 4. A long
// one is cut after the thirtieth character, which keeps rifle 30 and drops the ones behind it.
TEST_F(StaticVariablesTest, MalformedUnlockStringIsBroughtToLengthKeepingOwnedRifles) {
  struct Case {
    std::string stored;
    std::string read;
  };
  const Case cases[] = {
      {"1001", "100100000000000000000000000000"},
      {"", "000000000000000000000000000000"},
      {"1000000000000000000000000000011111", "100000000000000000000000000001"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    eng::Log::Capture log;
    Preferences::SetString("AS_GunUnlocked", c.stored);
    EXPECT_EQ(SV::strUnlockedGun(), c.read);
    EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "stored unlock string"));
    // Unlocking repairs the stored string and keeps every rifle it owned.
    SV::UnlockGun(3);
    std::string expected = c.read;
    // Index 2 is rifle 3. Apart from it, the stored string has to equal the fitted one that was
    // read.
    expected[2] = '1';
    EXPECT_EQ(Preferences::GetString("AS_GunUnlocked"), expected);
  }
}

// The writer fits the string too, so a short value never reaches the store: "11" keeps rifles 1
// and 2 and gains 28 zeros.
TEST_F(StaticVariablesTest, WritingAWrongLengthUnlockStringStoresThirtyCharacters) {
  eng::Log::Capture log;
  SV::strUnlockedGun("11");
  EXPECT_EQ(Preferences::GetString("AS_GunUnlocked"), "110000000000000000000000000000");
  EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "unlock string to store \"11\" has 2 characters"));
}

TEST_F(StaticVariablesTest, GunFiveFlagLivesUnderTheEmptyKey) {
  EXPECT_TRUE(SV::gun5unlocked.empty());
  EXPECT_FALSE(Preferences::HasKey(SV::gun5unlocked));
  Preferences::SetString(SV::gun5unlocked, "true");
  EXPECT_EQ(Preferences::GetString(""), "true");
  EXPECT_FALSE(Preferences::HasKey("gun5unlocked"));
}

TEST_F(StaticVariablesTest, LevelPlacementTriesTheListsInOrder) {
  struct Case {
    int level;
    std::string_view scene;
    int index;
  };
  // The index is the level's position in its scene's list, counted from 0. Levels 21, 0 and -3
  // also give index 0, the same as the first level of a scene, so the index alone does not show
  // that a level was found.
  const Case cases[] = {
      {1, "City01_Baking", 0},    {16, "City01_Baking 1", 5}, {2, "City02_Final", 0},
      {20, "City01_Baking 1", 6}, {19, "City01_Baking", 6},   {18, "City02_Final", 5},
      {21, "", 0},                {0, "", 0},                 {-3, "", 0},
      // Only the fourth list holds these; 28 appears twice there and the first position counts.
      {24, "City04_Final", 0},    {28, "City04_Final", 1},    {25, "City04_Final", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    EXPECT_EQ(SV::SceneOfLevel(c.level), c.scene);
    EXPECT_EQ(SV::LevelIndexInScene(c.level), c.index);
  }
}

// The lists are tried in order, so this shows that the first three cover 1 to iTotalLevels between
// them. A level dropped from those lists would fail here even if the fourth list held it.
TEST_F(StaticVariablesTest, EveryLevelIsPlayedInExactlyOneOfTheFirstThreeScenes) {
  for (int level = 1; level <= SV::iTotalLevels; ++level) {
    SCOPED_TRACE(level);
    EXPECT_THAT(SV::SceneOfLevel(level), ::testing::AnyOf("City01_Baking", "City02_Final", "City01_Baking 1"));
  }
}

TEST_F(StaticVariablesTest, BulletHitValuesByRifle) {
  for (int gun = 1; gun <= SV::iTotalGuns; ++gun) {
    SCOPED_TRACE(gun);
    // Values rise by 20 per rifle up to 220 for rifle 11, then stay at 250 from rifle 12 on. The
    // table is indexed from 0, hence gun - 1.
    EXPECT_EQ(SV::_bullethitValues[gun - 1], gun <= 11 ? 20 * gun : 250);
  }
}

// The numbers are fixed, with a gap at 4 between Settings and GamePlay. They also appear in the
// state dump as mGameStateValue, so inserting a state in the middle would change what the dump
// reports.
TEST_F(StaticVariablesTest, GameStateValuesAndNames) {
  struct Case {
    eGameState s;
    int value;
    std::string_view name;
  };
  const Case cases[] = {
      {eGameState::None, 0, "None"},           {eGameState::Menu, 1, "Menu"},
      {eGameState::LevelSelection, 2, "LevelSelection"}, {eGameState::Settings, 3, "Settings"},
      {eGameState::GamePlay, 5, "GamePlay"},   {eGameState::Pause, 6, "Pause"},
      {eGameState::LevelFail, 7, "LevelFail"}, {eGameState::LevelWin, 8, "LevelWin"},
      {eGameState::Help, 9, "Help"},           {eGameState::ThemeSelection, 10, "ThemeSelection"},
      {eGameState::HintPopUP, 11, "HintPopUP"}, {eGameState::Others, 12, "Others"},
      {eGameState::Upgrades, 13, "Upgrades"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<int>(c.s), c.value);
    EXPECT_EQ(eGameStateName(c.s), c.name);
  }
  EXPECT_EQ(eGameStateName(static_cast<eGameState>(4)), "");
}

// Each field first gets a value other than its start value, so one that ResetStatics missed would
// show. The fixture relies on this reset before and after every test; without it, state would leak
// from one test to the next.
TEST_F(StaticVariablesTest, ResetStaticsRestoresEveryInMemoryValue) {
  SV::mGameState = eGameState::GamePlay;
  SV::mDeviceQuality = eDEVICEQUALITY::HighEnd;
  SV::str_SceneToLoad = "City02_Final";
  SV::i_EnemyHealth = 110;
  SV::isShowGuns = true;
  SV::str_DeathReason = SV::kDeathPlayerDead;
  ResetStatics();
  EXPECT_EQ(SV::mGameState, eGameState::None);
  EXPECT_EQ(SV::mDeviceQuality, eDEVICEQUALITY::Low);
  EXPECT_EQ(SV::str_SceneToLoad, "MenuSceneNew");
  EXPECT_EQ(SV::i_EnemyHealth, 7);
  EXPECT_FALSE(SV::isShowGuns);
  EXPECT_EQ(SV::str_DeathReason, "");
}

}  // namespace
