#pragma once
// The navigation service of an engine: the loaded mesh (Detour), its queries and the crowd that
// moves every NavAgent. Added among the standard services (runtime/StandardServices.h).
//
// Each frame (after the components' updates) the crowd advances by the scaled frame time, so a
// time scale of 0 freezes every agent, and each agent's transform is set to its crowd position.
// A mesh belongs to the scene that loaded it: when another scene loads without loading a mesh while
// it is built, the mesh is cleared and the agents left waiting off the mesh.
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/Engine.h"
#include "core/Math.h"
#include "nav/NavAgent.h"
#include "nav/NavMeshBuilder.h"

namespace eng {

struct NavMeshHit {
  bool hit = false;
  Vec3 position{0.f};
  float distance = std::numeric_limits<float>::infinity();
};

struct NavMeshPath {
  NavPathStatus status = NavPathStatus::PathInvalid;
  std::vector<Vec3> corners;  // from the start point to the end, both included
  float length() const;
};

struct NavMeshSystemOptions {
  // The crowd's first size; it grows (doubling, up to 4096) when more agents join.
  int maxAgents = 128;
  float maxAgentRadius = 2.f;  // agents wider than this are not avoided correctly
  int maxSearchNodes = 8192;   // per path search
};

class NavMeshSystem : public EngineService {
 public:
  explicit NavMeshSystem(NavMeshSystemOptions options = {});
  ~NavMeshSystem() override;
  NavMeshSystem(const NavMeshSystem&) = delete;
  NavMeshSystem& operator=(const NavMeshSystem&) = delete;

  // The current engine's, or null.
  static NavMeshSystem* Get();

  // Replace the mesh (logging an error and leaving none when the data is refused), then place
  // every enabled agent on it.
  bool Load(std::span<const uint8_t> blob);
  bool Load(const NavMeshData& data);
  // Loads from the first-run cache in `directory` (Application::cachePath() when empty), baking
  // and storing the mesh when needed. With no cache folder at all the mesh is baked in memory.
  bool LoadFromCache(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings,
                     const std::string& directory = {});
  // Drops the mesh; agents stay enabled but off the mesh until one is loaded.
  void Clear();
  bool loaded() const;
  uint64_t sourceHash() const;  // of the loaded mesh

  // Nearest mesh point within maxDistance of `point`.
  bool SamplePosition(const Vec3& point, NavMeshHit& hit, float maxDistance) const;
  // A path between the mesh points nearest the two ends (within a few units); false when an end
  // is off the mesh. An unreachable end gives a partial path to the closest reachable point.
  bool CalculatePath(const Vec3& from, const Vec3& to, NavMeshPath& path) const;

  size_t agentCount() const;  // agents placed on the mesh
  const NavMeshSystemOptions& options() const;

  void OnFrame() override;

 private:
  friend class NavAgent;
  struct Impl;

  void Register(NavAgent* a);
  void Unregister(NavAgent* a);
  bool Place(NavAgent* a, const Vec3& position, bool warn);
  // Moves every placed agent into a new crowd of `capacity` agents.
  bool GrowCrowd(int capacity);
  void Unplace(NavAgent* a);
  bool RequestPath(NavAgent* a, const Vec3& target);
  void Hold(NavAgent* a);
  bool Warp(NavAgent* a, const Vec3& position);
  void BeforeStep(NavAgent* a, float dt);
  void AfterStep(NavAgent* a, float dt);
  float FullRemainingDistance(const NavAgent* a) const;
  Vec3 AgentPosition(const NavAgent* a) const;
  Vec3 AgentVelocity(const NavAgent* a) const;
  void SetAgentVelocity(NavAgent* a, const Vec3& v);
  bool AgentOnMesh(const NavAgent* a) const;

  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
