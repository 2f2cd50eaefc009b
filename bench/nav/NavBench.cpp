// Navigation costs on a synthetic city: baking it, loading the baked blob, and a frame of a crowd
// of walkers.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <thread>

#include "SyntheticCity.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "nav/NavAgent.h"
#include "nav/NavMeshSystem.h"
#include "physics/Physics.h"
#include "runtime/StandardServices.h"

using namespace eng;

namespace {

// Args: tile size in cells (0: one tile), tile workers (0: one per core).
void BM_BakeCity(benchmark::State& state) {
  Log::SetQuiet(true);
  auto city = navbench::BuildSyntheticCity(static_cast<int>(state.range(0)));
  city.settings.threads = static_cast<int>(state.range(1));
  size_t tiles = 0, polys = 0;
  for (auto _ : state) {
    auto data = NavMeshBuilder::Build(city.geometry, city.settings);
    if (!data) {
      state.SkipWithError("bake failed");
      return;
    }
    tiles = data->tiles.size();
    polys = data->polygonCount();
    benchmark::DoNotOptimize(data);
  }
  state.counters["tiles"] = static_cast<double>(tiles);
  state.counters["polygons"] = static_cast<double>(polys);
  state.counters["triangles"] = static_cast<double>(city.geometry.triangleCount());
  state.SetLabel(state.range(1) == 0 ? std::to_string(std::thread::hardware_concurrency()) + " workers"
                                     : std::to_string(state.range(1)) + " workers");
}
BENCHMARK(BM_BakeCity)
    ->Args({0, 1})
    ->Args({64, 1})
    ->Args({64, 0})
    ->Args({128, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

const std::vector<uint8_t>& CityBlob() {
  static const std::vector<uint8_t> blob = [] {
    auto city = navbench::BuildSyntheticCity();
    return NavMeshBuilder::Build(city.geometry, city.settings)->Serialize();
  }();
  return blob;
}

// Goal: under 20 ms.
void BM_LoadCityBlob(benchmark::State& state) {
  Log::SetQuiet(true);
  const auto& blob = CityBlob();
  Engine engine;
  NavMeshSystem* nav = AddStandardServices(engine).navigation;
  for (auto _ : state)
    if (!nav->Load(blob)) state.SkipWithError("load failed");
  state.counters["MB"] = static_cast<double>(blob.size()) / 1e6;
}
BENCHMARK(BM_LoadCityBlob)->Unit(benchmark::kMillisecond);

// A walker going round its own block, as the people of a level follow their routes; walkers of
// neighbouring blocks share the streets between them.
struct Walker : Component {
  std::vector<Vec3> route;
  NavAgent* agent = nullptr;
  size_t next = 0;
  long arrivals = 0;
  void OnFirstFrame() override {
    agent = GetComponent<NavAgent>();
    agent->SetDestination(route[next]);
  }
  void OnFrame() override {
    if (agent->pathPending() || agent->remainingDistance() > agent->stoppingDistance) return;
    ++arrivals;
    next = (next + 1) % route.size();
    agent->SetDestination(route[next]);
  }
};

// A city scene's frame: N walkers (each with a body capsule when `withPhysics`), and with physics
// the buildings and ground as static boxes, stepped at the fixed 0.02 s.
void RunCrowdFrames(benchmark::State& state, bool withPhysics) {
  Log::SetQuiet(true);
  Engine engine;
  StandardServiceOptions so;
  if (!withPhysics) so.services &= ~static_cast<uint32_t>(StandardService::Physics);
  NavMeshSystem* nav = AddStandardServices(engine, std::move(so)).navigation;
  if (!nav->Load(CityBlob())) {
    state.SkipWithError("load failed");
    return;
  }
  if (withPhysics) {
    auto* ground = engine.CreateObject("ground")->AddComponent<BoxCollider>();
    ground->size = {400, 1, 400};
    ground->transform().SetPosition({0, -0.5f, 0});
    for (int i = 0; i < 14; ++i)
      for (int j = 0; j < 14; ++j) {
        auto* b = engine.CreateObject("building")->AddComponent<BoxCollider>();
        b->size = {15, 20, 15};
        b->transform().SetPosition({-200.f + 8.f + i * 28.f + 10.f, 10.f, -200.f + 8.f + j * 28.f + 10.f});
      }
  }
  const int n = static_cast<int>(state.range(0));
  for (int k = 0; k < n; ++k) {
    // Blocks of the middle of the city, side by side; three units out from each kerb.
    const int bi = 2 + k / 11, bj = 2 + k % 11;
    const float x0 = -200.f + 8.f + bi * 28.f - 3.f, z0 = -200.f + 8.f + bj * 28.f - 3.f, side = 26.f;
    std::vector<Vec3> route = {{x0, 0, z0}, {x0 + side, 0, z0}, {x0 + side, 0, z0 + side}, {x0, 0, z0 + side}};
    if (k % 2) std::reverse(route.begin(), route.end());
    SceneObject* go = engine.CreateObject("walker" + std::to_string(k));
    go->transform().SetPosition(route.back());
    auto* agent = go->AddComponent<NavAgent>();
    agent->speed = k % 4 == 0 ? 7.f : 2.6f;
    agent->radius = 0.4f;
    agent->height = 1.8f;
    go->AddComponent<Walker>()->route = route;
    if (withPhysics) {
      auto* body = go->AddComponent<CapsuleCollider>();
      body->radius = 0.3f;
      body->height = 1.8f;
      body->center = {0, 0.9f, 0};
    }
  }
  for (int i = 0; i < 120; ++i) engine.Step(1.0 / 60);
  long frames = 0;
  for (auto _ : state) {
    engine.Step(1.0 / 60);
    ++frames;
  }
  long arrivals = 0;
  for (auto* w : engine.FindAll<Walker>()) arrivals += w->arrivals;
  state.counters["agents"] = static_cast<double>(nav->agentCount());
  // Corners reached per walker per simulated minute: shows that the crowd really walks.
  state.counters["arrivalsPerMin"] = static_cast<double>(arrivals) / n / (static_cast<double>(frames + 120) / 3600.0);
}

// Per frame with N walkers.
void BM_CrowdFrame(benchmark::State& state) { RunCrowdFrames(state, false); }
// The same with the physics step (goal for 60 walkers: under 0.4 ms).
void BM_CrowdAndPhysicsFrame(benchmark::State& state) { RunCrowdFrames(state, true); }
BENCHMARK(BM_CrowdAndPhysicsFrame)->Arg(60)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CrowdFrame)->Arg(60)->Arg(128)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
