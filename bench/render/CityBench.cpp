// Frame time of a small city: about 200 buildings, 40 walking people, 12 driving vehicles, props,
// a main camera and a weapon camera, and a HUD-like 2D layer (50 quads and 300 glyph-sized ones).
// The GL case needs a display (xvfb-run); the null case measures culling and submission alone.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <algorithm>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <cmath>
#include <memory>
#include <vector>

#include "core/Engine.h"
#include "core/SceneObject.h"
#include "core/Log.h"
#include "core/Random.h"
#include "render/GLRenderer.h"
#include "render/MeshFactory.h"
#include "render/MeshRenderer.h"
#include "render/NullRenderer.h"
#include "render/RenderQuality.h"
#include "render/RenderSettings.h"
#include "render/Window.h"
#include "scenes/models/Buildings.h"
#include "scenes/models/People.h"
#include "scenes/models/Rifles.h"
#include "scenes/models/StreetProps.h"
#include "scenes/models/Streets.h"
#include "scenes/models/Vehicles.h"
#include "runtime/StandardServices.h"

using namespace eng;

namespace {

// The main camera masks this layer out and the weapon camera draws nothing else, so the rifle is
// drawn by one camera only.
constexpr int kWeaponLayer = 8;
// Small scenery sits on the layers the city cameras draw only nearby (40, 75 and 100 m).
constexpr int kSmallPropLayer = 27, kLampLayer = 29, kTreeLayer = 30;

// One mover and the straight line it repeats. The vehicle flag tells which array is filled: wheels
// when true, legs when false; the other holds nulls. The transforms belong to the engine's
// objects, so a Walker must not be used after its engine is gone.
struct Walker {
  Transform* t;
  Vec3 from, to;
  float phase;
  Transform* legs[2];
  Transform* wheels[4];
  bool vehicle;
};

// What Animate needs from one frame to the next. Time is the sum of the steps passed in, not the
// wall clock, so frame n shows the same scene however fast the machine is.
struct City {
  std::vector<Walker> movers;
  Transform* camera = nullptr;
  float time = 0;
};

// Fills the engine with the scene and records in city what has to move. All random choices come
// from one seeded sequence, so adding or removing a draw changes everything placed after it, and
// timings no longer compare with earlier ones.
void BuildCity(Engine& e, City& city) {
  Random rnd(42);
  // The settings are shared by the whole process and each benchmark run builds a city again, so
  // start from the defaults.
  RenderSettings::Reset();
  RenderSettings& look = RenderSettings::Current();
  look.fog = true;
  look.fogMode = FogMode::Linear;
  look.fogStartDistance = 80.f;
  look.fogEndDistance = 450.f;
  auto white = Material::Create(Vec4(1));
  // Returns the new object so that the caller can adjust it further, as the street furniture does
  // with its detail.
  auto add = [&](const char* name, std::shared_ptr<Mesh> m, std::shared_ptr<Material> mat, Vec3 p, bool st,
                 int layer = 0) {
    SceneObject* g = e.CreateObject(name);
    g->layer = layer;
    g->transform().SetPosition(p);
    auto* r = g->AddComponent<MeshRenderer>(std::move(m), std::move(mat));
    r->isStatic = st;
    return g;
  };
  add("ground", MeshFactory::Plane(600, 600, 4), Material::Create(Vec4(1), models::GroundTexture()), {}, true);

  // A 15 by 14 grid of blocks with roads between them; a few building shapes and wall colours.
  std::vector<std::shared_ptr<Mesh>> shapes;
  for (int i = 0; i < 8; ++i)
    shapes.push_back(models::Building({rnd.Range(10.f, 18.f), rnd.Range(12.f, 60.f), rnd.Range(10.f, 18.f)}));
  std::vector<std::shared_ptr<Material>> walls;
  for (int i = 0; i < 6; ++i)
    walls.push_back(models::BuildingMaterial(Vec4(rnd.Range(0.6f, 0.9f), rnd.Range(0.55f, 0.8f), rnd.Range(0.5f, 0.75f), 1)));
  const float block = 26.f;
  int buildings = 0;
  // The grid has 15 x 14 = 210 cells, less the empty one at the origin. The first 14 columns take
  // 195 buildings and the last gets only 5 before the limit of 200. The break leaves just the
  // inner loop, but any later column would stop at once.
  for (int gx = -7; gx <= 7; ++gx)
    for (int gz = -3; gz <= 10; ++gz) {
      if (buildings >= 200) break;
      if (gx == 0 && gz == 0) continue;  // the firing point's own block
      add("building", shapes[size_t(rnd.Range(0, 8))], walls[size_t(rnd.Range(0, 6))],
          {gx * block, 0, gz * block}, true);
      ++buildings;
    }
  auto road = models::Road(block * 14, 8);
  // Roads lie midway between the building columns, 13 from each. Their z of -91 is half a block
  // before the first row at -78, and 14 blocks is the depth of the grid.
  for (int gx = -7; gx <= 7; ++gx) add("road", road, white, {gx * block + block * 0.5f, 0, -block * 3.5f}, true);
  auto lamp = models::LampPost(), tree = models::Tree(5, 3), bench = models::Bench(),
       crate = models::Crate();
  for (int i = 0; i < 60; ++i) {
    // Places a group around a road's midline: with the midline at x = 13 the lamp stands at 8, the
    // tree at 18, the bench at 10 and the crate at 6.
    float x = rnd.Range(-6, 7) * block + block * 0.5f - 5.f, z = rnd.Range(-40.f, 250.f);
    SceneObject* lampObj = add("lamp", lamp, white, {x, 0, z}, true, kLampLayer);
    add("tree", tree, white, {x + 10.f, 0, z + 4.f}, true, kTreeLayer);
    // Street furniture is left out at the lowest detail, as the game's cities do.
    lampObj->GetComponent<MeshRenderer>()->detail = 1;
    add("bench", bench, white, {x + 2.f, 0, z + 1.f}, true, kSmallPropLayer)->GetComponent<MeshRenderer>()->detail = 1;
    add("crate", crate, white, {x - 2.f, 0, z - 1.f}, true, kSmallPropLayer)->GetComponent<MeshRenderer>()->detail = 1;
  }

  // People and vehicles share their meshes; each has its own materials.
  models::PersonMeshes person = models::Person();
  for (int i = 0; i < 40; ++i) {
    SceneObject* p = e.CreateObject("person");
    float x = rnd.Range(-4, 5) * block + block * 0.5f + rnd.Range(-3.f, 3.f);
    Vec3 from(x, 0, rnd.Range(0.f, 120.f));
    p->transform().SetPosition(from);
    auto parts = person.parts();
    // Only the part named "body" gets a random colour; the other parts keep the colours of the
    // model.
    for (auto& part : parts) {
      if (part.name == "body") part.color = Vec4(rnd.Range(0.2f, 0.9f), rnd.Range(0.2f, 0.9f), rnd.Range(0.2f, 0.9f), 1);
    }
    auto objs = MeshFactory::AttachParts(p->transform(), parts);
    Walker w{&p->transform(), from, from + Vec3(0, 0, 40), rnd.Range(0.f, 6.f), {}, {}, false};
    // Indices 5 and 6 depend on the order of the person's parts list. If that order changes, other
    // parts will swing in place of the legs.
    w.legs[0] = &objs[5]->transform();
    w.legs[1] = &objs[6]->transform();
    city.movers.push_back(w);
  }
  for (int i = 0; i < 12; ++i) {
    models::VehicleStyle vs;
    // Police is tested first, so i = 0 is a police car although it also divides by 3. The twelve
    // come out as 3 police cars (0, 4, 8), 3 vans (3, 6, 9) and 6 sedans.
    vs.kind = i % 4 == 0 ? models::VehicleKind::Police : i % 3 == 0 ? models::VehicleKind::Van : models::VehicleKind::Sedan;
    vs.body = Vec4(rnd.Range(0.1f, 0.9f), rnd.Range(0.1f, 0.9f), rnd.Range(0.1f, 0.9f), 1);
    models::VehicleMeshes v = models::Vehicle(vs);
    SceneObject* car = e.CreateObject("car");
    // Odd cars keep 2 to one side of the road's midline and even ones 2 to the other, as in two
    // lanes.
    float x = rnd.Range(-6, 7) * block + block * 0.5f + (i % 2 ? 2.f : -2.f);
    Vec3 from(x, 0, -block * 3.5f + rnd.Range(0.f, 300.f));
    car->transform().SetPosition(from);
    auto objs = MeshFactory::AttachParts(car->transform(), v.parts());
    Walker w{&car->transform(), from, from + Vec3(0, 0, 80), rnd.Range(0.f, 6.f), {}, {}, true};
    // As with the legs, this relies on the parts order: the wheels must be entries 2 to 5.
    for (int k = 0; k < 4; ++k) w.wheels[k] = &objs[size_t(2 + k)]->transform();
    city.movers.push_back(w);
  }

  // The firing point: a rooftop looking over the city, with the rifle drawn by its own camera.
  SceneObject* cam = e.CreateObject("Main Camera");
  cam->tag = "MainCamera";
  cam->transform().SetPosition({0, 22, -8});
  cam->transform().SetEulerAngles({12, 0, 0});
  auto* c = cam->AddComponent<Camera>();
  c->fieldOfView = 65.f;
  c->farClipPlane = 1000.f;
  c->cullingMask = ~(1u << kWeaponLayer);
  const float dist[] = {10, 15, 20, 40, 50, 75, 100};
  // Layer l takes dist[l - 25], so layer 27 is drawn up to 20, layer 29 up to 50 and layer 30 up
  // to 75. Layers below 25 keep the camera's default.
  for (int l = 25; l <= 31; ++l) c->layerCullDistances[size_t(l)] = dist[l - 25];
  city.camera = &cam->transform();
  // A child of the main camera, so the rifle follows the view. Its higher depth draws it later,
  // and clearing only the depth buffer keeps the city's picture while stopping nearby walls from
  // hiding the rifle.
  SceneObject* wc = e.CreateObject("Weapon Camera", &cam->transform());
  auto* weapon = wc->AddComponent<Camera>();
  weapon->depth = 1;
  weapon->clearFlags = CameraClearFlags::Depth;
  weapon->cullingMask = 1u << kWeaponLayer;
  weapon->fieldOfView = 32.f;
  weapon->nearClipPlane = 0.01f;
  SceneObject* rifle = e.CreateObject("rifle", &wc->transform());
  rifle->layer = kWeaponLayer;
  rifle->transform().SetLocalPosition({0.16f, -0.17f, 0.75f});
  MeshFactory::AttachParts(rifle->transform(), models::Rifle().parts());
}

// Advances the scene by dt; it has to run before engine.Step for the frame to show the new poses.
void Animate(City& city, float dt) {
  city.time += dt;
  for (Walker& w : city.movers) {
    float speed = w.vehicle ? 8.f : 1.4f;
    float len = glm::length(w.to - w.from);
    // The phase spreads the movers along their lines and fmod sends them back to the start,
    // without turning round. A person with phase 2 after 10 s is at 20 + 14 = 34 of 40; after 15
    // s, 41 wraps to 1. The length is 40 or 80, so the division below is never by zero.
    float s = std::fmod(w.phase * 10.f + city.time * speed, len);
    w.t->SetPosition(w.from + (w.to - w.from) * (s / len));
    if (w.vehicle) {
      // Wheels turn by an increment each frame, while the legs below are set to an absolute angle,
      // opposite to each other and at most 25 degrees from rest.
      for (Transform* wh : w.wheels) wh->Rotate(Vec3(250.f * dt, 0, 0));
    } else {
      float swing = std::sin(city.time * 6.f + w.phase) * 25.f;
      w.legs[0]->SetLocalEulerAngles({swing, 0, 0});
      w.legs[1]->SetLocalEulerAngles({-swing, 0, 0});
    }
  }
  // The view drifts left and right as a player looks around.
  city.camera->SetEulerAngles({12.f, std::sin(city.time * 0.5f) * 40.f, 0});
}

// A HUD: 50 panel and button quads, then 300 glyph-sized quads from a font-like atlas.
int AddHud(Renderer2D& r2d) {
  // The pixels are needed only until the texture is created. Colour is white throughout, so the
  // alpha alone makes the pattern of opaque and clear texels.
  std::vector<uint8_t> atlas(256 * 256 * 4);
  Random rnd(3);
  for (size_t i = 0; i < atlas.size(); i += 4) {
    atlas[i] = atlas[i + 1] = atlas[i + 2] = 255;
    atlas[i + 3] = rnd.value() > 0.6f ? 255 : 0;
  }
  TextureHandle font = r2d.CreateTexture(atlas.data(), 256, 256);
  // The lambda outlives this function, so it holds the texture handle by value. It builds its
  // vertices anew each time it is called, which makes that work part of the measured frame. The
  // caller must remove the drawer with the returned id.
  return RenderHooks::AddOverlayDrawer([font](Renderer2D& r) {
    std::vector<Vertex2D> v;
    auto quad = [&](float x, float y, float w, float h, Vec4 c, Vec2 uv0, Vec2 uv1) {
      Vertex2D a{{x, y}, uv0, c}, b{{x + w, y}, {uv1.x, uv0.y}, c}, cc{{x + w, y + h}, uv1, c},
          d{{x, y + h}, {uv0.x, uv1.y}, c};
      // Two triangles that share the diagonal from a to cc, six vertices a quad: 300 for the
      // panels and 1800 for the glyphs.
      v.insert(v.end(), {a, b, cc, a, cc, d});
    };
    for (int i = 0; i < 50; ++i)
      quad(20.f + (i % 10) * 120.f, 20.f + (i / 10) * 130.f, 100, 40, Vec4(0.1f, 0.1f, 0.1f, 0.5f), {0, 0}, {1, 1});
    // Panels use no font texture, so they go in a batch of their own, submitted ahead of the
    // glyphs that lie over them.
    r.SubmitTriangles(v.data(), v.size(), {});
    v.clear();
    for (int i = 0; i < 300; ++i) {
      // The atlas is treated as 16 x 16 cells: glyph 37 takes column 5, row 2. The second % 16
      // wraps to the first row from glyph 256 on, keeping the coordinates inside the texture.
      float u = float(i % 16) / 16.f, w = float((i / 16) % 16) / 16.f;
      quad(30.f + (i % 60) * 10.f, 600.f + (i / 60) * 16.f, 8, 14, Vec4(1), {u, w}, {u + 1 / 16.f, w + 1 / 16.f});
    }
    r.SubmitTriangles(v.data(), v.size(), font);
  });
}

// Takes a copy, so the caller's frame times keep their order. An even count gives the upper of the
// two middle values, and an empty list gives 0.
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Shared by both cases: builds the city, warms up, times frames and fills the counters. The
// optional atEnd runs after the timing, while the scene and the HUD still exist.
void RunCity(benchmark::State& state, Engine& engine, RenderSystem& r, bool gl,
             const std::function<void()>& atEnd = {}) {
  City city;
  BuildCity(engine, city);
  int hud = AddHud(r);
  const float dt = 1.f / 60;
  for (int i = 0; i < 10; ++i) {  // warm up: uploads, static merging
    Animate(city, dt);
    engine.Step(dt);
  }
  // Waits for the warm-up's queued GL work, so the first timed frame does not pay for it.
  if (gl) glFinish();
  // CPU time of every thread (the rasteriser's included) per frame: what a frame costs whatever else
  // the machine is doing.
  auto cpuMs = [] {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // User and system time together, in milliseconds: 2 s and 500,000 microseconds give 2500.
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
  };
  double cpu0 = cpuMs();
  std::vector<double> frames;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    Animate(city, dt);
    engine.Step(dt);
    // GL calls may return before the drawing is done; without this wait the sample would miss part
    // of the rendering.
    if (gl) glFinish();
    frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  double med = Median(frames);
  // This sums the time of all threads, so it can exceed median_ms when several work at once.
  state.counters["all_threads_cpu_ms"] = frames.empty() ? 0 : (cpuMs() - cpu0) / double(frames.size());
  state.counters["median_ms"] = med;
  state.counters["fps"] = med > 0 ? 1000.0 / med : 0;
  const auto& f = r.lastFrame();
  // Relies on the main camera being listed before the weapon camera; a camera that is absent from
  // the frame counts as 0.
  state.counters["drawn_main"] = f.cameras.empty() ? 0 : f.cameras[0].renderers;
  state.counters["drawn_weapon"] = f.cameras.size() < 2 ? 0 : f.cameras[1].renderers;
  state.counters["renderers"] = double(engine.FindAll<MeshRenderer>().size());
  if (gl) {
    state.counters["draw_calls"] = f.drawCalls;
    state.counters["triangles"] = f.triangles;
  }
  if (atEnd) atEnd();
  // The hook is global and would otherwise still run in the next benchmark, with a texture handle
  // from a renderer that is gone.
  RenderHooks::RemoveOverlayDrawer(hud);
}

// Opened once in main and shared by the GL runs, so it must outlive each run's engine. If opening
// fails, the error text becomes the reason those runs are skipped.
Window g_window;
std::string g_windowError;

// Arg 1: the settings of a device rated low (170 m, no street furniture, half the particles).
void SetQuality(const benchmark::State& state) {
  // The quality settings are global too, so each run first drops what an earlier one set; argument
  // 0 then keeps the defaults.
  RenderQuality::Reset();
  if (state.range(0) == 0) return;
  RenderQuality::Current().drawDistance = 170.f;
  RenderQuality::Current().detailLevel = RenderQuality::kLowestDetail;
  RenderQuality::Current().particleBudget = 0.5f;
}

void BM_CityFrameGL(benchmark::State& state) {
  SetQuality(state);
  if (!g_window.isOpen()) {
    state.SkipWithError(g_windowError.c_str());
    // After SkipWithError the loop body does not run; the loop only lets the library finish the
    // run.
    for (auto _ : state) {
    }
    return;
  }
  auto engine = std::make_unique<Engine>();
  StandardServiceOptions so;
  so.window = &g_window;
  GLRenderer* gl = AddStandardServices(*engine, std::move(so)).gl;
  RunCity(state, *engine, *gl, true, [&] {
    // Taken after the last timed frame, so writing the picture does not affect the timings.
    if (const char* shot = std::getenv("RENDER_BENCH_SCREENSHOT")) gl->Screenshot(shot);
  });
  state.counters["static_batches"] = double(gl->staticBatchCount());
  // Destroys the engine while the window is still open. The batch count above has to be read
  // first, because gl belongs to this engine's services.
  engine.reset();
  RenderQuality::Reset();
}

void BM_CityFrameNull(benchmark::State& state) {
  SetQuality(state);
  Engine engine;
  NullRenderer* r = AddStandardServices(engine).nullRenderer;
  RunCity(state, engine, *r, false);
  RenderQuality::Reset();
}

}  // namespace

// Wall time decides the number of iterations, since rendering may happen on threads that the main
// thread's CPU time does not include.
BENCHMARK(BM_CityFrameGL)->ArgName("low")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_CityFrameNull)->ArgName("low")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

// Opens the window first so the report's context names the GL renderer.
int main(int argc, char** argv) {
  // Takes the library's own flags out of the arguments, and must come before the benchmarks run.
  benchmark::Initialize(&argc, argv);
  Log::SetQuiet(true);
  WindowOptions o;
  o.title = "render bench";
  // A failure here does not end the program: the GL cases are skipped with the error and the null
  // cases still run.
  if (g_window.Open(o, &g_windowError))
    benchmark::AddCustomContext("GL_RENDERER", g_window.rendererName());
  else
    benchmark::AddCustomContext("GL_RENDERER", "none (" + g_windowError + ")");
  // Mesa's software rasteriser reads its thread count from this variable, so the report records it
  // beside the frame times it influences.
  const char* threads = std::getenv("LP_NUM_THREADS");
  benchmark::AddCustomContext("LP_NUM_THREADS", threads ? threads : "default");
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_window.Close();
  return 0;
}
