// What the movie player's worker pays per picture, and what starting a movie costs the main
// thread (reading the container and every packet's header).
#include <benchmark/benchmark.h>

#include <string>

#include "video/MovieFile.h"

namespace {

const std::string kSplash = std::string(SNIPER_DATA_DIR) + "/SplashVideo.mp4";

// One picture decoded and turned into RGBA; the movie starts again when it runs out.
void BM_DecodeOnePicture(benchmark::State& state) {
  eng::MovieDecoder decoder;
  if (!decoder.Open(kSplash)) {
    state.SkipWithError("cannot open the splash movie");
    return;
  }
  eng::MoviePicture picture;
  for (auto _ : state) {
    if (!decoder.Next(picture)) {
      state.PauseTiming();
      decoder.Open(kSplash);
      state.ResumeTiming();
      decoder.Next(picture);
    }
    benchmark::DoNotOptimize(picture.rgba.data());
  }
  state.SetLabel(std::to_string(picture.width) + "x" + std::to_string(picture.height));
}
BENCHMARK(BM_DecodeOnePicture)->Unit(benchmark::kMillisecond);

void BM_ReadMovieInfo(benchmark::State& state) {
  for (auto _ : state) {
    eng::MovieInfo info;
    benchmark::DoNotOptimize(eng::ReadMovieInfo(kSplash, info));
  }
}
BENCHMARK(BM_ReadMovieInfo)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
