/*
 * Drives a SoundsHandler inside a stepped engine and checks what it does to its music source, its
 * effects source, the listener volume and the audio system's record of played clips. Most tests
 * call Create, request a track or an effect, move time forward with Seconds, and then compare
 * volumes or play counts. The stored sound setting comes from StaticVariables, so a test that
 * needs a certain setting at creation writes it before Create. Time advances in frames of 1/60
 * second that the test steps itself, so the fade figures can be worked out by counting frames.
 */
#include "state/SoundsHandler.h"

#include <map>

#include <gtest/gtest.h>

#include "StateFixture.h"
#include "audio/AudioListener.h"
#include "audio/AudioSystem.h"
#include "core/Log.h"
#include "state/StaticVariables.h"
#include "runtime/StandardServices.h"

using eng::AudioClip;
using eng::AudioListener;
using SV = StaticVariables;

namespace {

// A sound manager as a scene sets one up: music and effects sources on child objects, silent
// clips, the music long enough to keep playing through a test.
class SoundsHandlerTest : public StateFixture {
 protected:
  // The base fixture has already built the engine, so the services can be added to it here. The
  // audio pointer kept from them is where the tests look up which clips were played.
  SoundsHandlerTest() {
    audio = eng::AddStandardServices(engine).audio;
  }

  // The fields have to be filled while the batch is still open. MissingSceneDataIsLoggedAndSkipped
  // opens no batch, and there the handler already reports its missing music source from
  // AddComponent; here the batch closes on return, after the sources and clips are in place, and
  // the volumes are set by the time the caller gets the pointer.
  SoundsHandler* Create() {
    eng::Engine::Batch batch(engine);
    root = engine.CreateObject("SoundsHandler");
    auto* music = engine.CreateObject("BGSound", &root->transform())->AddComponent<eng::AudioSource>();
    music->SetLoop(true);
    music->SetPlayWhenCreated(false);
    auto* effects = engine.CreateObject("EffectsSound", &root->transform())->AddComponent<eng::AudioSource>();
    effects->SetPlayWhenCreated(false);
    auto* s = root->AddComponent<SoundsHandler>();
    s->_BGSoundsource = music;
    s->_EffectsSoundssource = effects;
    // Order matters: the first clip is the one expected for Menu, the second the one for GamePlay.
    s->_BGSounds = {Clip("menu", 60.0), Clip("gameplay", 60.0)};
    s->_ButtonSound = Clip("button");
    s->_LFSound = Clip("lf");
    s->_LCSound = Clip("lc");
    s->_Carchange = Clip("carchange");
    s->_HitWall = Clip("hitwall");
    // The clips of a list carry numbered names, so a test can match the list by its prefix and
    // still count each clip separately.
    s->_CrashSounds = {Clip("crash0"), Clip("crash1"), Clip("crash2")};
    s->_Hit = {Clip("hit0"), Clip("hit1")};
    return s;
  }
  static eng::AudioClipPtr Clip(const std::string& name, double seconds = 0.5) {
    return AudioClip::Silent(name, seconds, 8000);
  }
  // Adding 0.5 before the cast rounds to the nearest frame, since a product such as 3.1 * 60 may
  // land just under the whole number. 1.5 s gives 90 frames and 3.1 s gives 186.
  void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }
  // Needs a live handler: Instance is null once the handler's object has been destroyed and a
  // frame has passed.
  float MusicVolume() const { return SoundsHandler::Instance->_BGSoundsource->volume(); }

  eng::AudioSystem* audio = nullptr;
  // Create overwrites this, so a loop destroys the old object before it calls Create again.
  eng::SceneObject* root = nullptr;
};

TEST_F(SoundsHandlerTest, CreationAppliesTheStoredSetting) {
  struct Case {
    int stored;  // -1: absent (a fresh install)
    float effects, bg;
  };
  // The absent case has to come first, because the later cases write the setting and it stays in
  // the store until the test ends. Each pass ends with a destroy and one frame, so the next
  // handler starts with Instance cleared.
  for (const Case c : {Case{-1, 1.f, 0.5f}, Case{1, 1.f, 0.5f}, Case{0, 0.f, 0.f}}) {
    SCOPED_TRACE(c.stored);
    if (c.stored >= 0) SV::iSoundStatus(c.stored);
    auto* s = Create();
    EXPECT_EQ(SoundsHandler::Instance, s);
    EXPECT_TRUE(root->keptAlive());
    EXPECT_EQ(s->mState, eBGSoundSource::NOSound);
    EXPECT_FLOAT_EQ(s->_EffectsSoundssource->volume(), c.effects);
    EXPECT_FLOAT_EQ(s->BGVolume, c.bg);
    EXPECT_FLOAT_EQ(s->_BGSoundsource->volume(), c.bg);
    engine.Destroy(root);
    Frames(1);
    EXPECT_EQ(SoundsHandler::Instance, nullptr);
  }
}

// The target is 0.5 and the fade lasts 180 frames, so each frame adds about 0.0028. After 90
// frames the volume is near 0.25, and the tolerance of 0.01 allows for a shift of about three
// frames.
TEST_F(SoundsHandlerTest, NewTrackStartsSilentAndFadesInLinearlyOverThreeSeconds) {
  auto* s = Create();
  eng::Log::Capture log;
  s->OnChangeBGSound(eBGSoundSource::Menu);
  // The message joins the requested track to the current state. It still names NOSound here, so it
  // has to be logged before mState changes.
  EXPECT_TRUE(log.Contains("mSourceMenumStateNOSound"));
  EXPECT_EQ(s->mState, eBGSoundSource::Menu);
  EXPECT_EQ(s->_BGSoundsource->clip()->name(), "menu");
  EXPECT_TRUE(s->_BGSoundsource->isPlaying());
  EXPECT_FLOAT_EQ(MusicVolume(), 0.f);
  Seconds(1.5);
  EXPECT_NEAR(MusicVolume(), 0.25f, 0.01f);
  Seconds(1.5);
  EXPECT_FLOAT_EQ(MusicVolume(), 0.5f);
  // Another second past the end shows that the volume rests at its target.
  Seconds(1);
  EXPECT_FLOAT_EQ(MusicVolume(), 0.5f);
  EXPECT_EQ(audio->CountPlayed("menu"), 1u);
}

TEST_F(SoundsHandlerTest, FadeInTargetByTrackAndSetting) {
  struct Case {
    eBGSoundSource track;
    int status;
    float target;
  };
  const Case cases[] = {
      {eBGSoundSource::Menu, 1, 0.5f},
      {eBGSoundSource::GamePlay, 1, 0.7f},
      {eBGSoundSource::GamePlay, 0, 0.f},
      {eBGSoundSource::Menu, 0, 0.f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(eBGSoundSourceName(c.track)) + std::to_string(c.status));
    SV::iSoundStatus(c.status);
    auto* s = Create();
    s->OnChangeBGSound(c.track);
    // BGVolume holds the target as soon as the request returns, while the source's own volume
    // takes three seconds to reach it. The 3.1 s below are 186 frames, six more than the fade
    // needs.
    EXPECT_FLOAT_EQ(s->BGVolume, c.target);
    Seconds(3.1);
    EXPECT_FLOAT_EQ(MusicVolume(), c.target);
    engine.Destroy(root);
    Frames(1);
  }
}

TEST_F(SoundsHandlerTest, RequestingThePlayingTrackNeitherRestartsNorFades) {
  auto* s = Create();
  s->OnChangeBGSound(eBGSoundSource::GamePlay);
  Seconds(1.5);
  // Halfway to 0.7 this is about 0.35. A restarted track would drop to 0 and add a second play,
  // and both are checked below.
  const float midFade = MusicVolume();
  const float position = s->_BGSoundsource->time();
  eng::Log::Capture log;
  s->OnChangeBGSound(eBGSoundSource::GamePlay);
  EXPECT_TRUE(log.Contains("mSourceGamePlaymStateGamePlay"));
  EXPECT_FLOAT_EQ(MusicVolume(), midFade);
  EXPECT_GE(s->_BGSoundsource->time(), position);
  // The fade under way goes on to its end on its own schedule.
  Seconds(1.5);
  EXPECT_FLOAT_EQ(MusicVolume(), 0.7f);
  EXPECT_EQ(audio->CountPlayed("gameplay"), 1u);
}

TEST_F(SoundsHandlerTest, SwitchingTracksAndStopping) {
  auto* s = Create();
  s->OnChangeBGSound(eBGSoundSource::Menu);
  Seconds(3.1);
  s->OnChangeBGSound(eBGSoundSource::GamePlay);
  EXPECT_EQ(s->_BGSoundsource->clip()->name(), "gameplay");
  EXPECT_FLOAT_EQ(MusicVolume(), 0.f) << "the new track starts from silence";
  Seconds(3.1);
  EXPECT_FLOAT_EQ(MusicVolume(), 0.7f);
  // Stopping puts the state back to NOSound, so the Menu request that follows counts as a change
  // and plays the clip a second time.
  s->OnChangeBGSound(eBGSoundSource::NOSound);
  EXPECT_EQ(s->mState, eBGSoundSource::NOSound);
  EXPECT_FALSE(s->_BGSoundsource->isPlaying());
  s->OnChangeBGSound(eBGSoundSource::Menu);
  EXPECT_EQ(audio->CountPlayed("menu"), 2u);
}

TEST_F(SoundsHandlerTest, FadeOutAndAStoppedClockHoldsTheFade) {
  auto* s = Create();
  s->OnChangeBGSound(eBGSoundSource::Menu);
  Seconds(3.1);
  s->FadeVolumeOfBG(true);
  Seconds(1.5);
  EXPECT_NEAR(MusicVolume(), 0.25f, 0.01f);
  // At scale 0 the 120 frames stepped here add nothing to the fade. The 1.5 s before the stop and
  // the 1.6 s after it make 3.1 s, just enough to finish.
  engine.SetClockScale(0.f);
  Seconds(2);
  EXPECT_NEAR(MusicVolume(), 0.25f, 0.01f);
  engine.SetClockScale(1.f);
  Seconds(1.6);
  EXPECT_FLOAT_EQ(MusicVolume(), 0.f);
}

TEST_F(SoundsHandlerTest, ANewFadeReplacesTheOneUnderWay) {
  auto* s = Create();
  s->OnChangeBGSound(eBGSoundSource::Menu);
  Seconds(1.5);
  s->FadeVolumeOfBG(true);  // from about 0.25 down to 0
  // The fade-in still has 1.5 s to run at this point. Two live fades would both write the same
  // volume, so a count of one shows that the first is gone.
  EXPECT_EQ(eng::Tween::Count(root), 1);
  Seconds(3.1);
  EXPECT_FLOAT_EQ(MusicVolume(), 0.f);
}

TEST_F(SoundsHandlerTest, TogglingTwiceFromOnReturnsToOn) {
  auto* s = Create();
  eng::Log::Capture log;
  s->ChangeSoundState();
  EXPECT_EQ(SV::iSoundStatus(), 0);
  EXPECT_FLOAT_EQ(AudioListener::volume(), 0.f);
  // Turning sound off silences the listener and leaves the music source at its own volume, so
  // turning it on again needs no new fade.
  EXPECT_FLOAT_EQ(MusicVolume(), 0.5f);
  s->ChangeSoundState();
  EXPECT_EQ(SV::iSoundStatus(), 1);
  EXPECT_FLOAT_EQ(AudioListener::volume(), 1.f);
  EXPECT_FLOAT_EQ(MusicVolume(), 0.5f);
  std::vector<std::string> lines;
  for (const auto& l : log.lines()) lines.push_back(l.text);
  // Each toggle logs the setting before and after the change: 1 then 0, and on the second call 0
  // then 1.
  EXPECT_EQ(lines, (std::vector<std::string>{"Sound1", "Sound0", "Sound0", "Sound1"}));
}

// A toggle that tested for zero would take 5 as on and store 0. Expecting 1 ties the check to the
// value 1.
TEST_F(SoundsHandlerTest, ToggleTreatsAnyValueButOneAsOff) {
  SV::iSoundStatus(5);
  auto* s = Create();
  s->ChangeSoundState();
  EXPECT_EQ(SV::iSoundStatus(), 1);
  EXPECT_FLOAT_EQ(AudioListener::volume(), 1.f);
}

// A muted effect is still recorded as played; the recorded volume of 0 shows the mute, not a
// missing event.
TEST_F(SoundsHandlerTest, EffectsStillPlayButInaudibleWhenToggledOff) {
  auto* s = Create();
  s->ChangeSoundState();
  s->OnPlayEffect(eEffectSoundSource::Button);
  const eng::PlayEvent* e = audio->LastPlayed("button");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->object, "EffectsSound");
  EXPECT_TRUE(e->oneShot);
  EXPECT_FLOAT_EQ(e->volume, 0.f);
}

TEST_F(SoundsHandlerTest, EachEffectPlaysItsClipOnceOnTheEffectsSource) {
  struct Case {
    eEffectSoundSource effect;
    std::string clipPrefix;
  };
  const Case cases[] = {
      {eEffectSoundSource::Button, "button"},   {eEffectSoundSource::LevelFail, "lf"},
      {eEffectSoundSource::LevelComplete, "lc"}, {eEffectSoundSource::Carchange, "carchange"},
      {eEffectSoundSource::Crash, "crash"},     {eEffectSoundSource::hit, "hit"},
      {eEffectSoundSource::hitwall, "hitwall"},
  };
  auto* s = Create();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clipPrefix);
    audio->ClearPlayed();
    s->OnPlayEffect(c.effect);
    ASSERT_EQ(audio->played().size(), 1u);
    const auto& e = audio->played().front();
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test: "crash" accepts crash0, crash1 and crash2.
    EXPECT_EQ(e.clip.rfind(c.clipPrefix, 0), 0u) << e.clip;
    EXPECT_EQ(e.object, "EffectsSound");
    EXPECT_TRUE(e.oneShot);
  }
  // The direct calls do the same as their requests.
  audio->ClearPlayed();
  s->PlayButtonSound();
  s->PlayLevelFail();
  s->PlayLevelComplete();
  s->PlayCarchange();
  EXPECT_EQ(audio->CountPlayed("button") + audio->CountPlayed("lf") + audio->CountPlayed("lc") +
                audio->CountPlayed("carchange"),
            4u);
}

TEST_F(SoundsHandlerTest, NoSoundAndUnknownEffectsPlayNothing) {
  auto* s = Create();
  eng::Log::Capture log;
  // Both 0 and 8 play nothing, but 8 is reported as unknown while 0 passes without that warning.
  for (int v : {0, 8, -1, 100}) s->OnPlayEffect(static_cast<eEffectSoundSource>(v));
  EXPECT_EQ(audio->playedTotal(), 0u);
  EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "SoundsHandler: unknown effect 8; nothing played"));
  EXPECT_FALSE(log.Contains("unknown effect 0"));
}

TEST_F(SoundsHandlerTest, RandomEffectsChooseEveryClipOfTheirList) {
  auto* s = Create();
  for (int i = 0; i < 300; ++i) s->PlayCarCrash();
  std::map<std::string, size_t> counts;
  for (const auto& e : audio->played()) ++counts[e.clip];
  ASSERT_EQ(counts.size(), 3u);
  // 300 plays over three clips average 100 each, with a standard deviation of about 8. The limits
  // lie nearly five deviations away, so an even random choice hardly ever fails here.
  for (const auto& [clip, n] : counts) {
    EXPECT_GT(n, 60u) << clip;
    EXPECT_LT(n, 140u) << clip;
  }
}

TEST_F(SoundsHandlerTest, MissingSceneDataIsLoggedAndSkipped) {
  eng::Log::Capture log;
  eng::SceneObject* go = engine.CreateObject("bare");
  auto* s = go->AddComponent<SoundsHandler>();  // no sources, no clips
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "SoundsHandler: no music source"));
  s->OnChangeBGSound(eBGSoundSource::Menu);
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "SoundsHandler: no music track for source Menu"));
  s->OnPlayEffect(eEffectSoundSource::hit);
  EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "SoundsHandler: _Hit is empty; nothing played"));
  s->ChangeSoundState();
  EXPECT_FLOAT_EQ(AudioListener::volume(), 0.f) << "the listener still follows the setting";
  EXPECT_EQ(audio->playedTotal(), 0u);
}

TEST_F(SoundsHandlerTest, MusicKeepsPlayingAcrossASceneLoad) {
  engine.RegisterScene("MenuScene", 1, [] {});
  auto* s = Create();
  s->OnChangeBGSound(eBGSoundSource::Menu);
  Seconds(1);
  engine.LoadScene("MenuScene");
  // With the second before the load this makes 3.1 s, so a fade begun in the old scene has to
  // finish in the new one. The play count of one shows that the track was not started again.
  Seconds(2.1);
  ASSERT_EQ(SoundsHandler::Instance, s);
  EXPECT_TRUE(s->_BGSoundsource->isPlaying());
  EXPECT_FLOAT_EQ(MusicVolume(), 0.5f);
  EXPECT_EQ(audio->CountPlayed("menu"), 1u);
}

}  // namespace

#include "core/ScriptCommands.h"
#include "state/RegisterStateDump.h"

namespace {

TEST_F(SoundsHandlerTest, DumpSectionShowsTheTrackAndVolumes) {
  // Registered before a handler exists: the first Build reports no instance, and the later one
  // picks up the new handler without another registration.
  RegisterStateDump();
  EXPECT_EQ(eng::StateDump::Build().at("SoundsHandler").at("Instance"), false);
  auto* s = Create();
  s->OnChangeBGSound(eBGSoundSource::GamePlay);
  auto j = eng::StateDump::Build().at("SoundsHandler");
  EXPECT_EQ(j.at("mState"), "GamePlay");
  EXPECT_EQ(j.at("mStateValue"), 1);
  // No frame has passed since the request, so the fade is still running although BGVolume already
  // holds its target.
  EXPECT_EQ(j.at("fading"), true);
  EXPECT_EQ(j.at("musicClip"), "gameplay");
  EXPECT_NEAR(j.at("BGVolume").get<float>(), 0.7f, 1e-6);
  EXPECT_EQ(j.at("listenerVolume"), 1.0);
  // Registration goes through static calls and not through the fixture's engine, so the sections
  // are taken out here to keep them from later tests in the same process.
  eng::StateDump::Unregister("SoundsHandler");
  eng::StateDump::Unregister("StaticVariables");
}

}  // namespace
