#pragma once
// Small layouts baked in the tests, and a world with the standard services to walk them.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "core/Engine.h"
#include "core/Log.h"
#include "nav/NavAgent.h"
#include "nav/NavMeshBuilder.h"
#include "nav/NavMeshSystem.h"
#include "runtime/StandardServices.h"

namespace navtest {

using namespace eng;

// A 40 x 40 square floor around the origin with a 10 x 10 block standing in its middle.
inline constexpr float kBlockHalf = 5.f;
inline NavMeshGeometry Plaza() {
  NavMeshGeometry g;
  g.AddFloor(-20, -20, 20, 20, 0);
  g.AddBox({-kBlockHalf, 0, -kBlockHalf}, {kBlockHalf, 3, kBlockHalf});
  return g;
}

// An L of two 4-wide corridors: east along z in [0, 4] to x = 30, then north along x in [26, 30].
inline NavMeshGeometry Corridor() {
  NavMeshGeometry g;
  g.AddFloor(0, 0, 30, 4, 0);
  g.AddFloor(26, 4, 30, 30, 0);
  return g;
}

inline NavMeshBuildSettings Settings(int tileSize = 0) {
  NavMeshBuildSettings s;
  s.cellSize = 0.2f;
  s.tileSize = tileSize;
  return s;
}

inline NavMeshData Bake(const NavMeshGeometry& g, const NavMeshBuildSettings& s = Settings()) {
  auto d = NavMeshBuilder::Build(g, s);
  EXPECT_TRUE(d.has_value());
  return d ? std::move(*d) : NavMeshData{};
}

inline NavMeshSystem* AddNavigation(Engine& engine, const NavMeshSystemOptions& options) {
  StandardServiceOptions o;
  o.navigation = options;
  return AddStandardServices(engine, std::move(o)).navigation;
}

struct NavWorld {
  Engine engine;
  NavMeshSystem* nav;

  explicit NavWorld(NavMeshSystemOptions options = {}) : nav(AddNavigation(engine, options)) {}
  NavWorld(const NavMeshGeometry& g, NavMeshSystemOptions options = {}) : NavWorld(options) {
    EXPECT_TRUE(nav->Load(Bake(g)));
  }

  NavAgent* Spawn(const Vec3& at, const std::string& name = "walker") {
    SceneObject* go = engine.CreateObject(name);
    go->transform().SetPosition(at);
    return go->AddComponent<NavAgent>();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Step(1.0 / 60);
  }
  void Seconds(float s) { Frames(static_cast<int>(s * 60.f + 0.5f)); }
  // Steps until `done` holds (checking `each` every frame); false when maxSeconds run out first.
  bool RunUntil(const std::function<bool()>& done, float maxSeconds, const std::function<void()>& each = {}) {
    for (int i = 0; i < static_cast<int>(maxSeconds * 60.f); ++i) {
      if (done()) return true;
      engine.Step(1.0 / 60);
      if (each) each();
    }
    return done();
  }
};

inline Vec3 Pos(NavAgent* a) { return a->transform().position(); }
inline float Flat(const Vec3& a, const Vec3& b) { return glm::distance(Vec2(a.x, a.z), Vec2(b.x, b.z)); }

// The usual arrival test of a walker: path planned and within stopping distance.
inline bool Arrived(NavAgent* a) { return !a->pathPending() && a->remainingDistance() <= a->stoppingDistance; }

// A fresh folder for one test, below the build tree.
inline std::string TempDir(const std::string& name) {
  namespace fs = std::filesystem;
  fs::path p = fs::path(SNIPER_BINARY_DIR) / "test-tmp" / "nav" / name;
  fs::remove_all(p);
  return p.string();
}

}  // namespace navtest
