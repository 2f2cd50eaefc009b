/*
 * Moves agents over a Detour navigation mesh and answers point and path queries on it. Load builds
 * mesh, query and crowd together and then places the registered agents; Clear takes them off and
 * drops all three. In a frame, BeforeStep hands each placed agent's parameters and steering to the
 * crowd, the crowd advances once, and AfterStep reads back position, path state and arrival. The
 * crowd steers along a path until its last straight leg, which is steered from here by velocity.
 * The agent's own methods work through system_, which Register sets and Unregister clears.
 */
#include "nav/NavMeshSystem.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/Log.h"
#include "core/ScriptCommands.h"
#include "core/SystemInfo.h"
#include "core/Transform.h"
#include "NavDetail.h"
#include "NavMeshCache.h"

namespace eng {

// Detour can be built with 32-bit or 64-bit references, and destinationRef_ is cast back to
// dtPolyRef later, so nothing may be lost on the way.
static_assert(sizeof(dtPolyRef) <= sizeof(uint64_t), "polygon references must fit the agent's field");

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr int kCorners = DT_CROWDAGENT_MAX_CORNERS;
// These two bound the polygons and the corners of one query; a polygon path cut short by the first
// is reported as partial.
constexpr int kMaxPathPolys = 4096;
constexpr int kMaxStraightPath = 1024;
constexpr int kLegPath = 256;  // as long as a crowd corridor
constexpr float kZero[3] = {0.f, 0.f, 0.f};

void ToF(const Vec3& v, float* f) {
  f[0] = v.x;
  f[1] = v.y;
  f[2] = v.z;
}
Vec3 ToV(const float* f) { return {f[0], f[1], f[2]}; }

// Huge coordinates are cut off at the end of the buffer rather than written past it.
std::string Where(const Vec3& p) {
  char b[96];
  std::snprintf(b, sizeof b, "(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
  return b;
}

// Detour objects come from Detour's own allocator, so each must go back through its matching free
// function and not through delete.
struct MeshDeleter {
  void operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
};
struct QueryDeleter {
  void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};
struct CrowdDeleter {
  void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
};

// Where an agent may be put down around its transform, and where a destination is looked for.
void PlacementExtents(const NavAgent& a, float* ext) {
  // These are half extents. A radius of 0.8 and a height of 1.8 search 1.6 to each side and 2 up
  // and down.
  ext[0] = ext[2] = std::max(1.f, 2.f * a.radius);
  ext[1] = std::max(2.f, a.height);
}
void DestinationExtents(const NavAgent& a, float* ext) {
  // Wider than for placement: the same agent searches 3.2 to each side and 4 up and down for its
  // destination.
  ext[0] = ext[2] = std::max(2.f, 4.f * a.radius);
  ext[1] = std::max(4.f, 2.f * a.height);
}

// The crowd grows past NavMeshSystemOptions::maxAgents as agents join, up to this many.
constexpr int kMaxCrowd = 4096;

// Returns null if allocation or setup fails, and the deleter then frees the crowd. Only avoidance
// slot 0 and filter slot 0 are set up, because Params selects those two for every agent.
std::unique_ptr<dtCrowd, CrowdDeleter> MakeCrowd(int capacity, float maxAgentRadius, dtNavMesh* mesh) {
  std::unique_ptr<dtCrowd, CrowdDeleter> crowd(dtAllocCrowd());
  if (!crowd || !crowd->init(capacity, maxAgentRadius, mesh)) return nullptr;
  // Starts from a copy of the slot's present values, so the fields not named below keep them.
  dtObstacleAvoidanceParams avoid = *crowd->getObstacleAvoidanceParams(0);
  avoid.velBias = 0.5f;
  avoid.adaptiveDivs = 7;
  avoid.adaptiveRings = 2;
  avoid.adaptiveDepth = 3;
  crowd->setObstacleAvoidanceParams(0, &avoid);
  // Must accept the same polygons as Impl::filter. Otherwise an agent could be placed on, or sent
  // to, a polygon that the crowd refuses to walk.
  crowd->getEditableFilter(0)->setIncludeFlags(navdetail::kPolyWalk);
  crowd->getEditableFilter(0)->setExcludeFlags(0);
  return crowd;
}

}  // namespace

// Corners (0,0,0), (3,0,0), (3,0,4) give 3 + 4 = 7. A path with no corner or just one has length
// 0.
float NavMeshPath::length() const {
  float d = 0;
  for (size_t i = 1; i < corners.size(); ++i) d += glm::distance(corners[i - 1], corners[i]);
  return d;
}

// Mesh, query and crowd are set together at the end of Load and dropped together, so outside those
// calls one being set means all are. The mesh is declared before the two that point into it, so it
// is destroyed after them.
struct NavMeshSystem::Impl {
  Engine* engine = nullptr;
  NavMeshSystemOptions options;
  std::unique_ptr<dtNavMesh, MeshDeleter> mesh;
  std::unique_ptr<dtNavMeshQuery, QueryDeleter> query;
  std::unique_ptr<dtCrowd, CrowdDeleter> crowd;
  // Used for the lookups and path queries made here; the crowd has its own filter with the same
  // flags.
  dtQueryFilter filter;
  uint64_t sourceHash = 0;
  size_t tiles = 0;
  size_t polygons = 0;
  // Not owned. Holds every registered agent, including those off the mesh, whose crowdIndex_ is
  // -1.
  std::vector<NavAgent*> agents;
  // On its last leg an agent is steered by velocity, and the crowd then keeps no corridor for it:
  // this copy, by crowd index, keeps the path for its corners and remaining distance.
  std::vector<std::unique_ptr<dtPathCorridor>> lastLeg;
  // Scratch space shared by CalculatePath and FullRemainingDistance. Both are const yet overwrite
  // it, so they must not run at the same time on one system.
  std::vector<float> straight = std::vector<float>(kMaxStraightPath * 3);
  int sceneHandler = 0;
  // Together with loadFrame this tells the scene handler whether the mesh was loaded as part of
  // the scene that has just finished loading.
  bool loadedDuringBuild = false;
  long loadFrame = -1;
  int capacity = 0;  // of the crowd: grows with the agents, from options.maxAgents

  // Creates the corridor on first use. Each lives on the heap, so a reference to it survives a
  // later resize of the vector. It stays when its agent leaves, and the next agent with that index
  // reuses it, which is why AfterStep resets it on entering the last leg.
  dtPathCorridor& LastLeg(int idx) {
    if (lastLeg.size() <= static_cast<size_t>(idx)) lastLeg.resize(static_cast<size_t>(idx) + 1);
    if (!lastLeg[idx]) {
      lastLeg[idx] = std::make_unique<dtPathCorridor>();
      lastLeg[idx]->init(kLegPath);
    }
    return *lastLeg[idx];
  }
  // Picks the path that is current for the agent: the kept copy on the last leg, the crowd's own
  // corridor otherwise. Being const, it never creates a copy.
  const dtPathCorridor& Corridor(const NavAgent* a, const dtCrowdAgent* ag) const {
    if (a->steer_ == NavAgent::Steer::Direct && static_cast<size_t>(a->crowdIndex_) < lastLeg.size() &&
        lastLeg[a->crowdIndex_])
      return *lastLeg[a->crowdIndex_];
    return ag->corridor;
  }
  // Null when no mesh is loaded or the agent is not placed. The pointer belongs to the present
  // crowd, so it must not be kept across GrowCrowd or Clear.
  dtCrowdAgent* Agent(const NavAgent* a) const {
    return crowd && a->crowdIndex_ >= 0 ? crowd->getEditableAgent(a->crowdIndex_) : nullptr;
  }
  // Clamps the agent's public fields, so negative values never reach the crowd. The speed is
  // passed in because a stopped agent needs 0 whatever its speed field says.
  dtCrowdAgentParams Params(NavAgent* a, float maxSpeed) const {
    dtCrowdAgentParams p{};
    p.radius = std::max(0.f, a->radius);
    p.height = std::max(0.01f, a->height);
    p.maxAcceleration = std::max(0.f, a->acceleration);
    p.maxSpeed = maxSpeed;
    // A radius of 0.5 gives a query range of 6.5 and an optimization range of 16.
    p.collisionQueryRange = p.radius * 12.f + 0.5f;
    p.pathOptimizationRange = p.radius * 30.f + 1.f;
    // No separation: it pushes agents apart from as far as the query range, so that one could never
    // reach a point beside another that stands still.
    p.separationWeight = 0.f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    if (a->obstacleAvoidance) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    p.userData = a;
    return p;
  }
};

NavMeshSystem::NavMeshSystem(NavMeshSystemOptions options) : impl_(std::make_unique<Impl>()) {
  impl_->engine = Engine::Current();
  impl_->options = options;
  if (impl_->options.maxAgents < 1) impl_->options.maxAgents = 1;
  // Written as a negated comparison so that NaN is replaced as well as zero and negative values.
  if (!(impl_->options.maxAgentRadius > 0)) impl_->options.maxAgentRadius = 2.f;
  if (impl_->options.maxSearchNodes < 64) impl_->options.maxSearchNodes = 64;
  impl_->filter.setIncludeFlags(navdetail::kPolyWalk);
  impl_->filter.setExcludeFlags(0);
  if (impl_->engine) {
    // A mesh loaded in the same batch and frame as this scene belongs to it and stays. Any other
    // mesh is left from an earlier scene and is cleared. The handler captures this, so the
    // destructor has to remove it.
    impl_->sceneHandler = impl_->engine->AddSceneLoadedHandler([this](const SceneInfo& scene) {
      if (!loaded()) return;
      bool mine = impl_->loadedDuringBuild && impl_->loadFrame == impl_->engine->frameCount();
      // The mark is good for one scene only: the next scene that loads no mesh of its own clears
      // this one.
      impl_->loadedDuringBuild = false;
      if (!mine) {
        Log::Info("navigation mesh cleared: scene " + scene.name + " loaded none");
        Clear();
      }
    });
  }
  // The two agent counts differ by the agents that are registered but not on the mesh.
  StateDump::Register("nav", [this] {
    return nlohmann::json{{"loaded", loaded()},
                          {"tiles", impl_->tiles},
                          {"polygons", impl_->polygons},
                          {"agents", agentCount()},
                          {"registeredAgents", impl_->agents.size()}};
  });
}

// Agents can outlive the system. Clearing their pointer and index makes their later OnDisabled and
// OnDestroyed skip Unregister instead of calling into a destroyed object.
NavMeshSystem::~NavMeshSystem() {
  StateDump::Unregister("nav");
  for (NavAgent* a : impl_->agents) {
    a->system_ = nullptr;
    a->crowdIndex_ = -1;
  }
  impl_->agents.clear();
  // The stored engine pointer is used only while that engine is still the current one.
  if (impl_->engine && Engine::Current() == impl_->engine) impl_->engine->RemoveSceneLoadedHandler(impl_->sceneHandler);
}

// Null without a current engine, so callers have to test the result, as OnEnabled does.
NavMeshSystem* NavMeshSystem::Get() {
  Engine* e = Engine::Current();
  return e ? e->GetService<NavMeshSystem>() : nullptr;
}

const NavMeshSystemOptions& NavMeshSystem::options() const { return impl_->options; }
bool NavMeshSystem::loaded() const { return impl_->mesh != nullptr; }
uint64_t NavMeshSystem::sourceHash() const { return impl_->sourceHash; }

size_t NavMeshSystem::agentCount() const {
  size_t n = 0;
  for (NavAgent* a : impl_->agents)
    if (a->crowdIndex_ >= 0) ++n;
  return n;
}

// ---------------------------------------------------------------- loading

bool NavMeshSystem::Load(std::span<const uint8_t> blob) {
  std::string why;
  auto data = NavMeshData::Deserialize(blob, &why);
  if (!data) {
    // A blob that cannot be read also drops the mesh loaded before, so failure always means that
    // no mesh is loaded.
    Clear();
    Log::Error("navigation mesh refused: " + why);
    return false;
  }
  return Load(*data);
}

bool NavMeshSystem::Load(const NavMeshData& data) {
  // Clearing first takes the agents off the old mesh while its crowd still exists and notes which
  // of them were under way. Everything new is built in locals, so an early return frees it and
  // leaves the system empty.
  Clear();
  auto refuse = [&](const std::string& why) {
    impl_->crowd.reset();
    impl_->query.reset();
    impl_->mesh.reset();
    Log::Error("navigation mesh refused: " + why);
    return false;
  };
  // Detour trusts tile data completely: a count that is off makes it write outside the tile.
  if (std::string why; !data.Validate(&why)) return refuse(why);
  std::unique_ptr<dtNavMesh, MeshDeleter> mesh(dtAllocNavMesh());
  if (!mesh) return refuse("out of memory");
  dtNavMeshParams params{};
  ToF(data.origin, params.orig);
  params.tileWidth = data.tileWidth;
  params.tileHeight = data.tileHeight;
  params.maxTiles = data.maxTiles;
  params.maxPolys = data.maxPolysPerTile;
  if (dtStatusFailed(mesh->init(&params))) return refuse("its tile layout is invalid");
  for (size_t i = 0; i < data.tiles.size(); ++i) {
    const auto& t = data.tiles[i];
    // DT_TILE_FREE_DATA makes the mesh own the buffer and release it with dtFree. It must
    // therefore be a copy of the caller's bytes and come from dtAlloc.
    auto* buf = static_cast<unsigned char*>(dtAlloc(static_cast<int>(t.size()), DT_ALLOC_PERM));
    if (!buf) return refuse("out of memory");
    std::memcpy(buf, t.data(), t.size());
    dtStatus st = mesh->addTile(buf, static_cast<int>(t.size()), DT_TILE_FREE_DATA, 0, nullptr);
    // A refused tile was not taken over by the mesh, so its buffer is still ours to free.
    if (dtStatusFailed(st)) {
      dtFree(buf);
      char code[16];
      std::snprintf(code, sizeof code, "0x%08x", st);
      return refuse("tile " + std::to_string(i) + " was not accepted (Detour status " + code + ")");
    }
  }
  std::unique_ptr<dtNavMeshQuery, QueryDeleter> query(dtAllocNavMeshQuery());
  if (!query || dtStatusFailed(query->init(mesh.get(), impl_->options.maxSearchNodes)))
    return refuse("its query could not be set up");
  // Room for the agents already waiting, so that loading a level's mesh grows nothing later.
  int capacity = impl_->options.maxAgents;
  while (capacity < static_cast<int>(impl_->agents.size()) && capacity < kMaxCrowd) capacity *= 2;
  // With maxAgents 100 and 250 agents waiting, doubling gives 400. With 3000 and 4000 waiting it
  // gives 6000, cut here to 4096. A maxAgents of 5000 is above the limit but was asked for, and
  // stays 5000.
  capacity = std::min(capacity, std::max(kMaxCrowd, impl_->options.maxAgents));
  auto crowd = MakeCrowd(capacity, impl_->options.maxAgentRadius, mesh.get());
  if (!crowd) return refuse("its crowd could not be set up");
  impl_->capacity = capacity;

  // Nothing can fail from here on, so the three members change together.
  impl_->mesh = std::move(mesh);
  impl_->query = std::move(query);
  impl_->crowd = std::move(crowd);
  impl_->sourceHash = data.sourceHash;
  impl_->tiles = data.tiles.size();
  impl_->polygons = data.polygonCount();
  // Noted for the scene handler, which otherwise would clear the mesh its own scene has just
  // loaded.
  if (impl_->engine) {
    impl_->loadedDuringBuild = impl_->engine->inBatch();
    impl_->loadFrame = impl_->engine->frameCount();
  }
  Log::Info("navigation mesh loaded: " + std::to_string(impl_->tiles) + " tiles, " +
            std::to_string(impl_->polygons) + " polygons");
  // Places agents that registered before there was a mesh as well as those Clear took off. The
  // transform sits baseOffset above the mesh, so the offset is subtracted to get the point to look
  // up.
  for (NavAgent* a : impl_->agents) Place(a, a->transform().position() - Vec3(0, a->baseOffset, 0), true);
  return true;
}

// An empty directory means the application's cache folder. If that is empty too, the mesh is baked
// and loaded without touching the disk.
bool NavMeshSystem::LoadFromCache(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings,
                                  const std::string& directory) {
  std::string dir = directory.empty() ? Application::cachePath() : directory;
  if (dir.empty()) {
    Log::Info("no cache folder is set: baking the navigation mesh in memory");
    auto data = NavMeshBuilder::Build(geometry, settings);
    if (!data) {
      Clear();
      return false;
    }
    return Load(*data);
  }
  NavMeshCache cache(dir);
  auto result = cache.LoadOrBake(geometry, settings);
  if (!result) {
    Clear();
    return false;
  }
  // A successful load returns true. A freshly baked mesh that was refused returns false, since
  // Load left nothing loaded, and is not baked again from the same input.
  if (Load(result->data) || result->source != NavMeshCache::Source::Cache) return loaded();
  // Read and checked, yet refused: the file is not to be trusted, the geometry is.
  Log::Warning("navigation mesh cache " + result->path + " was refused when loaded; baking again");
  result = cache.Bake(geometry, settings);
  if (!result) {
    Clear();
    return false;
  }
  return Load(result->data);
}

// Agents leave first, while there is a crowd to remove them from. Unplace sets resume_ for those
// still walking, so the next Load sends them on to the point they were asked to reach.
void NavMeshSystem::Clear() {
  for (NavAgent* a : impl_->agents) Unplace(a);
  impl_->crowd.reset();
  impl_->query.reset();
  impl_->mesh.reset();
  impl_->sourceHash = 0;
  impl_->tiles = impl_->polygons = 0;
  impl_->loadedDuringBuild = false;
}

// ---------------------------------------------------------------- queries

bool NavMeshSystem::SamplePosition(const Vec3& point, NavMeshHit& hit, float maxDistance) const {
  hit = {};
  // The negated comparison refuses a NaN distance along with zero and negative ones.
  if (!impl_->query || !(maxDistance > 0)) return false;
  float c[3], ext[3] = {maxDistance, maxDistance, maxDistance}, nearest[3];
  ToF(point, c);
  dtPolyRef ref = 0;
  impl_->query->findNearestPoly(c, ext, &impl_->filter, &ref, nearest);
  // The reference is tested and not the status, because a search that finds nothing can still
  // succeed and leaves the reference 0.
  if (!ref) return false;
  float d = glm::distance(point, ToV(nearest));
  // The search covers a box, not a sphere. With maxDistance 1 a point in the box's corner can be
  // 1.73 away, and this drops it.
  if (d > maxDistance) return false;
  hit = {true, ToV(nearest), d};
  return true;
}

// Snaps both ends to the mesh, within 2 sideways and 4 up or down, finds the polygons between
// them, then pulls a straight path through those. It also returns true for a path that ends short
// of the goal, so callers must look at path.status.
bool NavMeshSystem::CalculatePath(const Vec3& from, const Vec3& to, NavMeshPath& path) const {
  path = {};
  if (!impl_->query) return false;
  float ext[3] = {2.f, 4.f, 2.f}, s[3], e[3], sp[3], ep[3];
  ToF(from, s);
  ToF(to, e);
  dtPolyRef startRef = 0, endRef = 0;
  impl_->query->findNearestPoly(s, ext, &impl_->filter, &startRef, sp);
  impl_->query->findNearestPoly(e, ext, &impl_->filter, &endRef, ep);
  if (!startRef || !endRef) return false;
  std::vector<dtPolyRef> polys(kMaxPathPolys);
  int npolys = 0;
  dtStatus st = impl_->query->findPath(startRef, endRef, sp, ep, &impl_->filter, polys.data(), &npolys, kMaxPathPolys);
  if (dtStatusFailed(st) || npolys == 0) return false;
  // When the goal cannot be reached, findPath still succeeds with a path to the polygon it found
  // nearest to the goal. A path cut off by the polygon limit also ends on another polygon than
  // endRef.
  bool partial = dtStatusDetail(st, DT_PARTIAL_RESULT) || polys[npolys - 1] != endRef;
  // Moves the end onto the last polygon reached, so the corners finish on ground the path really
  // gets to.
  if (polys[npolys - 1] != endRef) impl_->query->closestPointOnPoly(polys[npolys - 1], ep, ep, nullptr);
  int n = 0;
  st = impl_->query->findStraightPath(sp, ep, polys.data(), npolys, impl_->straight.data(), nullptr, nullptr, &n,
                                      kMaxStraightPath);
  if (dtStatusFailed(st) || n == 0) return false;
  for (int i = 0; i < n; ++i) path.corners.push_back(ToV(&impl_->straight[i * 3]));
  path.status = partial ? NavPathStatus::PathPartial : NavPathStatus::PathComplete;
  return true;
}

// ---------------------------------------------------------------- agents

void NavMeshSystem::Register(NavAgent* a) {
  // Registering twice adds no second entry, which would step the agent twice in a frame.
  if (std::find(impl_->agents.begin(), impl_->agents.end(), a) == impl_->agents.end()) impl_->agents.push_back(a);
  a->system_ = this;
  // Without a crowd the agent just waits in the list until Load places it.
  if (impl_->crowd) Place(a, a->transform().position() - Vec3(0, a->baseOffset, 0), true);
}

// Unplace leaves resume_ set for an agent under way, so one that is disabled and enabled again
// walks on to its destination.
void NavMeshSystem::Unregister(NavAgent* a) {
  Unplace(a);
  auto& v = impl_->agents;
  v.erase(std::remove(v.begin(), v.end(), a), v.end());
  a->system_ = nullptr;
}

// Puts an agent that is not yet placed into the crowd at the nearest mesh point. The position is
// given without baseOffset. The agent starts out holding still with no path, and only then is an
// interrupted destination requested again.
bool NavMeshSystem::Place(NavAgent* a, const Vec3& position, bool warn) {
  if (!impl_->crowd || a->crowdIndex_ >= 0) return false;
  float c[3], ext[3], nearest[3];
  ToF(position, c);
  PlacementExtents(*a, ext);
  dtPolyRef ref = 0;
  impl_->query->findNearestPoly(c, ext, &impl_->filter, &ref, nearest);
  if (!ref) {
    if (warn)
      Log::Warning("NavAgent on '" + a->name() + "' is not close enough to the navigation mesh at " +
                   Where(position) + "; it stays off the mesh");
    return false;
  }
  dtCrowdAgentParams p = impl_->Params(a, std::max(0.f, a->speed));
  int idx = impl_->crowd->addAgent(nearest, &p);
  // addAgent returns -1 when the crowd is full. The capacity is then doubled, for example from 100
  // to 200 and never past kMaxCrowd, and the agent is tried once more.
  if (idx < 0 && impl_->capacity < kMaxCrowd && GrowCrowd(std::min(2 * impl_->capacity, kMaxCrowd)))
    idx = impl_->crowd->addAgent(nearest, &p);
  if (idx < 0) {
    Log::Warning("the navigation crowd is full (" + std::to_string(impl_->capacity) + " agents); '" + a->name() +
                 "' stays off the mesh");
    return false;
  }
  // Set only now, after any growth: while the index is negative, GrowCrowd leaves this agent out
  // of the move, so it cannot be added twice.
  a->crowdIndex_ = idx;
  a->path_ = NavAgent::PathState::None;
  a->arrived_ = a->partial_ = false;
  Hold(a);
  if (a->updatePosition) {
    a->transform().SetPosition(ToV(nearest) + Vec3(0, a->baseOffset, 0));
    // Read back from the transform rather than taken from the value just set. Any rounding in the
    // transform is then not mistaken for an outside move in BeforeStep.
    a->written_ = a->transform().position();
  }
  if (a->resume_) {
    // Cleared before the request, so a destination that cannot be found on this mesh is given up
    // and not tried again at the next placement.
    a->resume_ = false;
    RequestPath(a, a->requested_);
  }
  return true;
}

// Builds a second, larger crowd and carries the placed agents over, since a crowd's size is fixed
// by its init call. Agent indices can change here, and pointers into the old crowd become invalid
// once it is replaced.
bool NavMeshSystem::GrowCrowd(int capacity) {
  auto crowd = MakeCrowd(capacity, impl_->options.maxAgentRadius, impl_->mesh.get());
  if (!crowd) {
    Log::Error("the navigation crowd cannot grow to " + std::to_string(capacity) + " agents");
    return false;
  }
  // Every agent moves over where it stands, at its speed; a path on its way is planned again from
  // there, so it reads as pending for a frame and can never seem to have arrived.
  using PS = NavAgent::PathState;
  std::vector<std::unique_ptr<dtPathCorridor>> lastLeg;
  for (NavAgent* a : impl_->agents) {
    if (a->crowdIndex_ < 0) continue;
    const dtCrowdAgent* old = impl_->crowd->getAgent(a->crowdIndex_);
    const int idx = crowd->addAgent(old->npos, &old->params);
    if (idx < 0) {
      Log::Error("the navigation crowd cannot grow: an agent was not taken over");
      return false;
    }
    dtCrowdAgent* ag = crowd->getEditableAgent(idx);
    dtVcopy(ag->vel, old->vel);
    dtVcopy(ag->dvel, old->dvel);
    dtVcopy(ag->nvel, old->nvel);
    // Indices are handed out afresh, so agents in slots 0 and 2 of the old crowd can end up in 0
    // and 1. The kept last leg has to move along with its agent.
    if (lastLeg.size() <= static_cast<size_t>(idx)) lastLeg.resize(static_cast<size_t>(idx) + 1);
    if (static_cast<size_t>(a->crowdIndex_) < impl_->lastLeg.size())
      lastLeg[idx] = std::move(impl_->lastLeg[a->crowdIndex_]);
    a->crowdIndex_ = idx;
    const bool walking = (a->path_ == PS::Pending || a->path_ == PS::Valid) && !a->arrived_;
    if (walking && a->steer_ == NavAgent::Steer::Crowd) {
      float dest[3];
      ToF(a->destination_, dest);
      crowd->requestMoveTarget(idx, static_cast<dtPolyRef>(a->destinationRef_), dest);
      a->path_ = PS::Pending;
      a->remaining_ = kInf;
      a->remainingExact_ = false;
    } else {
      // An agent on its last leg keeps its velocity until BeforeStep computes the next one; any
      // other agent that is not walking a crowd path is held.
      crowd->requestMoveVelocity(idx, a->steer_ == NavAgent::Steer::Direct ? old->vel : kZero);
    }
  }
  impl_->crowd = std::move(crowd);
  impl_->lastLeg = std::move(lastLeg);
  impl_->capacity = capacity;
  Log::Info("navigation crowd grown to " + std::to_string(capacity) + " agents");
  return true;
}

// Returns early for an agent that is not placed, and so keeps the resume_ an earlier call has set.
void NavMeshSystem::Unplace(NavAgent* a) {
  if (a->crowdIndex_ < 0) return;
  using PS = NavAgent::PathState;
  // Only a path still being planned or walked is taken up again; one that has arrived, failed or
  // been reset is not.
  a->resume_ = a->path_ == PS::Pending || (a->path_ == PS::Valid && !a->arrived_);
  if (impl_->crowd) impl_->crowd->removeAgent(a->crowdIndex_);
  a->crowdIndex_ = -1;
  a->path_ = PS::None;
  a->steer_ = NavAgent::Steer::Hold;
  a->arrived_ = a->partial_ = false;
}

// Needs a loaded mesh and a placed agent; the callers see to that. If it fails, the path and
// destination the agent already had stay in force.
bool NavMeshSystem::RequestPath(NavAgent* a, const Vec3& target) {
  float c[3], ext[3], nearest[3];
  ToF(target, c);
  DestinationExtents(*a, ext);
  dtPolyRef ref = 0;
  impl_->query->findNearestPoly(c, ext, &impl_->filter, &ref, nearest);
  if (!ref || !impl_->crowd->requestMoveTarget(a->crowdIndex_, ref, nearest)) {
    Log::Warning("SetDestination on '" + a->name() + "': no navigation mesh near " + Where(target));
    return false;
  }
  a->path_ = NavAgent::PathState::Pending;
  a->steer_ = NavAgent::Steer::Crowd;
  a->arrived_ = a->partial_ = a->resume_ = false;
  // The raw target is kept beside the snapped one. After a new mesh is loaded the old polygon
  // reference means nothing, and Place looks up this point again.
  a->requested_ = target;
  a->destination_ = ToV(nearest);
  a->destinationRef_ = ref;
  a->corner_ = a->destination_;
  a->remaining_ = kInf;
  a->remainingExact_ = false;
  return true;
}

// Asks the crowd for zero velocity, which replaces its move target. path_ is left alone, so an
// agent that has arrived still has a valid path while it is held.
void NavMeshSystem::Hold(NavAgent* a) {
  a->steer_ = NavAgent::Steer::Hold;
  if (impl_->crowd && a->crowdIndex_ >= 0) impl_->crowd->requestMoveVelocity(a->crowdIndex_, kZero);
}

bool NavMeshSystem::AgentOnMesh(const NavAgent* a) const {
  const dtCrowdAgent* ag = impl_->Agent(a);
  return ag && ag->active && ag->state != DT_CROWDAGENT_STATE_INVALID;
}

Vec3 NavMeshSystem::AgentPosition(const NavAgent* a) const {
  const dtCrowdAgent* ag = impl_->Agent(a);
  return ag ? ToV(ag->npos) : a->transform().position();
}

Vec3 NavMeshSystem::AgentVelocity(const NavAgent* a) const {
  const dtCrowdAgent* ag = impl_->Agent(a);
  return ag ? ToV(ag->vel) : Vec3(0.f);
}

// Changes only the current velocity. The crowd goes on steering from there, so within its
// acceleration limit the agent returns to its planned course.
void NavMeshSystem::SetAgentVelocity(NavAgent* a, const Vec3& v) {
  if (dtCrowdAgent* ag = impl_->Agent(a)) ToF(v, ag->vel);
}

// Measures the rest of the path through all its corners. remainingDistance falls back on it when
// the few corners AfterStep looks at do not reach the end. The work is done again on every call.
float NavMeshSystem::FullRemainingDistance(const NavAgent* a) const {
  const dtCrowdAgent* ag = impl_->Agent(a);
  if (!ag) return kInf;
  const dtPathCorridor& cor = impl_->Corridor(a, ag);
  int n = 0;
  impl_->query->findStraightPath(cor.getPos(), cor.getTarget(), cor.getPath(), cor.getPathCount(),
                                 impl_->straight.data(), nullptr, nullptr, &n, kMaxStraightPath);
  Vec3 prev = ToV(ag->npos);
  float d = 0;
  for (int i = 0; i < n; ++i) {
    Vec3 c = ToV(&impl_->straight[i * 3]);
    d += glm::distance(prev, c);
    prev = c;
  }
  // The buffer was full, so the part beyond it is counted as a straight line and the result may be
  // shorter than the real path.
  if (n == kMaxStraightPath) d += glm::distance(prev, ToV(cor.getTarget()));
  return d;
}

// Looks for the mesh before taking the agent off, so a warp to a point without mesh leaves the
// agent and its path untouched.
bool NavMeshSystem::Warp(NavAgent* a, const Vec3& position) {
  if (!impl_->crowd) {
    Log::Warning("Warp of '" + a->name() + "': no navigation mesh is loaded");
    return false;
  }
  float c[3], ext[3], nearest[3];
  ToF(position, c);
  PlacementExtents(*a, ext);
  dtPolyRef ref = 0;
  impl_->query->findNearestPoly(c, ext, &impl_->filter, &ref, nearest);
  if (!ref) {
    Log::Warning("Warp of '" + a->name() + "': no navigation mesh near " + Where(position));
    return false;
  }
  Unplace(a);
  // Unplace has just marked a running path for resumption; a warp is meant to drop it.
  a->resume_ = false;
  return Place(a, ToV(nearest), true);
}

void NavMeshSystem::BeforeStep(NavAgent* a, float dt) {
  // A transform moved by someone else takes the agent with it, as a warp that keeps the destination.
  if (a->updatePosition) {
    Vec3 tp = a->transform().position();
    // The limit is on the squared distance, so moves of up to 0.001 units are ignored.
    if (glm::dot(tp - a->written_, tp - a->written_) > 1e-6f) {
      // resume_ is kept here, unlike in Warp, so Place plans the path again from the new position.
      // If there is no mesh nearby, the agent stays out of the crowd until it is warped, enabled
      // again or a mesh is loaded.
      Unplace(a);
      if (!Place(a, tp - Vec3(0, a->baseOffset, 0), true)) return;
    }
  }
  // Looked up only after the move above, which may have given the agent another index or replaced
  // the whole crowd.
  dtCrowdAgent* ag = impl_->Agent(a);
  if (!ag || !ag->active) return;
  // Stopping is just a maximum speed of zero, so the path is kept and walked on once the agent is
  // released.
  const float desired = a->stopped_ ? 0.f : std::max(0.f, a->speed);
  dtCrowdAgentParams p = impl_->Params(a, desired);
  if (a->steer_ != NavAgent::Steer::Direct) {
    impl_->crowd->updateAgentParameters(a->crowdIndex_, &p);
    return;
  }
  // Last leg: steer straight at the destination ourselves, so that the agent brakes to stop at its
  // stopping distance (the crowd alone would creep toward the end and never quite reach it).
  const float* goal = impl_->LastLeg(a->crowdIndex_).getTarget();
  // Only the horizontal distance counts for steering.
  const float dx = goal[0] - ag->npos[0], dz = goal[2] - ag->npos[2];
  const float d = std::sqrt(dx * dx + dz * dz);
  // Aims 0.005 inside the stopping distance: with 0.5 the agent heads for 0.495, so the arrival
  // test in AfterStep is met rather than approached forever.
  const float aim = a->stoppingDistance > 0.01f ? a->stoppingDistance - 0.005f : 0.f;
  const float x = std::max(0.f, d - aim);
  // Braking follows v * v = 2 * a * x. With an acceleration of 8, three quarters is 6, and 3 units
  // before the aim the limit is sqrt(1.5 * 8 * 3) = 6.
  float v = desired;
  // Planned at three quarters of the acceleration, so the crowd's lagging velocity can follow.
  if (a->autoBraking) v = std::min(v, std::sqrt(1.5f * std::max(p.maxAcceleration, 0.01f) * x));
  // Keeps one frame from overshooting: with 0.05 left and a dt of 0.02 the speed is at most 2.5.
  // OnFrame guarantees that dt is above zero.
  v = std::min(v, x / dt);
  float vel[3] = {0.f, 0.f, 0.f};
  // At the goal there is no direction to divide out, and the velocity stays zero.
  if (d > 1e-6f) {
    vel[0] = dx / d * v;
    vel[2] = dz / d * v;
  }
  // With no other agent near, avoidance is switched off for this step so that the braking speed is
  // used as computed and not replaced by a sampled one.
  if (ag->nneis == 0) p.updateFlags &= static_cast<unsigned char>(~DT_CROWD_OBSTACLE_AVOIDANCE);
  impl_->crowd->updateAgentParameters(a->crowdIndex_, &p);
  impl_->crowd->requestMoveVelocity(a->crowdIndex_, vel);
}

// Brings the agent's path state up to date from the crowd, decides between crowd steering, the
// last leg and arrival, then writes the transform. It must follow the crowd update, since it reads
// the new position and velocity.
void NavMeshSystem::AfterStep(NavAgent* a, float dt) {
  using PS = NavAgent::PathState;
  using Steer = NavAgent::Steer;
  dtCrowdAgent* ag = impl_->Agent(a);
  if (!ag || !ag->active || ag->state == DT_CROWDAGENT_STATE_INVALID) return;

  if (a->path_ == PS::Pending || a->path_ == PS::Valid) {
    // On the last leg and while held the crowd has a velocity target, so its state matches neither
    // test and path_ stays as it is.
    if (ag->targetState == DT_CROWDAGENT_TARGET_FAILED) {
      a->path_ = PS::Failed;
      Hold(a);
    } else if (a->path_ == PS::Pending && ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
      a->path_ = PS::Valid;
    }
  }
  if (a->path_ == PS::Valid && a->arrived_) {
    // Held at the end: what is left is the way back to it, should the crowd have pushed it off.
    a->remaining_ = glm::distance(ToV(ag->npos), a->corner_);
    a->remainingExact_ = true;
  } else if (a->path_ == PS::Valid) {
    dtPathCorridor* cor = &ag->corridor;
    if (a->steer_ == Steer::Direct) {
      cor = &impl_->LastLeg(a->crowdIndex_);
      // The crowd does not advance this copy, so its start is moved along to where the agent now
      // stands.
      cor->movePosition(ag->npos, impl_->query.get(), &impl_->filter);
    }
    // The path ends on another polygon than the one asked for: either the goal cannot be reached
    // or the crowd has not planned that far yet.
    a->partial_ = cor->getLastPoly() != static_cast<dtPolyRef>(a->destinationRef_);
    float verts[kCorners * 3];
    unsigned char flags[kCorners];
    dtPolyRef polys[kCorners];
    // Looks only kCorners ahead, to keep the cost per frame small. Corners the agent is already
    // standing on are left out, so zero corners means it is at the end.
    const int n = cor->findCorners(verts, flags, polys, kCorners, impl_->query.get(), &impl_->filter);
    Vec3 prev = ToV(ag->npos);
    float sum = 0;
    for (int i = 0; i < n; ++i) {
      Vec3 c = ToV(&verts[i * 3]);
      sum += glm::distance(prev, c);
      prev = c;
    }
    // If the last corner found is the path's end, the sum covers the whole rest. If not, it is
    // only a part, and remainingDistance measures the full path instead.
    const bool endInSight = n == 0 || (flags[n - 1] & DT_STRAIGHTPATH_END);
    a->remaining_ = sum;
    a->remainingExact_ = endInSight;
    a->corner_ = n > 0 ? ToV(verts) : ToV(cor->getTarget());
    // The end of a partial path may move on when the crowd plans further (long paths are planned
    // in pieces), so it is only taken for the end once the agent is about to reach it.
    const bool lastLeg = n >= 1 && (flags[0] & DT_STRAIGHTPATH_END) &&
                         (!a->partial_ || sum <= 2.f * a->radius + a->stoppingDistance);
    // Arrival comes before the last-leg case, so an agent within its stopping distance is held and
    // not steered further.
    if (n == 0 || (endInSight && sum <= a->stoppingDistance)) {
      // Arrived (at the reachable end, for a partial path).
      a->arrived_ = true;
      // From now on the corner is the end of the path, and the arrived branch above measures the
      // distance back to it.
      a->corner_ = ToV(cor->getTarget());
      Hold(a);
    } else if (lastLeg) {
      if (a->steer_ == Steer::Crowd) {
        // Copied now, while the crowd still has the path; the first velocity request goes out in
        // the next BeforeStep.
        dtPathCorridor& leg = impl_->LastLeg(a->crowdIndex_);
        leg.reset(cor->getFirstPoly(), cor->getPos());
        leg.setCorridor(cor->getTarget(), cor->getPath(), std::min(cor->getPathCount(), kLegPath));
        a->steer_ = Steer::Direct;
      }
    } else if (a->steer_ == Steer::Direct) {
      // Pushed off the last leg: let the crowd plan around again.
      a->steer_ = Steer::Crowd;
      // path_ stays valid during this new planning, so callers do not see the path as pending, as
      // they would after SetDestination.
      float dest[3];
      ToF(a->destination_, dest);
      impl_->crowd->requestMoveTarget(a->crowdIndex_, static_cast<dtPolyRef>(a->destinationRef_), dest);
    }
  }

  if (a->updatePosition) {
    a->transform().SetPosition(ToV(ag->npos) + Vec3(0, a->baseOffset, 0));
    // Remembers our own write, so that only a move by someone else counts as one in BeforeStep.
    a->written_ = a->transform().position();
  }
  if (a->updateRotation) {
    Vec3 v(ag->vel[0], 0.f, ag->vel[2]);
    // Below a speed of 0.01 the direction means little, and the agent keeps its present facing.
    if (glm::dot(v, v) > 1e-4f) {
      Quat to = LookRotation(glm::normalize(v));
      // Turns by a limited amount per frame: an angularSpeed of 120 at a dt of 0.02 allows 2.4.
      a->transform().SetRotation(RotateTowards(a->transform().rotation(), to, std::max(0.f, a->angularSpeed) * dt));
    }
  }
}

// The crowd is updated once for all agents, so every BeforeStep has to come before it and every
// AfterStep behind it.
void NavMeshSystem::OnFrame() {
  if (!impl_->crowd || impl_->agents.empty()) return;
  const float dt = impl_->engine ? impl_->engine->frameTime() : GameTime::frameTime();
  // Skips frames in which no time passes; BeforeStep divides by dt.
  if (!(dt > 0)) return;
  for (NavAgent* a : impl_->agents)
    if (a->crowdIndex_ >= 0) BeforeStep(a, dt);
  impl_->crowd->update(dt, nullptr);
  // The index is tested again because BeforeStep can take an agent off the mesh.
  for (NavAgent* a : impl_->agents)
    if (a->crowdIndex_ >= 0) AfterStep(a, dt);
}

// ---------------------------------------------------------------- the agent's side

namespace {
void NotOnMesh(const char* what) {
  Log::Error(std::string("\"") + what + "\" can only be called on an active agent that has been placed on a NavMesh.");
}
}  // namespace

// Without a system the agent stays unregistered and system_ stays null, which the other methods
// check for.
void NavAgent::OnEnabled() {
  NavMeshSystem* s = NavMeshSystem::Get();
  if (!s) {
    Log::Warning("NavAgent on '" + name() + "': this engine has no NavMeshSystem");
    return;
  }
  s->Register(this);
}

void NavAgent::OnDisabled() {
  if (system_) system_->Unregister(this);
}

// After OnDisabled system_ is already null and nothing is unregistered twice. The interrupted path
// is forgotten here, whereas disabling keeps it.
void NavAgent::OnDestroyed() {
  if (system_) system_->Unregister(this);
  resume_ = false;
}

bool NavAgent::isOnNavMesh() const { return system_ && system_->AgentOnMesh(this); }

bool NavAgent::SetDestination(const Vec3& target) {
  if (!isOnNavMesh()) {
    NotOnMesh("SetDestination");
    return false;
  }
  return system_->RequestPath(this, target);
}

// While a path is pending or valid this is the point snapped to the mesh, not the raw target.
// Otherwise it is the agent's own position.
Vec3 NavAgent::destination() const {
  if (path_ == PathState::Pending || path_ == PathState::Valid) return destination_;
  return system_ ? system_->AgentPosition(this) : transform().position();
}

// Infinity while a path is pending keeps a test such as remaining <= stopping distance from
// passing before anything is planned. With no path at all the answer is 0.
float NavAgent::remainingDistance() const {
  if (!isOnNavMesh()) {
    NotOnMesh("GetRemainingDistance");
    return std::numeric_limits<float>::infinity();
  }
  switch (path_) {
    case PathState::None:
      return 0.f;
    case PathState::Pending:
    case PathState::Failed:
      return std::numeric_limits<float>::infinity();
    case PathState::Valid:
      break;
  }
  return remainingExact_ ? remaining_ : system_->FullRemainingDistance(this);
}

bool NavAgent::pathPending() const { return path_ == PathState::Pending && isOnNavMesh(); }
bool NavAgent::hasPath() const { return path_ == PathState::Valid && isOnNavMesh(); }

// No path and a pending one both read as complete, so pathPending or hasPath is needed to tell
// them apart.
NavPathStatus NavAgent::pathStatus() const {
  if (path_ == PathState::Failed) return NavPathStatus::PathInvalid;
  if (path_ == PathState::Valid && partial_) return NavPathStatus::PathPartial;
  return NavPathStatus::PathComplete;
}

Vec3 NavAgent::velocity() const { return system_ ? system_->AgentVelocity(this) : Vec3(0.f); }

void NavAgent::SetVelocity(const Vec3& v) {
  if (!isOnNavMesh()) {
    NotOnMesh("velocity");
    return;
  }
  system_->SetAgentVelocity(this, v);
}

// The next corner on a valid path, or the end of it once the agent has arrived.
Vec3 NavAgent::steeringTarget() const {
  if (path_ == PathState::Valid) return corner_;
  return system_ ? system_->AgentPosition(this) : transform().position();
}

// Takes effect at the next BeforeStep. Neither a new destination nor a warp clears it, so the
// agent stands still until it is released.
void NavAgent::SetIsStopped(bool stopped) {
  if (!isOnNavMesh()) {
    NotOnMesh("isStopped");
    return;
  }
  stopped_ = stopped;
}

// Asks only for an enabled agent and not for one on the mesh, because a warp is also the way to
// bring back an agent that could not be placed.
bool NavAgent::Warp(const Vec3& position) {
  if (!system_ || !enabledAndActive()) {
    Log::Warning("Warp of '" + name() + "': the agent is not enabled");
    return false;
  }
  return system_->Warp(this, position);
}

void NavAgent::ResetPath() {
  if (!isOnNavMesh()) {
    NotOnMesh("ResetPath");
    return;
  }
  path_ = PathState::None;
  // Clearing resume_ as well keeps a later placement from bringing the old destination back.
  arrived_ = partial_ = resume_ = false;
  system_->Hold(this);
}

}  // namespace eng
