// The city itself: ground, streets, pavements, plazas, buildings, props, the sun, and the baked
// navigation mesh of its walkable ground.
#include <chrono>
#include <cmath>

#include "core/Log.h"
#include "core/SystemInfo.h"
#include "nav/NavMeshSystem.h"
#include "physics/Collider.h"
#include "render/MeshFactory.h"
#include "render/MeshRenderer.h"
#include "render/RenderSettings.h"
#include "scenes/SceneAssets.h"
#include "scenes/ScenePieces.h"
#include "scenes/models/Streets.h"

namespace scenes {

using eng::SceneObject;
using eng::Rgb255;
using eng::Vec3;
using eng::Vec4;

namespace {

const Vec4 kAsphalt = Rgb255(58, 58, 62);
const Vec4 kPavement = Rgb255(158, 156, 150);
const Vec4 kPlaza = Rgb255(182, 172, 150);

// A null `parent` makes a root object, as for the city root and the sun. The other builders pass
// the transform they were given.
SceneObject* Make(const std::string& name, eng::Transform* parent, const Vec3& position) {
  SceneObject* go = eng::Engine::Get().CreateObject(name, parent);
  go->transform().SetPosition(position);
  return go;
}

void Draw(SceneObject& go, std::shared_ptr<eng::Mesh> mesh, std::shared_ptr<eng::Material> material) {
  go.AddComponent<eng::MeshRenderer>(std::move(mesh), std::move(material))->isStatic = true;
}

// `size` is the full extent and `center` the offset from the object's origin, so a box meant to
// stand on its origin needs a centre at half its height.
eng::BoxCollider* Solid(SceneObject& go, const Vec3& size, const Vec3& center) {
  auto* c = go.AddComponent<eng::BoxCollider>();
  c->size = size;
  c->center = center;
  return c;
}

}  // namespace

// The object sits at y = 0, while its collider is a slab 1 m thick centred at -0.48, which puts
// the top at -0.48 + 0.5 = 0.02.
SceneObject* BuildGround(const CityLayout& city, eng::Transform* parent) {
  SceneObject* g = Make("Ground", parent, Vec3(0.f));
  auto tex = models::GroundTexture();
  Draw(*g, eng::MeshFactory::Plane(city.groundSize.x, city.groundSize.y, 4.f), eng::Material::Create(city.groundColor, tex));
  // Its top is level with the road surface, so a bullet hole in a street shows above the asphalt.
  Solid(*g, Vec3(city.groundSize.x, 1.f, city.groundSize.y), Vec3(0.f, -0.48f, 0.f));
  return g;
}

// A crossing is placed by its centre, a road segment by the middle of its starting edge, because
// the two meshes have different origins. Moving a piece from one branch to the other means
// changing its position as well as its mesh.
SceneObject* BuildStreet(const CityLayout::StreetPiece& piece, eng::Transform* parent) {
  const Rect2& r = piece.rect;
  if (piece.crossing) {
    SceneObject* go = Make("Crossing", parent, Vec3(r.center().x, 0.f, r.center().y));
    Draw(*go, assets::Box(Vec3(r.width(), 0.04f, r.depth())), assets::Plain(kAsphalt));
    return go;
  }
  // Road meshes run along +z from their origin; a road along x is turned a quarter to the right.
  SceneObject* go;
  if (piece.alongZ) {
    go = Make("Street", parent, Vec3(r.center().x, 0.f, r.minZ));
    Draw(*go, assets::Road(r.depth(), r.width()), assets::White());
  } else {
    go = Make("Street", parent, Vec3(r.minX, 0.f, r.center().y));
    // The quarter turn carries the mesh's +z onto +x, so the road starts at `minX` and its length
    // is the rectangle's width. A piece from x = 10 to 60 and z = 0 to 10 becomes a road 50 long
    // and 10 wide, starting at (10, 5).
    go->transform().SetRotation(eng::Euler(0.f, 90.f, 0.f));
    Draw(*go, assets::Road(r.width(), r.depth()), assets::White());
  }
  return go;
}

// Serves both pavement strips and whole plaza blocks. `name` is more than a label: the exact text
// "Plaza" selects the plaza colour, and any other name gets the pavement colour.
SceneObject* BuildPavement(const Rect2& r, float height, eng::Transform* parent, const std::string& name) {
  SceneObject* go = Make(name, parent, Vec3(r.center().x, 0.f, r.center().y));
  const Vec3 size(r.width(), height, r.depth());
  Draw(*go, assets::Box(size), assets::Plain(name == "Plaza" ? kPlaza : kPavement));
  // Lifts the box by half its height so that it rests on y = 0. With the default height of 0.15
  // the centre is at 0.075 and the walking surface at 0.15, and the collider needs no offset of
  // its own.
  go->transform().SetPosition(Vec3(r.center().x, height * 0.5f, r.center().y));
  Solid(*go, size, Vec3(0.f));
  return go;
}

// The object's origin is the centre of the footprint at ground level, so only the collider is
// raised: a 20 m building gets its box centred at 10, reaching from 0 to 20.
SceneObject* BuildBuilding(const BuildingSpec& b, eng::Transform* parent) {
  SceneObject* go = Make(b.name, parent, Vec3(b.at.x, 0.f, b.at.y));
  Draw(*go, assets::BuildingMesh(b.size, b.floorHeight), assets::Building(b.color));
  Solid(*go, b.size, Vec3(0.f, b.size.y * 0.5f, 0.f));
  return go;
}

// `groundHeight` comes from the caller, so a prop on a pavement stands on the raised surface
// instead of sinking into it.
SceneObject* BuildProp(const PropSpec& p, float groundHeight, eng::Transform* parent) {
  SceneObject* go = Make(PropKindName(p.kind), parent, Vec3(p.at.x, groundHeight, p.at.y));
  go->transform().SetRotation(eng::Euler(0.f, p.yaw, 0.f));
  Draw(*go, assets::Prop(int(p.kind), p.height), assets::White());
  // A height of 0 means the kind's usual size, and the collider needs a real number: a lamp
  // without a height gets a box 5 m tall centred at 2.5.
  const float h = p.height > 0 ? p.height : (p.kind == PropKind::Crate ? 1.f : 5.f);
  // Has to follow `Draw`, which adds the renderer fetched here.
  auto* drawn = go->GetComponent<eng::MeshRenderer>();
  switch (p.kind) {
    case PropKind::Lamp:
      go->layer = kSmallPropLayer;
      drawn->detail = kStreetFurnitureDetail;
      Solid(*go, Vec3(0.2f, h, 0.2f), Vec3(0.f, h * 0.5f, 0.f));
      break;
    case PropKind::Tree:
      // Only the lower half of a tree is solid, as a thin trunk: at 5 m the box is 2.5 m tall,
      // centred at 1.25, and the upper half has no collider.
      Solid(*go, Vec3(0.4f, h * 0.5f, 0.4f), Vec3(0.f, h * 0.25f, 0.f));
      break;
    case PropKind::Bench:
    case PropKind::Crate: {
      go->layer = kSmallPropLayer;
      drawn->detail = kStreetFurnitureDetail;
      // The collider takes the same `ObstacleSize` that the layout declares for bulky props, not
      // the `h` worked out above.
      Vec3 s = p.ObstacleSize();
      Solid(*go, s, Vec3(0.f, s.y * 0.5f, 0.f));
      break;
    }
  }
  return go;
}

// Groups the pieces under one "City" root. The root and the group objects all sit at the origin,
// so the layout's coordinates can be passed on unchanged.
SceneObject* BuildCity(const CityLayout& city) {
  SceneObject* root = Make("City", nullptr, Vec3(0.f));
  eng::Transform* t = &root->transform();
  BuildGround(city, t);
  SceneObject* streets = Make("Streets", t, Vec3(0.f));
  for (auto& s : city.Streets()) BuildStreet(s, &streets->transform());
  SceneObject* pavements = Make("Pavements", t, Vec3(0.f));
  for (auto& p : city.Pavements()) BuildPavement(p, city.grid.pavementHeight, &pavements->transform(), "Pavement");
  for (auto& p : city.PlazaRects()) BuildPavement(p, city.grid.pavementHeight, &pavements->transform(), "Plaza");
  SceneObject* buildings = Make("Buildings", t, Vec3(0.f));
  for (auto& b : city.buildings) BuildBuilding(b, &buildings->transform());
  SceneObject* props = Make("Props", t, Vec3(0.f));
  for (auto& p : city.props) BuildProp(p, city.GroundHeightAt(p.at.x, p.at.y), &props->transform());
  BuildBystanders(city, t);
  return root;
}

// The render settings are shared by the whole engine, so they are reset first; otherwise sky or
// fog colours set for one city would carry over into the next.
SceneObject* BuildSun(const std::string& scene) {
  eng::RenderSettings::Reset();
  eng::RenderSettings& look = eng::RenderSettings::Current();
  look.fog = true;
  look.fogMode = eng::FogMode::ExponentialSquared;
  look.fogDensity = 0.0028f;
  // Each city has its own hour: a warm afternoon, a grey noon, a hazy morning.
  Vec3 dir(-0.35f, -0.8f, 0.45f);
  // These values stay for any scene whose name matches no branch below. The names are compared
  // exactly, so renaming a scene without changing its branch gives it this default light.
  Vec4 sun(1.f, 0.96f, 0.88f, 1.f);
  if (scene == "City02_Final") {
    dir = Vec3(0.3f, -0.9f, 0.3f);
    sun = Vec4(0.95f, 0.96f, 1.f, 1.f);
    look.skyColor = Vec4(0.45f, 0.55f, 0.68f, 1.f);
  } else if (scene == "City01_Baking 1") {
    dir = Vec3(0.6f, -0.5f, -0.4f);
    sun = Vec4(1.f, 0.9f, 0.78f, 1.f);
    look.fogColor = Vec4(0.78f, 0.74f, 0.7f, 1.f);
    look.horizonColor = Vec4(0.85f, 0.8f, 0.74f, 1.f);
  } else if (scene == "City04_Final") {
    dir = Vec3(-0.2f, -0.6f, -0.7f);
    sun = Vec4(1.f, 0.85f, 0.7f, 1.f);
  }
  SceneObject* go = Make("Sun", nullptr, Vec3(0.f, 100.f, 0.f));
  // `dir` is the way the light travels, hence the negative y in each variant. It is normalized
  // because the vectors above are not of unit length.
  go->transform().SetRotation(eng::LookRotation(eng::Normalized(dir)));
  auto* light = go->AddComponent<eng::Light>();
  light->color = sun;
  light->intensity = 0.8f;
  return go;
}

// Failure is not fatal: it is logged and returned. `CityLoadSteps` keeps the result in
// `navMeshReady`, and when that is false `BuildCityScene` calls this again while building.
bool LoadCityNavMesh(const CityLayout& city) {
  eng::NavMeshSystem* nav = eng::NavMeshSystem::Get();
  if (!nav) {
    eng::Log::Warning("scene \"" + city.scene + "\": no navigation service, people will not walk");
    return false;
  }
  WalkGeometry walk = city.NavGeometry();
  eng::NavMeshGeometry geo;
  // The last argument separates walkable floors (true) from obstacles (false). Swapping them would
  // offer roofs as ground and block the streets.
  for (auto& f : walk.floors) geo.AddFloor(f.rect.minX, f.rect.minZ, f.rect.maxX, f.rect.maxZ, f.y, true);
  for (auto& b : walk.blocks) geo.AddBox(b.min, b.max, false);
  eng::NavMeshBuildSettings settings;
  // Sizes are in metres: a walker 0.7 m across and 1.9 m tall.
  settings.agentRadius = 0.35f;
  settings.agentHeight = 1.9f;
  settings.tileSize = 128;
  const std::string& cache = eng::Application::cachePath();
  auto t0 = std::chrono::steady_clock::now();
  // Without a cache path an empty directory is passed, not "/navmesh", which would point at the
  // root of the file system.
  bool ok = nav->LoadFromCache(geo, settings, cache.empty() ? std::string() : cache + "/navmesh");
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  if (!ok) {
    eng::Log::Error("scene \"" + city.scene + "\": the navigation mesh could not be baked");
    return false;
  }
  eng::Log::Timing("scene \"" + city.scene + "\": navigation mesh ready in " + std::to_string(int(ms)) + " ms");
  return true;
}

}  // namespace scenes
