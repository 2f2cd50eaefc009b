/*
 * Hands out the meshes and materials that scene objects share, and turns style numbers into looks
 * for people and vehicles. Getters with parameters make a key from them and go through Cached,
 * which runs the maker only for a key it has not seen. The bullet hole, bullet and cartridge
 * meshes have no parameters and are local statics built on first use. Callers get the same object
 * each time, so changing one would change it for all its users. PersonLook and VehicleLook cache
 * nothing and return a new style by value.
 */
#include "scenes/SceneAssets.h"

#include <map>
#include <mutex>
#include <tuple>

#include "render/Mesh.h"
#include "render/MeshFactory.h"
#include "scenes/CityLayout.h"
#include "scenes/models/Buildings.h"
#include "scenes/models/Rifles.h"
#include "scenes/models/StreetProps.h"
#include "scenes/models/Streets.h"

namespace scenes::assets {

using eng::Material;
using eng::Mesh;
using eng::MeshFactory;
using eng::Rgb255;
using eng::Vec3;
using eng::Vec4;

namespace {

// Scenes are built on the main thread only; the lock is cheap insurance for tools that are not.
std::mutex& Lock() {
  // One mutex serves the caches of all the getters that use Cached, so they also wait for each
  // other.
  static std::mutex m;
  return m;
}

// Runs make() on a miss with the lock held. The mutex is not recursive, so make must not call a
// getter that uses Cached itself. A map does not move its entries on insertion, so the returned
// reference outlives later additions. A null result is cached like any other.
template <class Key, class Value, class Make>
const Value& Cached(std::map<Key, Value>& cache, const Key& key, Make make) {
  std::lock_guard<std::mutex> lock(Lock());
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.emplace(key, make()).first;
  return it->second;
}

using V3 = std::tuple<float, float, float>;
using V4 = std::tuple<float, float, float, float>;
// Tuples supply the ordering that std::map needs. Components are compared exactly, so sizes that
// differ in the last bit get separate entries, and NaN must not be used as a component.
V3 Key(const Vec3& v) { return {v.x, v.y, v.z}; }
V4 Key(const Vec4& v) { return {v.x, v.y, v.z, v.w}; }

}  // namespace

std::shared_ptr<Material> Plain(const Vec4& color) {
  static std::map<V4, std::shared_ptr<Material>> cache;
  return Cached(cache, Key(color), [&] { return Material::Create(color); });
}

std::shared_ptr<Material> White() { return Plain(Vec4(1.f)); }

// Has its own map, apart from the one in Plain: the same colour gives a different material in
// each.
std::shared_ptr<Material> Building(const Vec4& wall) {
  static std::map<V4, std::shared_ptr<Material>> cache;
  return Cached(cache, Key(wall), [&] { return models::BuildingMaterial(wall); });
}

std::shared_ptr<Mesh> Box(const Vec3& size) {
  static std::map<V3, std::shared_ptr<Mesh>> cache;
  return Cached(cache, Key(size), [&] { return MeshFactory::Box(size); });
}

std::shared_ptr<Mesh> Road(float length, float width) {
  static std::map<std::pair<float, float>, std::shared_ptr<Mesh>> cache;
  return Cached(cache, std::pair{length, width}, [&] { return models::Road(length, width, true); });
}

std::shared_ptr<Mesh> BuildingMesh(const Vec3& size, float floorHeight) {
  static std::map<std::tuple<float, float, float, float>, std::shared_ptr<Mesh>> cache;
  // The floor height is part of the key because it shapes the mesh: equal sizes with floors of 3
  // and 3.5 are two entries.
  return Cached(cache, std::tuple{size.x, size.y, size.z, floorHeight}, [&] {
    models::BuildingStyle style;
    style.floorHeight = floorHeight;
    return models::Building(size, style);
  });
}

// A height of 0 asks for the kind's default: 5 for a lamp or tree, 1 for a crate. Benches ignore
// the height. The key holds the height as passed, so lamps asked for with 0 and with 5 are
// separate entries of the same height.
std::shared_ptr<Mesh> Prop(int kind, float height) {
  static std::map<std::pair<int, float>, std::shared_ptr<Mesh>> cache;
  return Cached(cache, std::pair{kind, height}, [&] {
    switch (PropKind(kind)) {
      case PropKind::Lamp: return models::LampPost(height > 0 ? height : 5.f);
      // The second argument follows from the height: 6.5 gives 651, and 0 gives 1. Trees of equal
      // height therefore share one shape.
      case PropKind::Tree: return models::Tree(height > 0 ? height : 5.f, uint32_t(height * 100.f) + 1);
      case PropKind::Bench: return models::Bench(1.8f);
      case PropKind::Crate: return models::Crate(height > 0 ? height : 1.f);
    }
    // Reached when the number matches none of the kinds above; the height is ignored.
    return models::Crate(1.f);
  });
}

std::shared_ptr<Mesh> BulletHole() {
  static std::shared_ptr<Mesh> mesh = [] {
    eng::MeshBuilder b;
    b.color = Vec4(0.05f, 0.05f, 0.05f, 1.f);
    // A flat cylinder 2.5 cm across (the impact is scaled by 4), lifted against depth fighting.
    b.AddCylinder({0, 0.002f, 0}, {0, 0.004f, 0}, 0.0125f, 10);
    return b.Build("bullet hole");
  }();
  return mesh;
}

std::shared_ptr<Mesh> Bullet() {
  static std::shared_ptr<Mesh> mesh = models::Bullet(0.06f, 0.006f);
  return mesh;
}

std::shared_ptr<Mesh> Cartridge() {
  static std::shared_ptr<Mesh> mesh = models::CartridgeCase();
  return mesh;
}

// Each case sets only what departs from the PersonStyle defaults; style 0, for example, keeps the
// default skin and height. kPoliceStyle is 6 and has no case of its own, so it lands in the
// default, as does any other number outside 0 to 5. A new ordinary style needs both a case here
// and a higher kPersonStyles.
models::PersonStyle PersonLook(int style) {
  models::PersonStyle s;
  switch (style) {
    case 0: s.shirt = Rgb255(60, 90, 150); s.pants = Rgb255(45, 45, 55); break;
    case 1: s.shirt = Rgb255(150, 40, 35); s.pants = Rgb255(60, 55, 50); s.skin = Rgb255(190, 140, 105); s.height = 1.84f; break;
    case 2: s.shirt = Rgb255(215, 210, 190); s.pants = Rgb255(40, 60, 90); s.height = 1.72f; break;
    case 3: s.shirt = Rgb255(40, 40, 42); s.pants = Rgb255(30, 30, 32); s.skin = Rgb255(140, 95, 70); s.height = 1.86f; break;
    case 4: s.shirt = Rgb255(90, 130, 70); s.pants = Rgb255(110, 90, 60); s.skin = Rgb255(235, 195, 165); s.height = 1.68f; break;
    case 5: s.shirt = Rgb255(200, 150, 60); s.pants = Rgb255(50, 50, 70); s.height = 1.78f; break;
    default:  // police uniform
      s.shirt = Rgb255(30, 50, 110);
      s.pants = Rgb255(25, 30, 60);
      s.height = 1.82f;
      break;
  }
  return s;
}

// Works like PersonLook: 0 to 3 are the ordinary vehicles, and kPoliceCarStyle (4) or any other
// number gives the police car. Styles 0 and 1 keep the default length, and only the van sets a
// width.
models::VehicleStyle VehicleLook(int style) {
  models::VehicleStyle s;
  switch (style) {
    case 0: s.kind = models::VehicleKind::Sedan; s.body = Rgb255(170, 30, 30); break;
    case 1: s.kind = models::VehicleKind::Sedan; s.body = Rgb255(40, 70, 140); break;
    case 2: s.kind = models::VehicleKind::Van; s.body = Rgb255(220, 220, 215); s.length = 4.8f; s.width = 1.95f; break;
    case 3: s.kind = models::VehicleKind::Sedan; s.body = Rgb255(30, 30, 32); s.length = 4.5f; break;
    default: s.kind = models::VehicleKind::Police; s.body = Rgb255(25, 25, 30); s.length = 4.6f; break;
  }
  return s;
}

}  // namespace scenes::assets
