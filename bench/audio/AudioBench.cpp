// Costs the game pays for sound: decoding the shipped files (at scene start), converting a clip
// for the device (first play of a clip and pitch in the window), and the audio system's frame.
#include <benchmark/benchmark.h>

#include <string>

#include "audio/AudioClip.h"
#include "audio/AudioSource.h"
#include "audio/AudioSystem.h"
#include "audio/MixerBackend.h"
#include "core/Engine.h"
#include "core/SceneObject.h"
#include "core/Log.h"
#include "core/SystemInfo.h"
#include "runtime/StandardServices.h"

namespace {

// Each benchmark makes its own engine, whose data path is the build's data/ folder.
void Setup() { eng::Log::SetQuiet(true); }

// Uncached loads: file read plus decode.
void BM_LoadWav(benchmark::State& state) {
  Setup();
  eng::Engine engine;
  for (auto _ : state) {
    eng::AudioClip::ClearCache();
    benchmark::DoNotOptimize(eng::AudioClip::Load("gunshot_heavy"));
  }
}
BENCHMARK(BM_LoadWav)->Unit(benchmark::kMicrosecond);

void BM_LoadOggMusic(benchmark::State& state) {
  Setup();
  eng::Engine engine;
  for (auto _ : state) {
    eng::AudioClip::ClearCache();
    benchmark::DoNotOptimize(eng::AudioClip::Load("gameplay_music"));
  }
}
BENCHMARK(BM_LoadOggMusic)->Unit(benchmark::kMillisecond);

void BM_ResampleMusicFor44kStereo(benchmark::State& state) {
  Setup();
  eng::Engine engine;
  auto clip = eng::AudioClip::Load("menu_music");
  for (auto _ : state) benchmark::DoNotOptimize(eng::MixerBackend::Resample(*clip, 1.f, 44100, 2));
}
BENCHMARK(BM_ResampleMusicFor44kStereo)->Unit(benchmark::kMillisecond);

// One frame of the audio system with N looping sources and N one-shots coming and going.
void BM_AudioFrame(benchmark::State& state) {
  Setup();
  eng::Engine engine;
  eng::AddStandardServices(engine);
  auto loop = eng::AudioClip::Silent("loop", 2.0);
  auto shot = eng::AudioClip::Silent("shot", 0.1);
  std::vector<eng::AudioSource*> sources;
  for (int i = 0; i < state.range(0); ++i) {
    auto* s = engine.CreateObject("s" + std::to_string(i))->AddComponent<eng::AudioSource>();
    s->SetPlayWhenCreated(false);
    s->SetClip(loop);
    s->SetLoop(true);
    s->Play();
    sources.push_back(s);
  }
  size_t next = 0;
  for (auto _ : state) {
    sources[next++ % sources.size()]->PlayOneShot(shot);
    engine.Step(1.0 / 60);
  }
  state.counters["voices"] = static_cast<double>(eng::AudioSystem::Get()->playing().size());
}
BENCHMARK(BM_AudioFrame)->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
