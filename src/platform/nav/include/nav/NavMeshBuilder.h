#pragma once
// Bakes walkable triangle geometry into a navigation mesh (Recast into Detour tiles), and the byte
// form a baked mesh is kept in: a small header (magic, version, source hash, checksum), then tiles.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/Math.h"

namespace eng {

// World-space triangles. Every triangle is solid; a triangle may be walked on when its slope allows
// and its flag (if flags are given) is not zero. Blocked volumes are space no agent may stand in:
// Recast sees only surfaces, so without them the ground inside a closed box would become an island.
struct NavMeshGeometry {
  struct Volume {
    Vec3 min, max;
  };
  std::vector<Vec3> vertices;
  std::vector<uint32_t> indices;       // three per triangle
  std::vector<uint8_t> walkableFlags;  // one per triangle, or empty: all may be walked on
  std::vector<Volume> blockedVolumes;

  size_t triangleCount() const { return indices.size() / 3; }
  void AddTriangle(const Vec3& a, const Vec3& b, const Vec3& c, bool walkable = true);
  // A horizontal rectangle at height y facing up.
  void AddFloor(float minX, float minZ, float maxX, float maxZ, float y, bool walkable = true);
  // An axis-aligned solid box (sides, top and a blocked volume inside); its top is walkable only
  // when asked.
  void AddBox(const Vec3& min, const Vec3& max, bool walkableTop = false);
  void Append(const NavMeshGeometry& other);
};

// Build settings. Lengths are world units unless stated; these are the usual Recast parameters.
struct NavMeshBuildSettings {
  float cellSize = 0.3f;
  float cellHeight = 0.2f;
  float agentRadius = 0.5f;
  float agentHeight = 2.f;
  float agentMaxClimb = 0.4f;
  float agentMaxSlope = 45.f;       // degrees
  int regionMinSize = 8;            // cells per side of the smallest island kept
  int regionMergeSize = 20;         // cells per side under which regions are merged
  float edgeMaxLength = 12.f;
  float edgeMaxError = 1.3f;        // cells
  int maxVertsPerPoly = 6;
  float detailSampleDistance = 6.f;  // cells
  float detailSampleMaxError = 1.f;  // cell heights
  int tileSize = 0;                  // cells per tile side; 0 bakes one tile covering everything
  int threads = 0;                   // tile workers; 0: one per core. Does not change the result.
};

// A baked mesh: Detour tile data plus the layout of the tile grid.
struct NavMeshData {
  uint64_t sourceHash = 0;  // of the geometry and settings it was baked from
  Vec3 origin{0.f};
  float tileWidth = 0.f;
  float tileHeight = 0.f;
  int maxTiles = 0;
  int maxPolysPerTile = 0;
  std::vector<std::vector<uint8_t>> tiles;

  size_t polygonCount() const;
  size_t vertexCount() const;

  // Checks what Detour would otherwise trust: the layout, at least one tile, and in every tile
  // each count against the tile's size and each index against its array. False with the reason.
  bool Validate(std::string* error = nullptr) const;

  std::vector<uint8_t> Serialize() const;
  // Checks magic, version, sizes and checksum, then Validate; a wrong or damaged blob yields
  // nothing and the reason.
  static std::optional<NavMeshData> Deserialize(std::span<const uint8_t> blob, std::string* error = nullptr);
  // Reads only the header: the source hash, when the blob looks like a mesh blob.
  static std::optional<uint64_t> PeekSourceHash(std::span<const uint8_t> blob);
};

class NavMeshBuilder {
 public:
  // Logs and returns nothing when the input is bad or Recast fails.
  static std::optional<NavMeshData> Build(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings,
                                          std::string* error = nullptr);
  // Identifies the input of a bake (geometry and every setting that changes the result).
  static uint64_t SourceHash(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings);
};

}  // namespace eng
