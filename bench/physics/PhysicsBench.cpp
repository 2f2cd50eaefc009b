// Ray casts across a street block of 500 colliders, and one physics step of that block with a
// crowd of 60 people and a few loose bodies. Each case reports the median and 99th percentile of
// single calls in microseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "core/Engine.h"
#include "core/SceneObject.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/Transform.h"
#include "physics/Physics.h"
#include "runtime/StandardServices.h"

namespace {

using namespace eng;
using Clock = std::chrono::steady_clock;

// 500 colliders: a floor and buildings, lamp posts, parked cars and crates over 200 x 200 m.
struct Block {
  // Members initialise in declaration order, so the engine must stay above world, whose
  // initialiser adds the services to it. The world pointer is borrowed and not deleted here.
  Engine engine;
  PhysicsWorld* world = AddStandardServices(engine).physics;
  // The fixed seed repeats the layout from run to run. The benchmarks go on drawing from this same
  // generator, so an extra draw in the constructor also shifts their rays and people.
  Random random{7};

  Block() {
    SceneObject* floor = engine.CreateObject("Floor");
    floor->transform().SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->size = {200, 1, 200};
    // Counting starts at 1 because the floor is the first collider: 499 props and the floor make
    // 500. By i % 4 that gives 124 buildings and 125 of each other kind.
    for (int i = 1; i < 500; ++i) {
      SceneObject* go = engine.CreateObject("Prop");
      Vec3 p(random.Range(-100.f, 100.f), 0, random.Range(-100.f, 100.f));
      // The floor's top lies at y = 0, so each case lifts its prop by half its height to stand on
      // it: a building 20 high is centred at y = 10, a post 5 high at 2.5.
      switch (i % 4) {
        case 0: {
          Vec3 size(random.Range(4.f, 12.f), random.Range(6.f, 30.f), random.Range(4.f, 12.f));
          go->transform().SetPosition(p + Vec3(0, size.y / 2, 0));
          go->AddComponent<BoxCollider>()->size = size;
          break;
        }
        case 1: {
          go->transform().SetPosition(p + Vec3(0, 2.5f, 0));
          auto* c = go->AddComponent<CapsuleCollider>();
          c->radius = 0.15f;
          c->height = 5.f;
          break;
        }
        case 2: {
          go->transform().SetPositionAndRotation(p + Vec3(0, 0.75f, 0), Euler(0, random.Range(0.f, 360.f), 0));
          go->AddComponent<BoxCollider>()->size = {1.8f, 1.5f, 4.2f};
          break;
        }
        default: {
          go->transform().SetPosition(p + Vec3(0, 0.5f, 0));
          go->AddComponent<SphereCollider>()->radius = 0.5f;
          break;
        }
      }
    }
    // Runs one whole frame here, so that first-frame work stays out of the timed calls.
    engine.Step(1.0 / 60);
  }
};

// Sorts the caller's samples in place and picks them by rank, without interpolating: of 200
// samples the median is index 100 and the 99th percentile index 198. With no samples it sets no
// counters.
void Report(benchmark::State& state, std::vector<double>& us) {
  if (us.empty()) return;
  std::sort(us.begin(), us.end());
  state.counters["median_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}

void BM_Raycast100mAcross500Colliders(benchmark::State& state) {
  Log::SetQuiet(true);
  Block block;
  Random& r = block.random;
  std::vector<double> us;
  // Room for 1,048,576 samples up front, so the vector does not reallocate in the loop before that
  // many.
  us.reserve(1 << 20);
  long hits = 0;
  for (auto _ : state) {
    Vec3 origin(r.Range(-90.f, 90.f), r.Range(0.5f, 3.f), r.Range(-90.f, 90.f));
    float a = r.Range(0.f, 2 * kPi);
    // The horizontal part has length 1 and the slope stays within 0.05, so rays run nearly level.
    // One starting 0.5 up at the steepest fall meets the floor after about 10 units.
    Vec3 dir(std::cos(a), r.Range(-0.05f, 0.05f), std::sin(a));
    RayHit hit;
    // Only the cast sits between the two clock reads. The library's own time for an iteration also
    // includes the random draws and the bookkeeping.
    auto t0 = Clock::now();
    bool h = Physics::CastRay(origin, dir, 100.f, &hit);
    auto t1 = Clock::now();
    hits += h;
    benchmark::DoNotOptimize(hit);
    us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  state.counters["hit_ratio"] = us.empty() ? 0 : double(hits) / us.size();
  Report(state, us);
}
BENCHMARK(BM_Raycast100mAcross500Colliders);

// People either as the brief's kinematic capsules (arg 0) or as the game has them: no body,
// separate body, neck and head colliders moved with their root (arg 1).
void BM_FixedStepBlockWithCrowd(benchmark::State& state) {
  Log::SetQuiet(true);
  Block block;
  bool bonePeople = state.range(0) == 1;
  std::vector<SceneObject*> people;
  for (int i = 0; i < 60; ++i) {
    SceneObject* p = block.engine.CreateObject("Person");
    p->transform().SetPosition({block.random.Range(-80.f, 80.f), 0, block.random.Range(-80.f, 80.f)});
    if (bonePeople) {
      // The colliders hang in a chain, root to body to neck to head, so moving the root carries
      // all three. The head ends up 1.55 + 0.2 = 1.75 above the feet.
      SceneObject* body = block.engine.CreateObject("body", &p->transform());
      auto* c = body->AddComponent<CapsuleCollider>();
      c->radius = 0.3f;
      c->height = 1.2f;
      c->center = {0, 0.9f, 0};
      SceneObject* neck = block.engine.CreateObject("neck", &body->transform());
      neck->transform().SetLocalPosition({0, 1.55f, 0});
      neck->AddComponent<SphereCollider>()->radius = 0.08f;
      SceneObject* head = block.engine.CreateObject("head", &neck->transform());
      head->transform().SetLocalPosition({0, 0.2f, 0});
      head->AddComponent<SphereCollider>()->radius = 0.15f;
    } else {
      auto* c = p->AddComponent<CapsuleCollider>();
      c->radius = 0.3f;
      c->height = 1.8f;
      c->center = {0, 0.9f, 0};
      p->AddComponent<RigidBody>()->isKinematic = true;
    }
    people.push_back(p);
  }
  for (int i = 0; i < 4; ++i) {
    SceneObject* crate = block.engine.CreateObject("Crate");
    crate->transform().SetPosition({i * 3.f, 2.f + i, 0});
    crate->AddComponent<BoxCollider>();
    crate->AddComponent<RigidBody>();
  }
  SceneObject* car = block.engine.CreateObject("ShotCar");
  car->transform().SetPosition({10, 1, 10});
  car->AddComponent<BoxCollider>()->size = {1.8f, 1.5f, 4.2f};
  car->AddComponent<RigidBody>()->mass = 10.f;
  block.engine.Step(1.0 / 60);

  std::vector<double> us;
  us.reserve(1 << 20);
  long step = 0;
  for (auto _ : state) {
    // People walk at 1.5 m/s, turning slowly.
    for (size_t i = 0; i < people.size(); ++i) {
      // The offset i, in radians, gives each person a different heading. Turning 0.01 a step while
      // moving 0.03 traces a circle of radius 3, so nobody strays more than about 6 from the
      // start.
      float a = 0.01f * step + i;
      Transform& t = people[i]->transform();
      t.SetPositionAndRotation(t.position() + Vec3(std::cos(a), 0, std::sin(a)) * 0.03f, Euler(0, a * kRad2Deg, 0));
    }
    ++step;
    auto t0 = Clock::now();
    // Calls the physics step directly instead of engine.Step, so each sample is exactly one step
    // of 0.02 s with no other service's work in it. The moves above are left out of the sample.
    block.world->OnPhysicsStep(0.02f);
    auto t1 = Clock::now();
    us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  Report(state, us);
}
BENCHMARK(BM_FixedStepBlockWithCrowd)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
