// The SDL2_mixer backend: conversion to the device format, and playback on SDL's dummy driver
// (which mixes without a sound card), plus the fall-back when no device opens.
#include <algorithm>
#include <cstdlib>

#include "AudioTestSupport.h"
#include "audio/MixerBackend.h"
#include "core/Log.h"
#include "runtime/StandardServices.h"

using eng::AudioClip;
using eng::AudioSource;
using eng::Log;
using eng::LogLevel;
using eng::MixerBackend;

namespace audio_test {
namespace {

TEST(MixerResample, ConvertsRateChannelsAndPitch) {
  // A ramp, so interpolation errors show.
  std::vector<int16_t> ramp(2205);
  // The last value is 2204 * 10 = 22040, which still fits in 16 bits.
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int16_t>(i * 10);
  auto mono = AudioClip::Create("ramp", 1, 22050, ramp);
  // The right side mirrors the left, so a true average is 0 in every frame, and using just one
  // side would show up as a non-zero value.
  std::vector<int16_t> lr;
  for (int16_t v : ramp) {
    lr.push_back(v);
    lr.push_back(static_cast<int16_t>(-v));
  }
  auto stereo = AudioClip::Create("lr", 2, 22050, lr);

  // The source step per output frame is pitch * clip rate / device rate, and output stops at the
  // last source sample. With 2205 input frames, a step of 0.5 gives 2204 / 0.5 + 1 = 4409 frames,
  // and a step of 2 gives 1103. On the ramp, frame 1 is ten times the step.
  struct Case {
    const char* what;
    eng::AudioClipPtr clip;
    float pitch;
    int frequency, channels;
    size_t frames;   // expected output frames
    int16_t frame1;  // first channel of output frame 1
  };
  const Case cases[] = {
      {"mono to stereo, twice the rate", mono, 1.f, 44100, 2, 4409, 5},
      {"same rate", mono, 1.f, 22050, 1, 2205, 10},
      {"double pitch", mono, 2.f, 22050, 1, 1103, 20},
      {"half pitch at twice the rate", mono, 0.5f, 44100, 1, 8817, 3},  // 2.5 rounds to 3
      {"stereo to mono averages", stereo, 1.f, 22050, 1, 2205, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto out = MixerBackend::Resample(*c.clip, c.pitch, c.frequency, c.channels);
    ASSERT_EQ(out.size(), c.frames * c.channels);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[c.channels], c.frame1);
    if (c.channels == 2) {
      EXPECT_EQ(out[c.channels + 1], out[c.channels]) << "mono goes to both sides";
    }
  }
}

class MixerDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    // SDL reads this variable when it starts audio, so it must be set before Open.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string why;
    auto b = MixerBackend::Open(&why);
    // A skip in SetUp leaves out the test body, but TearDown still runs and unsets the variable.
    if (!b) GTEST_SKIP() << "SDL's dummy audio driver is not available: " << why;
    // The raw pointer is taken before ownership moves into the services, so tests can ask the
    // backend about its channels and buffers.
    mixer = b.get();
    eng::StandardServiceOptions o;
    o.audioBackend = std::move(b);
    audio = eng::AddStandardServices(engine, std::move(o)).audio;
  }
  void TearDown() override { unsetenv("SDL_AUDIODRIVER"); }
  AudioSource* Source(const char* name, eng::AudioClipPtr clip) {
    auto* s = engine.CreateObject(name)->AddComponent<AudioSource>();
    s->SetPlayWhenCreated(false);
    s->SetClip(std::move(clip));
    return s;
  }
  eng::Engine engine;
  eng::AudioSystem* audio = nullptr;
  MixerBackend* mixer = nullptr;
};

TEST_F(MixerDevice, SoundsTakeAndReleaseMixerChannels) {
  EXPECT_STREQ(audio->backendName(), "mixer");
  // Long clips, so nothing ends on the device's own clock while the test looks.
  auto music = AudioClip::Load("menu_music");
  auto shot = AudioClip::Silent("shot", 30.0);
  ASSERT_TRUE(music && shot);
  auto* bg = Source("music", music);
  bg->SetLoop(true);
  bg->Play();
  auto* fx = Source("fx", shot);
  fx->PlayOneShot(shot);
  // The second shot needs its own conversion: music at pitch 1, the shot at 1 and the shot at 1.05
  // make the three buffers expected below.
  fx->SetPitch(1.05f);
  fx->PlayOneShot(shot);
  EXPECT_EQ(mixer->busyChannels(), 3);
  EXPECT_EQ(mixer->convertedBuffers(), 3u) << "one per clip and pitch";

  engine.Step(kDt);
  bg->Pause();
  EXPECT_EQ(mixer->busyChannels(), 3) << "a paused channel stays taken";
  bg->UnPause();
  bg->SetTime(10.f);  // restarts mid-clip, looping from the start afterwards
  EXPECT_TRUE(bg->isPlaying());
  // Stop must end both one-shots of this source, taking the count from 3 to 1 with the music left
  // playing.
  fx->Stop();
  EXPECT_EQ(mixer->busyChannels(), 1);
  bg->Stop();
  EXPECT_EQ(mixer->busyChannels(), 0);
}

TEST_F(MixerDevice, RunningOutOfChannelsWarnsOnceAndKeepsTheRecord) {
  auto shot = AudioClip::Silent("gunshot_light", 30.0);
  auto* fx = Source("fx", shot);
  Log::Capture log;
  // Eight more shots than there are channels: those eight get no channel, yet all n must be
  // counted as played, with one warning between them.
  const int n = MixerBackend::kMixChannels + 8;
  for (int i = 0; i < n; ++i) fx->PlayOneShot(shot);
  EXPECT_EQ(mixer->busyChannels(), MixerBackend::kMixChannels);
  EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                          [](const eng::LogLine& l) { return l.text.find("mixer channels busy") != std::string::npos; }),
            1);
  EXPECT_EQ(audio->CountPlayed("gunshot_light"), static_cast<size_t>(n));
}

// The fixture already holds the device, so this second Open has to fail and say why.
TEST_F(MixerDevice, OnlyOneDeviceIsOpenAtATime) {
  std::string why;
  EXPECT_EQ(MixerBackend::Open(&why), nullptr);
  EXPECT_NE(why.find("already open"), std::string::npos);
}

TEST(MixerFallback, NoDeviceMeansTheNullBackendWithAWarning) {
  setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
  Log::Capture log;
  auto backend = eng::AudioSystem::OpenDevice();
  // Unset before the first assertion, because a failed ASSERT returns at once and would leave the
  // bad driver name for later tests.
  unsetenv("SDL_AUDIODRIVER");
  ASSERT_NE(backend, nullptr);
  EXPECT_STREQ(backend->name(), "null");
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "no sound device"));

  // The game goes on: sources play and are recorded as usual.
  eng::Engine engine;
  eng::StandardServiceOptions o;
  o.audioBackend = std::move(backend);
  auto* audio = eng::AddStandardServices(engine, std::move(o)).audio;
  auto* s = engine.CreateObject("s")->AddComponent<AudioSource>();
  s->SetClip(AudioClip::Silent("x", 0.2));
  // No frame is stepped before the check, so Play alone must add the entry to played().
  s->Play();
  EXPECT_EQ(audio->played().size(), 1u);
}

}  // namespace
}  // namespace audio_test
