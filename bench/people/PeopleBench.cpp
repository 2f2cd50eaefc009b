// The cost of a mission's people: one frame with N spawned persons walking looping routes on a
// 60 x 60 floor (route steps, navigation crowd, animator sampling, collider sync), and the spawn
// of one person from its template.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/Engine.h"
#include "core/Log.h"
#include "gameplay/AICreator.h"
#include "gameplay/AIHandler.h"
#include "gameplay/GameManager.h"
#include "gameplay/GameplayStatics.h"
#include "gameplay/PeopleTemplates.h"
#include "nav/NavMeshBuilder.h"
#include "nav/NavMeshSystem.h"
#include "prefs/Preferences.h"
#include "runtime/StandardServices.h"
#include "state/GameStatics.h"
#include "state/StaticVariables.h"

namespace {

const eng::NavMeshData& Floor() {
  static const eng::NavMeshData data = [] {
    eng::NavMeshGeometry g;
    g.AddFloor(-30, -30, 30, 30, 0);
    eng::NavMeshBuildSettings s;
    s.agentRadius = 0.3f;
    return *eng::NavMeshBuilder::Build(g, s);
  }();
  return data;
}

struct World {
  eng::Engine engine;
  GameManager* gm = nullptr;
  std::vector<eng::SceneObject*> points;

  explicit World(bool meshes) {
    eng::Log::SetQuiet(true);
    eng::Preferences::OpenInMemory();
    ResetStatics();
    ResetGameplayStatics();
    eng::AddStandardServices(engine).navigation->Load(Floor());
    gm = engine.CreateObject("GameManager")->AddComponent<GameManager>();
    people::CharacterOptions o;
    o.meshes = meshes;
    gm->mg_AICharacters.push_back(people::MakeCharacterTemplate(o));
    StaticVariables::mGameState = eGameState::GamePlay;
  }
  ~World() {
    ResetStatics();
    ResetGameplayStatics();
    eng::Preferences::Close();
  }
  eng::Transform* Point(float x, float z) {
    eng::SceneObject* go = engine.CreateObject("p");
    go->transform().SetPosition({x, 0, z});
    return &go->transform();
  }
  // `columns` of spawn points `spacing` apart from the floor's corner.
  AICreator* Spawner(int i, int columns = 10, float spacing = 5.f) {
    float x = -25.f + static_cast<float>(i % columns) * spacing, z = -25.f + static_cast<float>(i / columns) * spacing;
    eng::SceneObject* go = engine.CreateObject("Spawn");
    go->transform().SetPosition({x, 0, z});
    eng::Engine::Batch batch(engine);
    auto* c = go->AddComponent<AICreator>();
    c->_StPt = &go->transform();
    c->isLoopable = true;
    c->_AiMovementProperties = {{Point(x + 4, z), eANIMATIONSTATE::Walk, 0.f, false},
                                {nullptr, eANIMATIONSTATE::Idle, 0.5f, false},
                                {Point(x + 4, z + 4), eANIMATIONSTATE::Run, 0.f, false}};
    return c;
  }
};

// Arg: number of people.
void BM_FrameWithPeople(benchmark::State& state) {
  World w(false);
  for (int i = 0; i < state.range(0); ++i) w.Spawner(i);
  for (int i = 0; i < 120; ++i) w.engine.Step(1.0 / 60);  // spawned and walking
  for (auto _ : state) w.engine.Step(1.0 / 60);
  state.counters["people"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_FrameWithPeople)->Arg(1)->Arg(10)->Arg(40)->Arg(100)->Unit(benchmark::kMicrosecond);

// Arg: people beyond the navigation crowd's first 128, packed on the floor; every one joins the
// crowd and walks. The counter is the log lines written per frame.
void BM_FrameWithExtraPeople(benchmark::State& state) {
  World w(false);
  const int people = 128 + static_cast<int>(state.range(0));
  for (int i = 0; i < people; ++i) w.Spawner(i, 21, 2.6f);
  for (int i = 0; i < 120; ++i) w.engine.Step(1.0 / 60);
  eng::Log::Capture log;
  long frames = 0;
  for (auto _ : state) {
    w.engine.Step(1.0 / 60);
    ++frames;
  }
  state.counters["people"] = static_cast<double>(people);
  state.counters["onMesh"] = static_cast<double>(w.engine.GetService<eng::NavMeshSystem>()->agentCount());
  state.counters["logLinesPerFrame"] = static_cast<double>(log.lines().size()) / static_cast<double>(frames);
}
BENCHMARK(BM_FrameWithExtraPeople)->Arg(300)->Unit(benchmark::kMicrosecond);

void BM_SpawnPerson(benchmark::State& state) {
  World w(true);
  eng::Template t = w.gm->mg_AICharacters[0];
  for (auto _ : state) {
    eng::SceneObject* go = eng::SpawnTemplate(t, {0, 0, 0});
    state.PauseTiming();
    eng::Destroy(go);
    w.engine.Step(1.0 / 60);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SpawnPerson)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
