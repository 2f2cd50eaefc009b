// Audio sources over frames with the null backend: positions, ends, loops, pitch, one-shots,
// volumes, pauses, lifecycle, and what the system records.
#include <cmath>

#include "AudioTestSupport.h"
#include "core/Log.h"
#include "core/ScriptCommands.h"

using eng::AudioClip;
using eng::AudioListener;
using eng::AudioSource;
using eng::Log;
using eng::LogLevel;

namespace audio_test {
namespace {

// 0.31 s lies between frames 18 (0.300 s) and 19 (0.317 s) at 60 frames a second.
eng::AudioClipPtr Clip031() { return AudioClip::Silent("c031", 0.31); }

class AudioSourceTest : public AudioFixture {};

// Both sides of the end are checked, one frame apart. A frame moves the clip by kDt times pitch:
// at double speed 9 frames reach 0.30 s and 10 reach 0.333 s, past the 0.31 s length; at half
// speed 37 frames reach 0.308 s and 38 reach 0.317 s.
TEST_F(AudioSourceTest, ClipEndsAfterItsLengthScaledByPitchUnlessLooping) {
  struct Case {
    const char* what;
    bool loop;
    float pitch;
    int stillPlayingAt;  // frames after Play
    // Frame by which the clip has ended, or -1 for a loop, which skips the end checks below.
    int endedAt;
  };
  const Case cases[] = {
      {"plain", false, 1.f, 18, 19},
      {"double speed", false, 2.f, 9, 10},     // 0.155 s of real time
      {"half speed", false, 0.5f, 37, 38},     // 0.62 s
      {"looping", true, 1.f, 500, -1},
      {"looping fast", true, 3.f, 500, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto* s = Source(c.what, Clip031());
    s->SetLoop(c.loop);
    s->SetPitch(c.pitch);
    s->Play();
    Frames(c.stillPlayingAt);
    EXPECT_TRUE(s->isPlaying());
    // The remainder wraps the position of a loop and leaves a position short of the end as it is:
    // 500 frames at pitch 1 are 8.333 s, which is 26 rounds of 0.31 s plus 0.273 s.
    const double expected = std::fmod(c.stillPlayingAt * kDt * c.pitch, s->clip()->lengthSeconds());
    EXPECT_NEAR(s->time(), expected, 1e-4);
    if (c.endedAt > 0) {
      Frames(c.endedAt - c.stillPlayingAt);
      EXPECT_FALSE(s->isPlaying());
      // An ended clip goes back to zero and leaves the list of playing sounds, instead of resting
      // at its length.
      EXPECT_FLOAT_EQ(s->time(), 0.f);
      EXPECT_TRUE(audio->playingOn(*s).empty());
    }
    s->Stop();
  }
}

// Frames still pass real time at scale 0, so the 0.31 s clip has ended by frame 19 just as it does
// at normal speed.
TEST_F(AudioSourceTest, PlaybackRunsOnTheRealClockWhileTimeIsStopped) {
  auto* s = Source("music", Clip031());
  engine.SetClockScale(0.f);
  s->Play();
  Frames(19);
  EXPECT_FALSE(s->isPlaying());
}

// A position set with SetTime is used by a Play that follows with no frame between. Once the
// playing clip has advanced, that position is spent and the next Play starts from zero.
TEST_F(AudioSourceTest, PlayStartsFromTheTimeSetBeforeIt) {
  auto* s = Source("rifle", AudioClip::Silent("reload", 1.0));
  s->SetTime(0.4f);
  EXPECT_FLOAT_EQ(s->time(), 0.4f);
  EXPECT_FALSE(s->isPlaying());
  s->Play();
  EXPECT_NEAR(audio->played().back().from, 0.4, 1e-6);
  Frames(6);
  EXPECT_NEAR(s->time(), 0.5, 1e-6);

  s->SetTime(0.85f);  // a seek while playing
  Frames(6);
  EXPECT_NEAR(s->time(), 0.95, 1e-6);
  Frames(4);
  EXPECT_FALSE(s->isPlaying());

  s->Play();  // nothing set since: from the start
  EXPECT_DOUBLE_EQ(audio->played().back().from, 0.0);

  s->SetTime(0.5f);  // a seek followed by Play in the same frame starts there...
  s->Play();
  EXPECT_NEAR(audio->played().back().from, 0.5, 1e-6);
  s->SetTime(0.7f);  // ...but not once the clip has moved on
  Frames(1);
  s->Play();
  EXPECT_DOUBLE_EQ(audio->played().back().from, 0.0);

  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_FLOAT_EQ(s->time(), 0.f);
  s->Play();
  EXPECT_DOUBLE_EQ(audio->played().back().from, 0.0);
}

TEST_F(AudioSourceTest, PlayWhilePlayingRestartsAndChangingClipStops) {
  auto* s = Source("src", AudioClip::Silent("a", 1.0));
  s->Play();
  Frames(30);
  s->Play();
  EXPECT_FLOAT_EQ(s->time(), 0.f);
  EXPECT_EQ(audio->playingOn(*s).size(), 1u);

  s->SetClip(s->clip());  // the same clip keeps playing
  EXPECT_TRUE(s->isPlaying());
  s->SetClip(AudioClip::Silent("b", 1.0));
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(audio->playingOn(*s).empty());
}

// 12 frames bring the clip and the one-shot to 0.2 s, the 60 paused frames add nothing, and 6 more
// after UnPause give 0.3 s.
TEST_F(AudioSourceTest, PauseHoldsThePositionUntilUnPause) {
  auto* s = Source("src", AudioClip::Silent("a", 1.0));
  s->Play();
  s->PlayOneShot(AudioClip::Silent("shot", 1.0));
  Frames(12);
  s->Pause();
  // A source paused by itself reports not playing, whereas the listener's global pause leaves
  // isPlaying true, as GlobalPauseFreezesEverySound checks.
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(s->isPaused());
  Frames(60);
  EXPECT_NEAR(s->time(), 0.2, 1e-6);
  for (const auto& p : audio->playingOn(*s)) {
    EXPECT_TRUE(p.paused);
    EXPECT_NEAR(p.time, 0.2, 1e-6);
  }
  s->UnPause();
  EXPECT_TRUE(s->isPlaying());
  Frames(6);
  EXPECT_NEAR(s->time(), 0.3, 1e-6);
}

TEST_F(AudioSourceTest, OneShotsOverlapWithoutTouchingTheClip) {
  auto* s = Source("gun", Clip031());
  auto shot = AudioClip::Silent("shot", 0.25);
  s->SetVolume(0.8f);
  s->PlayOneShot(shot, 0.5f);
  s->PlayOneShot(shot);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(audio->playingOn(*s).size(), 2u);
  ASSERT_EQ(audio->played().size(), 2u);
  const auto& first = audio->played()[0];
  EXPECT_EQ(first.clip, "shot");
  EXPECT_EQ(first.object, "gun");
  EXPECT_TRUE(first.oneShot);
  EXPECT_FALSE(first.loop);
  EXPECT_FLOAT_EQ(first.volume, 0.4f);
  EXPECT_FLOAT_EQ(audio->played()[1].volume, 0.8f);

  s->SetLoop(true);  // one-shots never loop
  // 16 frames are 0.267 s, past the 0.25 s shot, so a shot that had taken on the loop flag would
  // still be listed here.
  Frames(16);
  EXPECT_TRUE(audio->playingOn(*s).empty());

  s->PlayOneShot(shot);
  s->Play();
  s->Stop();  // ends one-shots too
  EXPECT_TRUE(audio->playingOn(*s).empty());
}

TEST_F(AudioSourceTest, EffectiveVolumeIsSourceTimesScaleTimesListenerAndZeroWhenMuted) {
  struct Case {
    float source, scale, listener;
    bool mute;
    float expected;
  };
  const Case cases[] = {
      {1, 1, 1, false, 1},       {0.5f, 1, 1, false, 0.5f}, {0.5f, 0.5f, 1, false, 0.25f},
      {1, 1, 0, false, 0},       {0.7f, 1, 0.5f, false, 0.35f}, {1, 1, 1, true, 0},
      {2, 1, 1, false, 1},       // clamped source volume
  };
  auto clip = AudioClip::Silent("fx", 1.0);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.source << " x " << c.scale << " x " << c.listener << (c.mute ? " muted" : ""));
    // Empties the record so that entries 0 and 1 below are this case's one-shot and clip play.
    audio->ClearPlayed();
    AudioListener::SetVolume(c.listener);
    auto* s = Source("fx", clip);
    s->SetVolume(c.source);
    s->SetMute(c.mute);
    s->PlayOneShot(clip, c.scale);
    s->Play();
    ASSERT_EQ(audio->played().size(), 2u) << "the play is recorded even when silent";
    EXPECT_NEAR(audio->played()[0].volume, c.expected, 1e-6);
    // Play has no scale of its own, so the one-shot's scale is divided out: with source 0.5 and
    // scale 0.5 the shot is 0.25 and the clip 0.5. A row therefore needs a scale other than zero.
    EXPECT_NEAR(audio->played()[1].volume, c.expected / c.scale, 1e-6);
    s->Stop();
  }
}

TEST_F(AudioSourceTest, ListenerVolumeAppliesToWhatIsAlreadyPlaying) {
  auto* music = Source("music", AudioClip::Silent("loop", 1.0));
  music->SetLoop(true);
  music->SetVolume(0.5f);
  music->Play();
  AudioListener::SetVolume(0.f);
  // Listener volume acts on a running sound and is not fixed at Play: 0.5 times 0 gives 0, and the
  // sound keeps running, so raising the listener brings 0.5 back without a new Play.
  EXPECT_FLOAT_EQ(audio->playingOn(*music)[0].volume, 0.f);
  EXPECT_TRUE(music->isPlaying());
  AudioListener::SetVolume(1.f);
  EXPECT_FLOAT_EQ(audio->playingOn(*music)[0].volume, 0.5f);
  music->SetVolume(0.25f);  // a fade step
  EXPECT_FLOAT_EQ(audio->playingOn(*music)[0].volume, 0.25f);

  Log::Capture log;
  AudioListener::SetVolume(std::nanf(""));
  // NaN is refused with a warning and leaves the 1 set earlier; the 4 below is brought down to the
  // upper limit of 1.
  EXPECT_FLOAT_EQ(AudioListener::volume(), 1.f);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "NaN"));
  AudioListener::SetVolume(4.f);
  EXPECT_FLOAT_EQ(AudioListener::volume(), 1.f);
}

TEST_F(AudioSourceTest, GlobalPauseFreezesEverySound) {
  auto* a = Source("a", AudioClip::Silent("a", 1.0));
  auto* b = Source("b", AudioClip::Silent("b", 1.0));
  a->Play();
  b->Play();
  // b is paused before a frame has run, so its position must still be 0 at the end, after the
  // global pause is lifted.
  b->Pause();
  Frames(6);
  AudioListener::SetPause(true);
  EXPECT_TRUE(AudioListener::pause());
  Frames(60);
  EXPECT_NEAR(a->time(), 0.1, 1e-6);
  EXPECT_TRUE(a->isPlaying());
  AudioListener::SetPause(false);
  Frames(6);
  EXPECT_NEAR(a->time(), 0.2, 1e-6);
  EXPECT_FLOAT_EQ(b->time(), 0.f) << "a source's own pause outlasts the global one";
}

TEST_F(AudioSourceTest, PlayDelayedStartsAfterTheDelay) {
  auto* s = Source("s", Clip031());
  // Shifts the count, so the start at frame 8 below is one earlier frame plus the seven that the
  // delay takes.
  Frames(1);
  s->PlayDelayed(0.11f);
  // A source waiting out its delay already counts as playing, but the play is recorded when the
  // sound starts.
  EXPECT_TRUE(s->isPlaying());
  EXPECT_TRUE(audio->played().empty());
  Frames(6);  // 0.1 s
  EXPECT_TRUE(audio->played().empty());
  EXPECT_FLOAT_EQ(s->time(), 0.f);
  Frames(1);  // 0.1167 s: the clip has run for what the frame had left after the delay
  ASSERT_EQ(audio->played().size(), 1u);
  EXPECT_NEAR(s->time(), 7 * kDt - 0.11, 1e-6);
  EXPECT_EQ(audio->played()[0].frame, 8);
}

TEST_F(AudioSourceTest, PlayOnAwakePlaysWhenEnabledAndDisablingStops) {
  auto clip = Clip031();
  AudioSource* on = nullptr;
  AudioSource* off = nullptr;
  eng::SceneObject* go = nullptr;
  {
    // The batch holds back creation until the block closes, so clip, loop and play flag are set
    // before the sources are enabled.
    eng::Engine::Batch batch(engine);
    go = engine.CreateObject("speaker");
    on = go->AddComponent<AudioSource>();
    on->SetClip(clip);
    on->SetLoop(true);
    off = engine.CreateObject("quiet")->AddComponent<AudioSource>();
    off->SetClip(clip);
    off->SetPlayWhenCreated(false);
  }
  EXPECT_TRUE(on->isPlaying());
  EXPECT_FALSE(off->isPlaying());
  EXPECT_EQ(audio->CountPlayed("c031"), 1u);

  go->SetActive(false);
  EXPECT_FALSE(on->isPlaying());
  EXPECT_TRUE(audio->playing().empty());
  go->SetActive(true);  // enabled again: plays again
  EXPECT_TRUE(on->isPlaying());
  EXPECT_EQ(audio->CountPlayed("c031"), 2u);

  on->SetEnabled(false);
  EXPECT_FALSE(on->isPlaying());
  Log::Capture log;
  // The object is active here and just the component is disabled, which is enough to keep both
  // calls out of the record, with a warning logged.
  on->Play();
  on->PlayOneShot(clip);
  EXPECT_FALSE(on->isPlaying());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "disabled"));
  EXPECT_EQ(audio->CountPlayed("c031"), 2u);
}

TEST_F(AudioSourceTest, DestroyingTheObjectEndsItsSounds) {
  auto* s = Source("doomed", Clip031());
  s->SetLoop(true);
  s->Play();
  s->PlayOneShot(Clip031());
  auto* keep = Source("kept", Clip031());
  keep->SetLoop(true);
  keep->Play();
  eng::Destroy(&s->sceneObject());
  // Destruction takes effect during this frame, so s must not be used after it. The loops and the
  // 0.31 s shot would outlast one frame, so what is gone was ended by the destroy.
  Frames(1);
  ASSERT_EQ(audio->playing().size(), 1u);
  EXPECT_EQ(audio->playing()[0].object, "kept");
}

TEST_F(AudioSourceTest, BadCallsAreLoggedAndIgnored) {
  auto* s = Source("s");
  struct Case {
    const char* what;
    std::function<void()> call;
    const char* message;
  };
  const Case cases[] = {
      {"play without clip", [&] { s->Play(); }, "no clip"},
      {"one-shot without clip", [&] { s->PlayOneShot(nullptr); }, "no clip"},
      {"time without clip", [&] { s->SetTime(0.1f); }, "no clip"},
      {"NaN volume", [&] { s->SetVolume(std::nanf("")); }, "NaN"},
      {"negative pitch", [&] { s->SetPitch(-1.f); }, "clamped"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Log::Capture log;
    c.call();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, c.message));
  }
  EXPECT_TRUE(audio->played().empty());
  EXPECT_FLOAT_EQ(s->volume(), 1.f);
  // Pitch -1 is clamped to 0, while the NaN volume above left the old value of 1 in place.
  EXPECT_FLOAT_EQ(s->pitch(), 0.f);

  s->SetClip(Clip031());
  Log::Capture log;
  s->SetTime(5.f);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "outside clip 'c031'"));
  EXPECT_NEAR(s->time(), s->clip()->lengthSeconds(), 1e-6);
}

TEST_F(AudioSourceTest, RecordsWhenAndWhereEachSoundStarted) {
  Frames(30);
  auto* s = Source("Sounds", AudioClip::Silent("menu_music", 24.0));
  s->SetLoop(true);
  s->SetVolume(0.5f);
  s->SetPitch(1.5f);
  s->Play();
  // Stops the test before the dereference below if nothing was recorded. LastPlayed gives null for
  // a clip that has not played, as with "button" further down.
  ASSERT_NE(audio->LastPlayed("menu_music"), nullptr);
  const auto& e = *audio->LastPlayed();
  EXPECT_EQ(e.object, "Sounds");
  EXPECT_NEAR(e.time, engine.time(), 1e-9);
  EXPECT_NEAR(e.realTime, 0.5, 1e-9);
  EXPECT_EQ(e.frame, 30);
  EXPECT_TRUE(e.loop);
  EXPECT_FALSE(e.oneShot);
  EXPECT_FLOAT_EQ(e.pitch, 1.5f);
  EXPECT_EQ(audio->LastPlayed("button"), nullptr);
  EXPECT_EQ(audio->playedTotal(), 1u);
}

TEST_F(AudioSourceTest, DumpListsListenerVolumeAndWhatPlaysNow) {
  auto* s = Source("Sounds", AudioClip::Silent("menu_music", 24.0));
  s->SetLoop(true);
  s->SetVolume(0.5f);
  s->Play();
  AudioListener::SetVolume(0.f);
  Frames(3);
  const auto dump = eng::StateDump::Build()["audio"];
  EXPECT_EQ(dump["backend"], "null");
  EXPECT_EQ(dump["listenerVolume"], 0.0);
  ASSERT_EQ(dump["playing"].size(), 1u);
  EXPECT_EQ(dump["playing"][0]["clip"], "menu_music");
  EXPECT_EQ(dump["playing"][0]["object"], "Sounds");
  // The volume listed is the effective one, 0.5 times the listener's 0, and a silent sound is
  // still listed.
  EXPECT_EQ(dump["playing"][0]["volume"], 0.0);
  EXPECT_EQ(dump["playing"][0]["loop"], true);
  EXPECT_NEAR(dump["playing"][0]["time"].get<double>(), 3 * kDt, 1e-6);
  EXPECT_EQ(dump["played"], 1);
}

// Uses a bare engine, which has no audio system, so Play has nothing to start. Listener volume can
// still be set and read, and Reset returns it to 1.
TEST(AudioSourceNoSystem, PlayingWithoutAnAudioSystemIsRefusedAndTheListenerStillReadsBack) {
  eng::Engine engine;
  auto* s = engine.CreateObject("s")->AddComponent<AudioSource>();
  s->SetClip(AudioClip::Silent("a", 1.0));
  s->Play();
  EXPECT_FALSE(s->isPlaying());
  AudioListener::SetVolume(0.f);
  EXPECT_FLOAT_EQ(AudioListener::volume(), 0.f);
  AudioListener::Reset();
  EXPECT_FLOAT_EQ(AudioListener::volume(), 1.f);
}

}  // namespace
}  // namespace audio_test
