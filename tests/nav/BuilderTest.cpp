// Baking, the byte form of a baked mesh, and the hash that names a bake.
#include <gtest/gtest.h>

#include <cmath>

#include "NavFixture.h"

using namespace eng;
using namespace navtest;

namespace {

// Takes 51 samples per leg, both ends included, so a leg of 30 is tested every 0.6 units and a
// shorter cut across a corner can slip between two samples. A path with fewer than two corners has
// no legs and never crosses.
bool CrossesBlock(const NavMeshPath& p, float margin) {
  // Sample each leg; a corner-to-corner leg may not pass through the block grown by `margin`.
  for (size_t i = 1; i < p.corners.size(); ++i)
    for (int k = 0; k <= 50; ++k) {
      Vec3 q = glm::mix(p.corners[i - 1], p.corners[i], k / 50.f);
      if (std::abs(q.x) < kBlockHalf + margin && std::abs(q.z) < kBlockHalf + margin) return true;
    }
  return false;
}

// A tileSize of 0 bakes the mesh in one piece; above 0 it is cut into tiles, which the workers
// share.
struct BakeCase {
  const char* name;
  int tileSize;
  int threads;
};

class BakeModes : public ::testing::TestWithParam<BakeCase> {};

TEST_P(BakeModes, PlazaPathGoesAroundTheBlock) {
  auto s = Settings(GetParam().tileSize);
  s.threads = GetParam().threads;
  NavMeshData data = Bake(Plaza(), s);
  if (GetParam().tileSize > 0) {
    EXPECT_GT(data.tiles.size(), 1u);
  }
  NavWorld w;
  ASSERT_TRUE(w.nav->Load(data));

  NavMeshPath path;
  // The straight line between these points runs through the middle of the block.
  ASSERT_TRUE(w.nav->CalculatePath({-15, 0, 0}, {15, 0, 0}, path));
  EXPECT_EQ(path.status, NavPathStatus::PathComplete);
  EXPECT_GT(path.corners.size(), 2u);
  EXPECT_FALSE(CrossesBlock(path, 0.4f));  // agent radius 0.5, less the rasterisation slack
  // Around the block the path is longer than the straight 30, and shorter than going via a corner.
  EXPECT_GT(path.length(), 31.f);
  EXPECT_LT(path.length(), 45.f);
  EXPECT_NEAR(path.corners.back().x, 15.f, 0.01f);

  // The block's roof is not walkable, nor is the ground under it.
  NavMeshHit hit;
  EXPECT_FALSE(w.nav->SamplePosition({0, 3, 0}, hit, 1.f));
  EXPECT_FALSE(w.nav->SamplePosition({0, 0, 0}, hit, 1.f));
  EXPECT_TRUE(w.nav->SamplePosition({10, 0.5f, 10}, hit, 1.f));
  EXPECT_NEAR(hit.position.y, 0.f, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Nav, BakeModes,
                         ::testing::Values(BakeCase{"solo", 0, 1}, BakeCase{"tiled", 32, 1},
                                           BakeCase{"tiledThreaded", 32, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NavBakeTest, TileWorkersDoNotChangeTheResult) {
  auto one = Settings(32), many = Settings(32);
  one.threads = 1;
  many.threads = 8;
  // Compares the bytes, so the order of the tiles may not depend on which worker finishes first.
  EXPECT_EQ(Bake(Plaza(), one).Serialize(), Bake(Plaza(), many).Serialize());
  // The thread count stays out of the hash. Otherwise the same mesh would get another name on a
  // machine with a different number of workers.
  EXPECT_EQ(NavMeshBuilder::SourceHash(Plaza(), one), NavMeshBuilder::SourceHash(Plaza(), many));
}

TEST(NavBakeTest, WalkableTopMakesTheRoofAnIsland) {
  NavMeshGeometry g;
  g.AddFloor(-20, -20, 20, 20, 0);
  g.AddBox({-5, 0, -5}, {5, 3, 5}, /*walkableTop=*/true);
  NavWorld w;
  ASSERT_TRUE(w.nav->Load(Bake(g)));
  NavMeshHit hit;
  // From y = 3.2 a radius of 0.5 reaches the roof at 3 but not the ground, so a hit proves that
  // the roof itself was baked.
  ASSERT_TRUE(w.nav->SamplePosition({0, 3.2f, 0}, hit, 0.5f));
  EXPECT_NEAR(hit.position.y, 3.f, 0.1f);
  NavMeshPath path;
  ASSERT_TRUE(w.nav->CalculatePath({0, 3, 0}, {15, 0, 15}, path));
  EXPECT_EQ(path.status, NavPathStatus::PathPartial);  // 3 units is no step to climb
}

TEST(NavBakeTest, SteepAndFlaggedTrianglesAreNotWalked) {
  NavMeshGeometry g;
  g.AddFloor(0, 0, 10, 10, 0, /*walkable=*/false);
  // Rises 20 over a run of 10, about 63 degrees. With the floor flagged as not walkable, neither
  // surface is left and the bake must fail, not return an empty mesh.
  g.AddTriangle({20, 0, 0}, {20, 0, 10}, {30, 20, 0});  // a 60-degree ramp
  std::string error;
  Log::Capture cap;
  EXPECT_FALSE(NavMeshBuilder::Build(g, Settings(), &error).has_value());
  EXPECT_NE(error.find("no walkable surface"), std::string::npos);
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "no walkable surface"));
}

TEST(NavBakeTest, BadInputIsRefusedWithTheReason) {
  struct Case {
    const char* name;
    // Breaks one thing in an otherwise valid input, so the refusal can only come from that.
    std::function<void(NavMeshGeometry&, NavMeshBuildSettings&)> spoil;
    const char* reason;
  };
  const Case cases[] = {
      {"empty", [](auto& g, auto&) { g = {}; }, "no triangles"},
      {"ragged", [](auto& g, auto&) { g.indices.pop_back(); }, "multiple of 3"},
      {"index", [](auto& g, auto&) { g.indices[4] = 999; }, "index 999"},
      {"nan", [](auto& g, auto&) { g.vertices[1].y = std::nanf(""); }, "finite"},
      {"flags", [](auto& g, auto&) { g.walkableFlags.push_back(1); }, "walkableFlags"},
      {"cell", [](auto&, auto& s) { s.cellSize = 0; }, "cellSize"},
      {"slope", [](auto&, auto& s) { s.agentMaxSlope = 90; }, "agentMaxSlope"},
      {"tile", [](auto&, auto& s) { s.tileSize = 8; }, "tileSize"},
      {"verts", [](auto&, auto& s) { s.maxVertsPerPoly = 7; }, "maxVertsPerPoly"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh copies for each case, as the spoiling changes them in place.
    NavMeshGeometry g = Plaza();
    NavMeshBuildSettings s = Settings();
    c.spoil(g, s);
    std::string error;
    Log::Capture cap;
    EXPECT_FALSE(NavMeshBuilder::Build(g, s, &error).has_value());
    // The reason must reach the caller through the error string and also stand in the log.
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_TRUE(cap.Contains(LogLevel::Error, c.reason));
  }
}

TEST(NavBakeTest, SourceHashFollowsGeometryAndSettings) {
  const uint64_t base = NavMeshBuilder::SourceHash(Plaza(), Settings());
  EXPECT_EQ(base, NavMeshBuilder::SourceHash(Plaza(), Settings()));
  // The hash kept in a bake equals the one computed from its inputs alone. The cache relies on
  // this to look up a file without baking first.
  EXPECT_EQ(base, Bake(Plaza()).sourceHash);
  auto moved = Plaza();
  // Even a shift of a thousandth has to give another hash, or a stale mesh would be taken for the
  // current one.
  moved.vertices[0].x += 0.001f;
  EXPECT_NE(base, NavMeshBuilder::SourceHash(moved, Settings()));
  auto wider = Settings();
  wider.agentRadius = 0.6f;
  EXPECT_NE(base, NavMeshBuilder::SourceHash(Plaza(), wider));
  EXPECT_NE(base, NavMeshBuilder::SourceHash(Plaza(), Settings(32)));
}

// ---------------------------------------------------------------- blob

TEST(NavBlobTest, RoundTripKeepsEveryTileAndLoads) {
  // Baked with tiles, so that the round trip has several of them to keep in order.
  NavMeshData d = Bake(Plaza(), Settings(32));
  std::vector<uint8_t> blob = d.Serialize();
  std::string error;
  auto back = NavMeshData::Deserialize(blob, &error);
  ASSERT_TRUE(back.has_value()) << error;
  EXPECT_EQ(back->tiles, d.tiles);
  EXPECT_EQ(back->sourceHash, d.sourceHash);
  EXPECT_EQ(back->maxTiles, d.maxTiles);
  EXPECT_EQ(back->Serialize(), blob);
  // The hash can be had from the bytes directly and must be the same as after a full read.
  EXPECT_EQ(NavMeshData::PeekSourceHash(blob), d.sourceHash);

  NavWorld w;
  ASSERT_TRUE(w.nav->Load(blob));
  EXPECT_EQ(w.nav->sourceHash(), d.sourceHash);
  NavMeshPath path;
  EXPECT_TRUE(w.nav->CalculatePath({-15, 0, 0}, {15, 0, 0}, path));
}

TEST(NavBlobTest, DamagedBlobsAreRefusedAndLeaveNoMesh) {
  const std::vector<uint8_t> good = Bake(Plaza()).Serialize();
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> spoil;
    const char* reason;
  };
  // Each kind of damage must be reported by its own cause. A blob that is 10 bytes short is called
  // truncated and one with byte 4 set to 99 an unknown version, while a single flipped bit inside
  // is left for the checksum to find.
  const Case cases[] = {
      {"empty", [](auto& b) { b.clear(); }, "too short"},
      {"magic", [](auto& b) { b[0] ^= 0xff; }, "bad magic"},
      {"version", [](auto& b) { b[4] = 99; }, "format version 99"},
      {"truncated", [](auto& b) { b.resize(b.size() - 10); }, "truncated"},
      {"flipped", [](auto& b) { b[b.size() / 2] ^= 0x10; }, "checksum"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> blob = good;
    c.spoil(blob);
    std::string error;
    EXPECT_FALSE(NavMeshData::Deserialize(blob, &error).has_value());
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;

    NavWorld w;
    // A good mesh goes in first so that the failed load has something to lose: afterwards no mesh
    // may be loaded, not even the earlier one.
    ASSERT_TRUE(w.nav->Load(good));
    Log::Capture cap;
    EXPECT_FALSE(w.nav->Load(blob));
    EXPECT_TRUE(cap.Contains(LogLevel::Error, c.reason));
    EXPECT_FALSE(w.nav->loaded());
  }
}

}  // namespace
