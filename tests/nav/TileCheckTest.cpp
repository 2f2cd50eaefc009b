// Crafted tiles (counts or indices changed, checksum made right again) are refused before Detour
// sees them, and a cache file holding one is baked again.
#include <DetourNavMesh.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>

#include "NavFixture.h"
#include "core/SystemInfo.h"
#include "NavMeshCache.h"

using namespace eng;
using namespace navtest;
namespace fs = std::filesystem;

namespace {

// Rounds a size up to the next multiple of four, so 5 becomes 8 and 8 stays 8. Detour pads each
// block of a tile this way, so skipping it for one block would shift the offsets of those after
// it.
size_t Align4(size_t n) { return (n + 3) & ~size_t(3); }

// Where each part of a tile starts, in the order Detour lays them out (checked against Detour
// itself below).
struct Layout {
  // Byte offsets from the start of the tile. Each block begins where the one before it ends, and
  // end is the total size that the header's counts call for.
  size_t verts, polys, links, details, detailVerts, detailTris, bvTree, offMesh, end;
  // Works from the counts as they stand in the header, so it has to see an intact header to give
  // true offsets. Vertices take 12 bytes (three floats) and detail triangles 4 bytes.
  explicit Layout(const dtMeshHeader& h) {
    verts = Align4(sizeof(dtMeshHeader));
    polys = verts + Align4(12 * size_t(h.vertCount));
    links = polys + Align4(sizeof(dtPoly) * size_t(h.polyCount));
    details = links + Align4(sizeof(dtLink) * size_t(h.maxLinkCount));
    detailVerts = details + Align4(sizeof(dtPolyDetail) * size_t(h.detailMeshCount));
    detailTris = detailVerts + Align4(12 * size_t(h.detailVertCount));
    bvTree = detailTris + Align4(4 * size_t(h.detailTriCount));
    offMesh = bvTree + Align4(sizeof(dtBVNode) * size_t(h.bvNodeCount));
    end = offMesh + Align4(sizeof(dtOffMeshConnection) * size_t(h.offMeshConCount));
  }
};

// Gives a view into the vector's own bytes, so an assignment through it edits the tile. It goes
// stale if the vector reallocates.
dtMeshHeader& Header(std::vector<uint8_t>& tile) { return *reinterpret_cast<dtMeshHeader*>(tile.data()); }
template <class T>
T* Part(std::vector<uint8_t>& tile, size_t offset) {
  // Nothing checks T against the offset: the caller pairs them, such as dtPoly with Layout::polys.
  return reinterpret_cast<T*>(tile.data() + offset);
}

// Baked on first use and shared by the tests here, which copy it before changing anything.
const NavMeshData& Tiled() {
  static const NavMeshData d = Bake(Plaza(), Settings(32));
  return d;
}

// Hands each baked tile to a real dtNavMesh and compares the pointers Detour sets up with the
// offsets from Layout. The crafted tiles below depend on this match, since they write through
// those offsets.
TEST(NavTileCheckTest, TheLayoutIsDetoursOwn) {
  const NavMeshData& d = Tiled();
  ASSERT_GT(d.tiles.size(), 1u);
  ASSERT_TRUE(d.Validate());
  for (size_t i = 0; i < d.tiles.size(); ++i) {
    SCOPED_TRACE("tile " + std::to_string(i));
    dtNavMesh* mesh = dtAllocNavMesh();
    dtNavMeshParams p{};
    p.tileWidth = d.tileWidth;
    p.tileHeight = d.tileHeight;
    p.maxTiles = d.maxTiles;
    p.maxPolys = d.maxPolysPerTile;
    std::memcpy(p.orig, &d.origin, sizeof p.orig);
    ASSERT_TRUE(dtStatusSucceed(mesh->init(&p)));
    // A copy of its own, because addTile takes writable data and fills in the links inside the
    // buffer.
    std::vector<uint8_t> data = d.tiles[i];
    dtTileRef ref = 0;
    // With flags of 0 Detour does not take over the memory, so the vector still owns it and must
    // outlive the mesh.
    ASSERT_TRUE(dtStatusSucceed(mesh->addTile(data.data(), static_cast<int>(data.size()), 0, 0, &ref)));
    const dtMeshTile* t = mesh->getTileByRef(ref);
    const Layout l(*t->header);
    // Turns a pointer inside the tile into its distance from the first byte.
    auto at = [&](const void* p) { return static_cast<size_t>(static_cast<const uint8_t*>(p) - data.data()); };
    EXPECT_EQ(at(t->verts), l.verts);
    EXPECT_EQ(at(t->polys), l.polys);
    EXPECT_EQ(at(t->links), l.links);
    EXPECT_EQ(at(t->detailMeshes), l.details);
    EXPECT_EQ(at(t->detailVerts), l.detailVerts);
    EXPECT_EQ(at(t->detailTris), l.detailTris);
    // Detour leaves this pointer null when a tile has no bounding volume nodes, and then there is
    // no offset to compare.
    if (t->bvTree) {
      EXPECT_EQ(at(t->bvTree), l.bvTree);
    }
    EXPECT_EQ(at(t->offMeshCons), l.offMesh);
    EXPECT_EQ(l.end, data.size());
    mesh->removeTile(ref, nullptr, nullptr);
    dtFreeNavMesh(mesh);
  }
}

// One way of damaging good mesh data: apply edits it in place, and reason is a piece of the
// message the refusal must contain.
struct Craft {
  const char* name;
  std::function<void(NavMeshData&)> apply;
  const char* reason;
};

std::vector<Craft> Crafts() {
  // The spelled-out return type matters: without it the lambda would return a copy of the tile and
  // the edits would be lost.
  auto first = [](NavMeshData& d) -> std::vector<uint8_t>& { return d.tiles[0]; };
  return {
      {"a vertex count of 100,000", [=](NavMeshData& d) { Header(first(d)).vertCount = 100000; }, "its counts need"},
      {"a negative vertex count", [=](NavMeshData& d) { Header(first(d)).vertCount = -3; }, "negative vertex count"},
      {"a detail triangle count doubled", [=](NavMeshData& d) { Header(first(d)).detailTriCount *= 2; },
       "its counts need"},
      {"a polygon count of 0", [=](NavMeshData& d) { Header(first(d)).polyCount = 0; }, "no polygons"},
      {"more polygons than the layout allows",
       [=](NavMeshData& d) { Header(first(d)).polyCount = d.maxPolysPerTile + 1; }, "more than the layout's"},
      {"no links", [=](NavMeshData& d) { Header(first(d)).maxLinkCount = 0; }, "no room for links"},
      {"off-mesh connections past the polygons",
       [=](NavMeshData& d) { Header(first(d)).offMeshBase = Header(first(d)).polyCount + 1; }, "off-mesh"},
      {"another Detour version", [=](NavMeshData& d) { Header(first(d)).version = 99; }, "Detour version"},
      {"a polygon using a vertex past the last",
       [=](NavMeshData& d) {
         auto& t = first(d);
         // Vertex indices count from 0, so the count itself is the first index past the end.
         Part<dtPoly>(t, Layout(Header(t)).polys)[0].verts[1] = static_cast<unsigned short>(Header(t).vertCount);
       },
       "polygon 0 uses vertex"},
      {"a neighbour past the last polygon",
       [=](NavMeshData& d) {
         auto& t = first(d);
         // Detour stores neighbours inside a tile as index plus one, with 0 for none. The count is
         // therefore still the last polygon, and count plus one is the first bad value.
         Part<dtPoly>(t, Layout(Header(t)).polys)[0].neis[0] = static_cast<unsigned short>(Header(t).polyCount + 1);
       },
       "polygon 0 has neighbour"},
      {"a polygon of 7 vertices",
       [=](NavMeshData& d) {
         auto& t = first(d);
         // Detour's polygons have room for 6 vertices, so 7 would run past the verts and neis
         // arrays.
         Part<dtPoly>(t, Layout(Header(t)).polys)[0].vertCount = 7;
       },
       "has 7 vertices"},
      {"a detail mesh past the detail vertices",
       [=](NavMeshData& d) {
         auto& t = first(d);
         Part<dtPolyDetail>(t, Layout(Header(t)).details)[0].vertBase =
             static_cast<unsigned int>(Header(t).detailVertCount);
         // The base alone names nothing outside if no vertices follow it. One vertex makes the
         // range end one past the last detail vertex.
         Part<dtPolyDetail>(t, Layout(Header(t)).details)[0].vertCount = 1;
       },
       "vertices beyond the tile's"},
      {"a detail triangle corner out of range",
       [=](NavMeshData& d) {
         auto& t = first(d);
         Part<uint8_t>(t, Layout(Header(t)).detailTris)[0] = 200;
       },
       "out of range"},
      {"a bounding volume naming a missing polygon",
       [=](NavMeshData& d) {
         auto& t = first(d);
         dtBVNode* nodes = Part<dtBVNode>(t, Layout(Header(t)).bvTree);
         // Leaves hold a polygon index of 0 or more and inner nodes a negative skip, so this finds
         // the first leaf and points it one past the last polygon.
         for (int i = 0; i < Header(t).bvNodeCount; ++i)
           if (nodes[i].i >= 0) {
             nodes[i].i = Header(t).polyCount;
             break;
           }
       },
       "points outside the tile"},
      {"a bounding volume skipping past the end",
       [=](NavMeshData& d) {
         auto& t = first(d);
         dtBVNode* nodes = Part<dtBVNode>(t, Layout(Header(t)).bvTree);
         // A negative value is the number of nodes to jump over. From node 0 of 10 nodes, -15
         // would land 5 past the end.
         nodes[0].i = -(Header(t).bvNodeCount + 5);
       },
       "points outside the tile"},
      {"a vertex that is not a number",
       [=](NavMeshData& d) {
         auto& t = first(d);
         // Three floats make a vertex, so float 4 is the y of vertex 1, the one named in the
         // message.
         Part<float>(t, Layout(Header(t)).verts)[4] = std::numeric_limits<float>::quiet_NaN();
       },
       "vertex 1 is not finite"},
      {"no tiles", [](NavMeshData& d) { d.tiles.clear(); }, "no tiles"},
  };
}

// Sends each crafted mesh through Validate, Deserialize and both forms of Load. The reason is
// compared as well, so a refusal by some other check does not pass for the right one.
TEST(NavTileCheckTest, CraftedTilesAreRefusedBeforeDetourSeesThem) {
  for (const Craft& c : Crafts()) {
    SCOPED_TRACE(c.name);
    NavMeshData d = Tiled();
    c.apply(d);
    std::string why;
    EXPECT_FALSE(d.Validate(&why));
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;

    // The checksum is right, so only the tile check stands between the blob and Detour.
    std::string error;
    EXPECT_FALSE(NavMeshData::Deserialize(d.Serialize(), &error).has_value());
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;

    NavWorld w;
    Log::Capture cap;
    EXPECT_FALSE(w.nav->Load(d));
    EXPECT_FALSE(w.nav->Load(d.Serialize()));
    EXPECT_TRUE(cap.Contains(LogLevel::Error, c.reason));
    EXPECT_FALSE(w.nav->loaded());
  }
}

TEST(NavTileCheckTest, ACraftedCacheFileIsBakedAgain) {
  const std::string dir = TempDir("crafted-cache");
  NavMeshCache cache(dir);
  const NavMeshGeometry g = Plaza();
  const NavMeshBuildSettings s = Settings(32);
  // TempDir removes the folder without making a new one, so this first bake has to put it and the
  // cache file in place before the loop overwrites the file.
  ASSERT_TRUE(cache.LoadOrBake(g, s));
  // The name comes from the hash of geometry and settings, so LoadFromCache with the same g and s
  // looks at this very file.
  const std::string path = cache.PathFor(NavMeshBuilder::SourceHash(g, s));
  // This comes from a separate bake of the same input, so the byte comparison at the end also
  // needs baking to be repeatable.
  const std::vector<uint8_t> good = Tiled().Serialize();

  std::vector<Craft> crafts = Crafts();
  // Every tile passes its own check, but Detour refuses two tiles in one place: caught on loading.
  crafts.push_back({"two tiles in one place",
                    [](NavMeshData& d) {
                      // Detour files a tile under the grid place in its header, so the second tile
                      // now claims the place of the first.
                      Header(d.tiles[1]).x = Header(d.tiles[0]).x;
                      Header(d.tiles[1]).y = Header(d.tiles[0]).y;
                    },
                    "was refused when loaded"});
  for (const Craft& c : crafts) {
    SCOPED_TRACE(c.name);
    NavMeshData d = Tiled();
    c.apply(d);
    {
      // The enclosing block closes the stream, which flushes the file before the cache reads it.
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      std::vector<uint8_t> blob = d.Serialize();
      out.write(reinterpret_cast<const char*>(blob.data()), static_cast<std::streamsize>(blob.size()));
    }
    NavWorld w;
    Log::Capture cap;
    // A bad cache file costs a new bake but must not fail the load.
    ASSERT_TRUE(w.nav->LoadFromCache(g, s, dir));
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, path));
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, c.reason));
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, "baking again"));
    NavMeshPath p;
    EXPECT_TRUE(w.nav->CalculatePath({-15, 0, 0}, {15, 0, 0}, p)) << "the mission has its mesh";
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}) == good) << "the file is replaced";
  }
}

// Any byte of a tile changed (checksum made right again): refused, or loaded and safe to query.
TEST(NavTileCheckTest, ChangedBytesAreRefusedOrHarmless) {
  // The fixed seed gives the same changes on each run, so a failing round can be repeated.
  std::mt19937 rng(0x7a11e);
  const NavMeshData& base = Tiled();
  int refused = 0;
  for (int round = 0; round < 300; ++round) {
    NavMeshData d = base;
    auto& tile = d.tiles[rng() % d.tiles.size()];
    // Mostly the header and the polygons, where the counts and indices are.
    const size_t span = round % 2 ? sizeof(dtMeshHeader) : tile.size();
    // The limit is drawn anew before each pass, which gives one to three writes: k = 0 passes for
    // any draw, k = 3 for none. A write may also repeat the old byte and change nothing.
    for (int k = 0; k < 1 + static_cast<int>(rng() % 3); ++k) tile[rng() % span] = static_cast<uint8_t>(rng());
    NavWorld w;
    Log::SetQuiet(true);
    const bool loaded = w.nav->Load(d.Serialize());
    Log::SetQuiet(false);
    if (!loaded) {
      ++refused;
      continue;
    }
    NavMeshPath p;
    NavMeshHit hit;
    // The answers are not checked, since changed data may well have lost the path. What counts is
    // that the queries and the agent get through without a crash.
    w.nav->CalculatePath({-15, 0, -15}, {15, 0, 15}, p);
    w.nav->SamplePosition({3, 0, 12}, hit, 2.f);
    NavAgent* a = w.Spawn({-15, 0, 0});
    if (a->isOnNavMesh()) a->SetDestination({15, 0, 0});
    w.Frames(5);
  }
  // Guards the test itself: if no round were refused, the changes would not be reaching the tile
  // check.
  EXPECT_GT(refused, 0);
}

}  // namespace
