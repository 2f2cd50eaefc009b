// The mission's HUD from its start: help picture, task pop-up, pause, focus loss, the pre-fail
// page, head shots, hits, the rewarded offers and the sound button.
#include <string>
#include <vector>

#include "HudFixture.h"
#include "audio/AudioClip.h"
#include "audio/AudioSource.h"
#include "audio/AudioSystem.h"
#include "gameplay/BleedBehavior.h"
#include "render/NullRenderer.h"
#include "state/SoundsHandler.h"

namespace hud_test {
namespace {

// Plays the mission's HUD by pressing its buttons and stepping the engine, and checks pages,
// clock, game state and coins after each step. StartMission opens the task pop-up with the clock
// at zero, or the help picture first on level 1, and ClosePopup sets the clock running for the
// tests that need play. From there the flow branches to pause, pre-fail, fail or complete pages
// and from some of them to another scene. Tables of whole missions call NewWorld for each row,
// because game state lives in statics and preferences that would carry over.
class MissionFlowTest : public HudFixture {};

TEST_F(MissionFlowTest, StartFillsTheHudAndOpensTheTaskPopUpWithTheClockStopped) {
  AddAdManager();
  // Set after the fixture's constructor has run, since building a new world resets this hook to
  // null.
  UIHandler::levelDifficulty = [] { return std::string("Difficult"); };
  eng::Log::Capture log;
  StartMission({.level = 5, .targets = 4, .task = "Stop the van"});

  EXPECT_EQ(SV::mGameState, eGameState::GamePlay);
  EXPECT_EQ(manager->mi_totalTargetToHit, 4);
  EXPECT_EQ(TextOf("HUD/TargetText"), "Stop the van");
  EXPECT_EQ(TextOf("HUD/MissionText"), "Mission: 5");
  EXPECT_FALSE(Shown("HUD/HintText"));
  // The mission reports the page with level number 1, whatever the level.
  EXPECT_TRUE(log.Contains("----- RunActions pageType=InGame Currentlevelnumber1::"));

  EXPECT_TRUE(Shown("TaskPopup"));
  EXPECT_FLOAT_EQ(engine->clockScale(), 0.f);
  EXPECT_EQ(TextOf("TaskPopup/TaskText"), "Stop the van");
  EXPECT_EQ(TextOf("TaskPopup/TaskNum"), "Mission - 5");
  EXPECT_EQ(TextOf("TaskPopup/Difficulty"), "Difficulty : Difficult");
  EXPECT_EQ(TextOf("TaskPopup/Reward"), "9000");
  EXPECT_EQ(ui->levelreward, 9000);

  // The clock stays stopped however long the pop-up is up.
  const double t = engine->time();
  // Two seconds' worth of steps at clock scale 0 add nothing to the game time.
  Frames(120);
  EXPECT_DOUBLE_EQ(engine->time(), t);

  Press("TaskPopup/Play");
  EXPECT_FALSE(Shown("TaskPopup"));
  EXPECT_FLOAT_EQ(engine->clockScale(), 1.f);
  EXPECT_TRUE(log.Contains("closetask popup"));
  Frames(60);
  // Sixty steps of 1/60 s at scale 1 give one second. The small tolerance is for the rounding of
  // the added steps.
  EXPECT_NEAR(engine->time() - t, 1.0, 1e-4);
}

TEST_F(MissionFlowTest, LevelOneShowsTheHelpForEightSecondsFirst) {
  UIHandler::levelDifficulty = [] { return std::string(); };  // the level page never graded one
  StartMission({.level = 1, .headShotsOnly = true});
  EXPECT_TRUE(Shown("Help"));
  EXPECT_TRUE(Shown("HUD/HintText"));
  EXPECT_FALSE(Shown("TaskPopup"));
  EXPECT_FLOAT_EQ(engine->clockScale(), 1.f);
  // StartMission has already run one frame, so this reaches 475 / 60 = 7.92 s, and the 12 frames
  // below reach 8.12 s. The eight seconds end between the two checks.
  Seconds(7.9);
  EXPECT_TRUE(Shown("Help"));
  EXPECT_FALSE(Shown("TaskPopup"));
  Seconds(0.2);
  EXPECT_FALSE(Shown("Help"));
  EXPECT_TRUE(Shown("TaskPopup"));
  EXPECT_FLOAT_EQ(engine->clockScale(), 0.f);
  // An ungraded difficulty, given as an empty string, is shown as Easy.
  EXPECT_EQ(TextOf("TaskPopup/Difficulty"), "Difficulty : Easy");
  EXPECT_EQ(TextOf("TaskPopup/Reward"), "1170");
}

TEST_F(MissionFlowTest, PausePageStopsTheClockAndKeepsGamePlay) {
  StartMission();
  ClosePopup();
  Press("HUD/PauseButton");
  EXPECT_TRUE(Shown("Pause"));
  EXPECT_FLOAT_EQ(engine->clockScale(), 0.f);
  EXPECT_EQ(SV::mGameState, eGameState::GamePlay);
  Press("Pause/Resume");
  EXPECT_FALSE(Shown("Pause"));
  EXPECT_FLOAT_EQ(engine->clockScale(), 1.f);

  Press("HUD/PauseButton");
  Press("Pause/Home");
  // Home has to restore the clock before it leaves, as the scale belongs to the engine and would
  // stop the next scene too. The scene itself changes on the following frame.
  EXPECT_FLOAT_EQ(engine->clockScale(), 1.f);
  EXPECT_EQ(SceneAfterFrame(), "MenuScene");
}

TEST_F(MissionFlowTest, RetryOnThePausePagePaysTheFailReward) {
  StartMission({.level = 3});
  ClosePopup();
  ui->OnHeadShot();
  Press("HUD/PauseButton");
  Press("Pause/Retry");
  EXPECT_FLOAT_EQ(engine->clockScale(), 1.f);
  EXPECT_FALSE(Shown("Pause"));
  // Retry goes straight to the fail page; the offer to continue is skipped and the reward is paid
  // at once.
  EXPECT_FALSE(Shown("PreFail"));
  EXPECT_TRUE(Shown("LF"));
  EXPECT_EQ(SV::iTotalCoins(), 550);
  // The state is None as soon as the page opens and becomes LevelFail within the next second and a
  // half, so code must not expect LevelFail right after the press.
  EXPECT_EQ(SV::mGameState, eGameState::None);
  Seconds(1.5);
  EXPECT_EQ(SV::mGameState, eGameState::LevelFail);
}

TEST_F(MissionFlowTest, FocusLossDuringPlayOpensThePausePage) {
  struct Case {
    const char* what;
    // A plain function pointer is enough, because the lambdas capture nothing and get the fixture
    // and the handler as arguments.
    void (*setUp)(HudFixture&, UIHandler&);
    bool pauses;
  };
  const Case cases[] = {
      {"playing", [](HudFixture&, UIHandler&) {}, true},
      {"task pop-up up", [](HudFixture&, UIHandler& u) { u.OpenTaskpopup(); }, false},
      {"pre-fail page", [](HudFixture&, UIHandler& u) { u.ShowLevelFail(); }, false},
      {"another state", [](HudFixture&, UIHandler&) { SV::mGameState = eGameState::Menu; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewWorld();
    StartMission();
    ClosePopup();
    c.setUp(*this, *ui);
    // Read after the row's set-up, since an open task pop-up has already stopped the clock. Where
    // no pause is expected, focus loss must leave this value as it was.
    const float scale = engine->clockScale();
    // Gaining focus must do nothing; the pause belongs to the loss that follows.
    engine->BroadcastFocus(true);
    EXPECT_FALSE(Shown("Pause"));
    engine->BroadcastFocus(false);
    EXPECT_EQ(Shown("Pause"), c.pauses);
    EXPECT_FLOAT_EQ(engine->clockScale(), c.pauses ? 0.f : scale);
  }
}

TEST_F(MissionFlowTest, PreFailRingRunsOutIntoTheFailPage) {
  StartMission({.level = 2});
  ClosePopup();
  ui->ShowLevelFail();
  EXPECT_EQ(SV::mGameState, eGameState::None);
  EXPECT_TRUE(Shown("PreFail"));
  EXPECT_FALSE(Shown("HUD"));
  EXPECT_TRUE(ui->prelvlavtive);
  Frames(10);
  // Ten frames take 10 * 0.004 off the full ring, which leaves 0.96.
  EXPECT_NEAR(ui->Colorciecle->fillAmount(), 1.f - 10 * 0.004f, 1e-5);
  // 1 / 0.004 = 250 frames, give or take the rounding of the steps.
  Frames(238);
  EXPECT_TRUE(Shown("PreFail"));
  EXPECT_EQ(SV::iTotalCoins(), 0);
  Frames(3);
  EXPECT_FALSE(Shown("PreFail"));
  EXPECT_FALSE(ui->prelvlavtive);
  EXPECT_TRUE(Shown("LF"));
  EXPECT_EQ(SV::iTotalCoins(), 360);
  // The ring stays at zero for another five seconds, and the fail reward must not be paid a second
  // time.
  Frames(300);
  EXPECT_FLOAT_EQ(ui->Colorciecle->fillAmount(), 0.f);
  EXPECT_EQ(SV::iTotalCoins(), 360);
}

TEST_F(MissionFlowTest, PreFailRingLastsTheSameSecondsAtAnyFrameRate) {
  const double total = 1.0 / UIHandler::kRingLossPerSecond;  // 250 frames at 60 fps
  EXPECT_NEAR(total, 250.0 / 60.0, 1e-4);
  // 29 and 117 frames per second do not divide the duration evenly, so a loss counted per frame
  // instead of per second would show up as a wrong total.
  for (double fps : {29.0, 60.0, 117.0}) {
    SCOPED_TRACE(fps);
    NewWorld();
    StartMission({.level = 2});
    ClosePopup();
    ui->ShowLevelFail();
    // The full ring lasts about 4.17 s, and the seconds left are rounded up to 5.
    EXPECT_EQ(TextOf("PreFail/Ring/Seconds"), "5");
    double t = 0.0;
    std::vector<std::string> shown;
    // The limit of 10 s keeps the loop from running forever if the ring never closes the page.
    while (Shown("PreFail") && t < 10.0) {
      engine->Step(1.0 / fps);
      t += 1.0 / fps;
      const std::string s = TextOf("PreFail/Ring/Seconds");
      // A number is noted only when it changes and while the page is up, so whatever the label
      // holds on the closing frame is left out.
      if (Shown("PreFail") && (shown.empty() || shown.back() != s)) shown.push_back(s);
    }
    // The page can close only on a frame, so it may be late by up to one step: at 29 fps the 121st
    // frame ends at 4.172 s against 4.167 s.
    EXPECT_NEAR(t, total, 1.0 / fps + 1e-6);
    EXPECT_TRUE(Shown("LF"));
    EXPECT_EQ(shown, (std::vector<std::string>{"5", "4", "3", "2", "1"}));
  }
}

TEST(RingCountdown, WholeSecondsLeftRoundUp) {
  const float perSecond = UIHandler::kRingLossPerSecond;
  const std::pair<float, int> cases[] = {{1.f, 5}, {4.f * perSecond, 4}, {4.f * perSecond - 1e-3f, 4},
                                         {3.5f * perSecond, 4}, {0.01f, 1}, {0.f, 0}, {-0.1f, 0}};
  for (const auto& [fill, seconds] : cases) EXPECT_EQ(UIHandler::RingSecondsLeft(fill), seconds) << fill;
}

TEST_F(MissionFlowTest, AMissionEndedUnderTheHelpPictureKeepsItsClock) {
  // The F key fires through the help picture: the last target dies and the complete page opens
  // before the picture's 8 s are up. The picture's timer must not then stop the clock.
  StartMission({.level = 1, .targets = 1});
  Seconds(3);
  ui->ShowLevelComplete();
  EXPECT_FALSE(Shown("Help"));
  // Nine seconds have now passed since the start, one more than the picture's timer, so a timer
  // still running would have opened the pop-up.
  Seconds(6);
  EXPECT_FALSE(Shown("TaskPopup"));
  EXPECT_FLOAT_EQ(engine->clockScale(), 1.f);
  EXPECT_EQ(SV::mGameState, eGameState::LevelWin);
  Press("LC/Home");
  EXPECT_EQ(SceneAfterFrame(), "MenuScene");
}

TEST_F(MissionFlowTest, WatchAndContinueReplaysOnlyAfterAWatchedVideo) {
  // One row: whether an ad network exists, whether its video is watched to the end, and the scene
  // that should be active a frame later.
  struct Case {
    bool network, watched;
    const char* scene;
  };
  for (const Case& c : {Case{false, false, ""}, Case{true, false, ""}, Case{true, true, "LoadingScene"}}) {
    SCOPED_TRACE(std::to_string(c.network) + std::to_string(c.watched));
    NewWorld();
    FakeNetworks net;
    net.watchToEnd = c.watched;
    // A null network stands for having no ad service; the button must then do nothing, as with a
    // video that was broken off.
    AddAdManager(c.network ? &net : nullptr);
    StartMission();
    ClosePopup();
    ads->AdIndexAtVideoRAdsList = 1;  // AdMob's turn
    ui->ShowLevelFail();
    Press("PreFail/Watch");
    EXPECT_EQ(SceneAfterFrame(), c.scene);
    if (!*c.scene) {
      EXPECT_TRUE(Shown("PreFail"));  // the ring runs on
    }
  }
}

TEST_F(MissionFlowTest, RifleFiveGiftIsGivenWhateverTheVideoDoes) {
  // The rifle is given in both rounds. The result of the video decides only whether the player is
  // taken to the menu.
  for (bool watched : {false, true}) {
    SCOPED_TRACE(watched);
    NewWorld();
    FakeNetworks net;
    net.watchToEnd = watched;
    AddAdManager(&net);
    StartMission({.level = 2});
    ClosePopup();
    ads->AdIndexAtVideoRAdsList = 1;
    ui->ShowLevelComplete();
    // The gift box is not up at once with the page, so the test waits before it looks for the
    // button.
    Seconds(1.5);
    ASSERT_TRUE(Shown("LC/GiftBox"));
    Press("LC/GiftBox/Claim");
    EXPECT_TRUE(SV::IsGunUnlocked(5));
    // Guns are counted from one: the fifth character is rifle 5, and the first was unlocked
    // already.
    EXPECT_EQ(SV::strUnlockedGun(), "100010000000000000000000000000");
    EXPECT_EQ(eng::Preferences::GetString(""), "true");
    EXPECT_FALSE(Shown("LC/GiftBox"));
    EXPECT_EQ(SceneAfterFrame(), watched ? "MenuScene" : "");
  }
  // Once claimed, the next mission's complete page has no gift.
  NewWorld();
  // NewWorld has opened a fresh store, so the claim made in the loop is gone. The mark has to be
  // back before StartMission, where the complete page decides about its gift.
  eng::Preferences::SetString("", "true");
  StartMission();
  EXPECT_FALSE(pages.giftBox->selfActive());
}

TEST_F(MissionFlowTest, FreeBulletsOffer) {
  FakeNetworks net;
  AddAdManager(&net);
  StartMission();
  ClosePopup();
  // The turn is set by hand before each of the two videos, so both presses begin with the same
  // network.
  ads->AdIndexAtVideoRAdsList = 1;
  pages.freeBullets->SetActive(true);
  net.watchToEnd = false;
  Press("FreeBullets/Watch");
  // A video that was not finished leaves the offer open, so that the player can try again.
  EXPECT_TRUE(Shown("FreeBullets"));
  EXPECT_FALSE(ui->freebullet);
  ads->AdIndexAtVideoRAdsList = 1;
  net.watchToEnd = true;
  Press("FreeBullets/Watch");
  EXPECT_FALSE(Shown("FreeBullets"));
  EXPECT_TRUE(ui->freebullet);
  // Opened again by hand to show that Close works without any video.
  pages.freeBullets->SetActive(true);
  Press("FreeBullets/Close");
  EXPECT_FALSE(Shown("FreeBullets"));
}

TEST_F(MissionFlowTest, HeadShotBannerRisesAndFades) {
  StartMission();
  ClosePopup();
  ui->OnHeadShot();
  eng::SceneObject* banner = ui->obj_headshotText;
  auto* group = banner->GetComponent<eng::ui::CanvasGroup>();
  EXPECT_EQ(ui->headshotCount, 1);
  EXPECT_FLOAT_EQ(group->alpha, 1.f);
  EXPECT_FLOAT_EQ(banner->transform().localScale().x, 0.f);
  // The rise is measured as a difference from this start, because the local position and the
  // anchored position count from different origins.
  const float y0 = banner->transform().localPosition().y;
  EXPECT_FLOAT_EQ(eng::ui::RectOf(*banner).anchoredPosition().y, -150.f);

  // One moment of the animation with the values expected then.
  struct Sample {
    double at;  // seconds after the head shot
    float scale, alpha, rise;
  };
  // The banner grows in the first second. It rises 500 units from 1.0 s to 4.0 s, so at 1.5 s it
  // has done 500 * 0.5 / 3 = 83.3. The fade runs from 1.5 s to 4.5 s, so at 4.0 s there is 1 - 2.5
  // / 3 = 1/6 left.
  const Sample samples[] = {{1.0, 1.f, 1.f, 0.f}, {1.5, 1.f, 1.f, 83.3f}, {3.0, 1.f, 0.5f, 333.3f},
                            {4.0, 1.f, 1.f / 6, 500.f}, {4.5, 1.f, 0.f, 500.f}};
  double done = 0;
  for (const Sample& s : samples) {
    SCOPED_TRACE(s.at);
    // Sample times count from the head shot, so only the part since the last sample is stepped.
    Seconds(s.at - done);
    done = s.at;
    // One frame of slack: tweens made during a frame count from the next.
    EXPECT_NEAR(banner->transform().localScale().x, s.scale, 0.02f);
    EXPECT_NEAR(group->alpha, s.alpha, 0.01f);
    EXPECT_NEAR(banner->transform().localPosition().y - y0, s.rise, 3.f);
  }
  EXPECT_FLOAT_EQ(eng::ui::RectOf(*banner).anchoredPosition().y, 350.f);

  // Another head shot restarts the banner from its place.
  ui->OnHeadShot();
  EXPECT_EQ(ui->headshotCount, 2);
  Seconds(4.5);
  // From -150 the rise of 500 ends at 350 again; a second rise added to the first would end at
  // 850.
  EXPECT_FLOAT_EQ(eng::ui::RectOf(*banner).anchoredPosition().y, 350.f);
}

TEST_F(MissionFlowTest, PlayerHitSetsHealthAndBlood) {
  auto* bleed = engine->CreateObject("Bleed")->AddComponent<BleedBehavior>();
  StartMission();
  ClosePopup();
  eng::Log::Capture log;
  // The message carries the health left as text, out of 100: 40 fills the bar to 0.4 and sets the
  // blood to the rest, 0.6.
  ui->sceneObject().DeliverMessage("PlayerGetHit", "40");
  EXPECT_FLOAT_EQ(ui->_PlayerHeathProgressBar->fillAmount(), 0.4f);
  EXPECT_FLOAT_EQ(BleedBehavior::BloodAmount, 0.6f);
  Frames(1);  // the overlay follows, fading
  EXPECT_NEAR(bleed->strength(), 0.6f, 0.01f);
  // The overlay took the full amount and has already begun to fade within the same frame, hence
  // close to 0.6 but below it.
  EXPECT_LT(bleed->strength(), 0.6f);
  ui->PlayerGetHit(-20);  // fills stay within 0..1
  EXPECT_FLOAT_EQ(ui->_PlayerHeathProgressBar->fillAmount(), 0.f);
  ui->sceneObject().DeliverMessage("PlayerGetHit", "forty");
  // Text that is not a number is reported as an error and the bar keeps the value of the call
  // before.
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "PlayerGetHit: \"forty\""));
  EXPECT_FLOAT_EQ(ui->_PlayerHeathProgressBar->fillAmount(), 0.f);
}

// A sound manager as the start-up scene holds it, with silent clips.
SoundsHandler* AddSoundsHandler(eng::Engine& engine) {
  // Holds until the function returns, so that the sources and clips are assigned before the
  // handler starts up.
  eng::Engine::Batch batch(engine);
  eng::SceneObject* root = engine.CreateObject("SoundsHandler");
  auto* music = engine.CreateObject("BG", &root->transform())->AddComponent<eng::AudioSource>();
  // Neither source may begin to play on its own; the handler decides what is heard.
  music->SetPlayWhenCreated(false);
  auto* fx = engine.CreateObject("FX", &root->transform())->AddComponent<eng::AudioSource>();
  fx->SetPlayWhenCreated(false);
  auto* s = root->AddComponent<SoundsHandler>();
  s->_BGSoundsource = music;
  s->_EffectsSoundssource = fx;
  s->_BGSounds = {eng::AudioClip::Silent("menu", 60, 8000), eng::AudioClip::Silent("gameplay", 60, 8000)};
  s->_ButtonSound = eng::AudioClip::Silent("button", 0.2, 8000);
  s->_LFSound = eng::AudioClip::Silent("lf", 0.2, 8000);
  s->_LCSound = eng::AudioClip::Silent("lc", 0.2, 8000);
  return s;
}

TEST_F(MissionFlowTest, SoundButtonTogglesTheSettingAndRelabelsAfterATenthOfASecond) {
  // Added before the mission is built, since the mission's start is what switches the track.
  SoundsHandler* sound = AddSoundsHandler(*engine);
  StartMission();
  // The start switched to the gameplay track and left the setting on.
  EXPECT_EQ(sound->mState, eBGSoundSource::GamePlay);
  EXPECT_EQ(SV::iSoundStatus(), 1);
  ClosePopup();
  Press("HUD/PauseButton");
  // The label names what a press will do and not the present state, so it reads "Sound Off" while
  // the sound is on.
  EXPECT_EQ(TextOf("Pause/Sound/Label"), "Sound Off");
  Press("Pause/Sound");
  // Pressing the sound button also sets the clock running again, although the page was opened by a
  // pause.
  EXPECT_FLOAT_EQ(engine->clockScale(), 1.f);
  EXPECT_EQ(SV::iSoundStatus(), 0);
  // Five frames are 0.083 s and two more make 0.117 s, on either side of the tenth of a second.
  // The setting itself has changed at once, only the label lags.
  Frames(5);
  EXPECT_EQ(TextOf("Pause/Sound/Label"), "Sound Off");
  Frames(2);
  EXPECT_EQ(TextOf("Pause/Sound/Label"), "Sound On");
  Press("Pause/Sound");
  Seconds(0.2);
  EXPECT_EQ(SV::iSoundStatus(), 1);
  EXPECT_EQ(TextOf("Pause/Sound/Label"), "Sound Off");
}

TEST_F(MissionFlowTest, WithoutASoundManagerTheSettingIsLeftAlone) {
  StartMission();
  EXPECT_EQ(SV::iSoundStatus(), 1);
  NewWorld();
  // Written after NewWorld, which resets the saved settings, and before StartMission, which reads
  // this one.
  SV::iSoundStatus(0);
  SoundsHandler* sound = AddSoundsHandler(*engine);
  StartMission();
  // Off: the track is not switched.
  EXPECT_NE(sound->mState, eBGSoundSource::GamePlay);
  EXPECT_EQ(SV::iSoundStatus(), 0);
}

TEST_F(MissionFlowTest, InstanceFollowsEnableAndDisable) {
  StartMission();
  EXPECT_EQ(UIHandler::Instance, ui);
  canvas->SetActive(false);
  // The pointer is cleared when the canvas is switched off and not only when it is destroyed, so
  // callers must check it for null.
  EXPECT_EQ(UIHandler::Instance, nullptr);
  canvas->SetActive(true);
  EXPECT_EQ(UIHandler::Instance, ui);
  engine->Destroy(canvas);
  // Destruction takes effect with the next frame, so the pointer is checked only after a step.
  Frames(1);
  EXPECT_EQ(UIHandler::Instance, nullptr);
}

}  // namespace
}  // namespace hud_test
