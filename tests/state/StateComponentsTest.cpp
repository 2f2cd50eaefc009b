/*
 * Checks the small components that set game-wide state when a scene starts, and the dump section
 * that reports such state. The usual course is to set the device facts, create the component, step
 * a frame so its first-frame work runs, and compare the statics it wrote. Tests that loop over
 * cases destroy the object and call ResetStatics themselves, because the fixture resets only
 * before and after a whole test.
 */
#include <gtest/gtest.h>

#include "StateFixture.h"
#include "core/ScriptCommands.h"
#include "prefs/Preferences.h"
#include "state/GameVar.h"
#include "state/PersistAcrossScenes.h"
#include "state/QualitySettingsInGame.h"
#include "render/RenderQuality.h"
#include "state/RegisterStateDump.h"
#include "state/StaticVariables.h"

using SV = StaticVariables;

namespace {

class StateComponents : public StateFixture {};

// Each limit belongs to the lower rating: 512 MB is still Low and 513 is Medium, 1024 is still
// Medium and 1025 is HighEnd. Medium and HighEnd share quality level 3, so in this table only the
// rating tells them apart.
TEST_F(StateComponents, DeviceRatingAndQualityLevelByGraphicsMemory) {
  struct Case {
    int megabytes;
    eDEVICEQUALITY rating;
    int qualityLevel;
  };
  const Case cases[] = {
      {256, eDEVICEQUALITY::Low, 0},      {512, eDEVICEQUALITY::Low, 0},
      {513, eDEVICEQUALITY::Medium, 3},   {1024, eDEVICEQUALITY::Medium, 3},
      {1025, eDEVICEQUALITY::HighEnd, 3}, {8192, eDEVICEQUALITY::HighEnd, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.megabytes);
    eng::SystemInfo::SetGraphicsMemorySize(c.megabytes);
    // No case expects level 5, so a component that left the level alone would fail.
    eng::QualitySettings::SetQualityLevel(5);
    auto* go = engine.CreateObject("quality");
    go->AddComponent<QualitySettingsInGame>();
    EXPECT_EQ(SV::mDeviceQuality, eDEVICEQUALITY::Low) << "rated before OnFirstFrame";
    Frames(1);
    EXPECT_EQ(SV::mDeviceQuality, c.rating);
    EXPECT_EQ(eng::QualitySettings::GetQualityLevel(), c.qualityLevel);
    // The renderer draws less at the low level, and everything above it.
    const bool low = c.qualityLevel == QualitySettingsInGame::kLowQualityLevel;
    EXPECT_EQ(eng::RenderQuality::Current().drawDistance, low ? QualitySettingsInGame::kLowDrawDistance : 0.f);
    EXPECT_EQ(eng::RenderQuality::Current().detailLevel, low ? eng::RenderQuality::kLowestDetail : eng::RenderQuality::kFullDetail);
    EXPECT_EQ(eng::RenderQuality::Current().particleBudget, low ? QualitySettingsInGame::kLowParticleBudget : 1.f);
    // The 3D view starts smaller at the low level; every level may go lower to hold the rate.
    EXPECT_EQ(eng::RenderQuality::Current().renderScale, low ? QualitySettingsInGame::kLowRenderScale : 1.f);
    EXPECT_EQ(eng::RenderQuality::Current().lowestRenderScale,
              low ? QualitySettingsInGame::kLowLowestRenderScale : QualitySettingsInGame::kLowestRenderScale);
    EXPECT_LT(eng::RenderQuality::Current().lowestRenderScale, eng::RenderQuality::Current().renderScale);
    engine.Destroy(go);
    Frames(1);
    // Without this, the rating left by a Medium case would fail the next pass at its check for Low
    // before the first frame.
    ResetStatics();
  }
}

TEST_F(StateComponents, RatingNoneLeavesTheQualityLevel) {
  auto* q = engine.CreateObject("quality")->AddComponent<QualitySettingsInGame>();
  // The component rates the device on its first frame, so that frame has to pass before the values
  // below are set. Otherwise the rating would replace None before the direct call is made.
  Frames(1);
  eng::QualitySettings::SetQualityLevel(2);
  SV::mDeviceQuality = eDEVICEQUALITY::None;
  eng::RenderQuality::Current().drawDistance = 55.f;
  q->SetQualitySettings();
  EXPECT_EQ(eng::QualitySettings::GetQualityLevel(), 2);
  EXPECT_EQ(eng::RenderQuality::Current().drawDistance, 55.f);
}

TEST_F(StateComponents, ControlSchemeByPlatformAndTestFlag) {
  struct Case {
    eng::RuntimePlatform platform;
    bool isTest;
    int scheme;
  };
  // Android or the test flag is enough by itself for scheme 3; the desktop and headless players
  // without the flag get scheme 1.
  const Case cases[] = {
      {eng::RuntimePlatform::LinuxPlayer, false, 1}, {eng::RuntimePlatform::Headless, false, 1},
      {eng::RuntimePlatform::Android, false, 3},     {eng::RuntimePlatform::LinuxPlayer, true, 3},
      {eng::RuntimePlatform::Android, true, 3},
  };
  for (const auto& c : cases) {
    // Packs both inputs into one number for the failure message: the last digit is the flag, the
    // digits before it the platform's value.
    SCOPED_TRACE(static_cast<int>(c.platform) * 10 + c.isTest);
    eng::SystemInfo::SetPlatform(c.platform);
    auto* go = engine.CreateObject("gamevar");
    auto* gv = go->AddComponent<GameVar>();
    // The flag is set after creation but before the first frame, which is when the scheme is
    // chosen. Set after Frames(1), it would come too late to count.
    gv->Is_Test = c.isTest;
    EXPECT_EQ(GameVar::myScript, gv) << "set when created";
    EXPECT_EQ(GameVar::GameControlles, 0) << "before OnFirstFrame";
    Frames(1);
    EXPECT_EQ(GameVar::GameControlles, c.scheme);
    engine.Destroy(go);
    Frames(1);
    EXPECT_EQ(GameVar::myScript, nullptr) << "a destroyed instance is not reachable";
    ResetStatics();
  }
}

TEST_F(StateComponents, PersistAcrossScenesKeepsItsObjectThroughALoad) {
  eng::SceneObject* kept = nullptr;
  eng::SceneObject* dropped = nullptr;
  engine.RegisterScene("A", 0, [&] {
    kept = engine.CreateObject("kept");
    kept->AddComponent<PersistAcrossScenes>();
    dropped = engine.CreateObject("dropped");
  });
  engine.RegisterScene("B", 1, [] {});
  engine.LoadScene("A");
  Frames(1);
  EXPECT_TRUE(kept->keptAlive());
  EXPECT_FALSE(dropped->keptAlive());
  engine.LoadScene("B");
  Frames(2);
  // Looks the objects up by name because the pointers from scene A may no longer be valid: dropped
  // does not survive the load.
  EXPECT_NE(engine.FindByName("kept"), nullptr);
  EXPECT_EQ(engine.FindByName("dropped"), nullptr);
}

TEST_F(StateComponents, DumpSectionUsesTheGameFieldNames) {
  RegisterStateDump();
  SV::iTotalCoins(1200);
  // Rifle 1 is owned from the start, so this gives two ones followed by 28 zeros. The selected
  // rifle stays 1, since unlocking does not select.
  SV::UnlockGun(2);
  eng::Preferences::SetString(SV::gun5unlocked, "false");
  SV::mGameState = eGameState::LevelWin;
  SV::str_DeathReason = SV::kDeathEnemyEscaped;
  auto j = eng::StateDump::Build().at("StaticVariables");
  EXPECT_EQ(j.at("iTotalCoins"), 1200);
  EXPECT_EQ(j.at("iSelectedGun"), 1);
  EXPECT_EQ(j.at("strUnlockedGun"), "110000000000000000000000000000");
  EXPECT_EQ(j.at("iSoundStatus"), 1);
  EXPECT_EQ(j.at("gun5unlocked"), "false");
  EXPECT_EQ(j.at("mGameState"), "LevelWin");
  EXPECT_EQ(j.at("mGameStateValue"), 8);
  EXPECT_EQ(j.at("str_SceneToLoad"), "MenuSceneNew");
  EXPECT_EQ(j.at("i_EnemyHealth"), 7);
  EXPECT_EQ(j.at("isShowGuns"), false);
  EXPECT_EQ(j.at("str_DeathReason"), "Enemy Escaped..!!");
  // These are checked for presence only, so their values may change without failing this test.
  for (const char* key : {"iTotalDiamond", "iUnlockLevels", "iCurrentLevel", "mDeviceQuality", "GameControlles"})
    EXPECT_TRUE(j.contains(key)) << key;
  eng::StateDump::Unregister("StaticVariables");
}

}  // namespace
