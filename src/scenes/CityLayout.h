#pragma once
// A city scene's layout (data/cities/<scene>.json) and the geometry derived from it: the street
// grid with its pavements and plazas, the buildings standing in the blocks, the props, and the
// walkable navigation geometry (streets, pavements and plazas; buildings and bulky props are
// obstacles).
//
// Coordinates: metres, the ground plane is y = 0, x right, z forward; points on the ground are
// given as [x, z]. Buildings are axis-aligned boxes standing on the ground.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Math.h"
#include "scenes/DataReader.h"

namespace scenes {

struct Rect2 {
  float minX = 0, minZ = 0, maxX = 0, maxZ = 0;

  static Rect2 FromCenter(Vec2 c, Vec2 size) {
    return {c.x - size.x * 0.5f, c.y - size.y * 0.5f, c.x + size.x * 0.5f, c.y + size.y * 0.5f};
  }
  float width() const { return maxX - minX; }
  float depth() const { return maxZ - minZ; }
  Vec2 center() const { return {(minX + maxX) * 0.5f, (minZ + maxZ) * 0.5f}; }
  bool Contains(float x, float z, float margin = 0.f) const {
    return x >= minX - margin && x <= maxX + margin && z >= minZ - margin && z <= maxZ + margin;
  }
  bool Overlaps(const Rect2& o, float margin = 0.f) const {
    return minX < o.maxX - margin && o.minX < maxX - margin && minZ < o.maxZ - margin && o.minZ < maxZ - margin;
  }
  bool ContainsRect(const Rect2& o, float tolerance = 1e-3f) const {
    return o.minX >= minX - tolerance && o.maxX <= maxX + tolerance && o.minZ >= minZ - tolerance &&
           o.maxZ <= maxZ + tolerance;
  }
};

// The streets form a grid of square-cornered blocks: `blocks` columns (along x) by rows (along z)
// of `blockSize`, with a street of `streetWidth` before, between and after them. `origin` is the
// outer corner of the grid (smallest x and z). Each block has a pavement ring of `pavementWidth`
// raised by `pavementHeight`; buildings stand inside it.
struct StreetGrid {
  Vec2 origin{-100.f, -100.f};
  Vec2 blockSize{50.f, 50.f};
  int columns = 3;
  int rows = 3;
  float streetWidth = 10.f;
  float pavementWidth = 3.f;
  float pavementHeight = 0.15f;

  Rect2 bounds() const;
  Rect2 Block(int column, int row) const;       // the whole block, pavement included
  Rect2 BlockInner(int column, int row) const;  // inside the pavement ring
  float StreetCenterX(int k) const;              // k = 0..columns
  float StreetCenterZ(int k) const;              // k = 0..rows
};

struct BuildingSpec {
  std::string name;
  Vec2 at{0.f};        // centre of the footprint
  Vec3 size{10.f, 10.f, 10.f};  // width (x), height (y), depth (z)
  Vec4 color{0.75f, 0.72f, 0.66f, 1.f};
  float floorHeight = 3.f;
  Rect2 footprint() const { return Rect2::FromCenter(at, {size.x, size.z}); }
};

enum class PropKind { Lamp, Tree, Bench, Crate };
const char* PropKindName(PropKind k);

struct PropSpec {
  PropKind kind = PropKind::Lamp;
  Vec2 at{0.f};
  float yaw = 0.f;
  float height = 0.f;  // 0: the kind's usual size
  // Bulky props block walkers; thin ones (lamps, tree trunks) do not.
  bool IsObstacle() const { return kind == PropKind::Bench || kind == PropKind::Crate; }
  Vec3 ObstacleSize() const;  // footprint and height when it is one
};

// Where the player stands and looks: position (feet on a roof or balcony), pitch (positive looks
// down) and yaw (degrees, 0 looks along +z, 90 along +x).
struct FiringPoint {
  Vec3 position{0.f, 20.f, 0.f};
  float pitch = 10.f;
  float yaw = 0.f;
};
// {"position": [x, y, z], "pitch": deg, "yaw": deg}; pitch within -45..45 (the look limits).
FiringPoint ReadFiringPoint(const DataNode& node, const FiringPoint& def, bool required);

enum class Surface { Outside, Street, Pavement, Plaza, Building, Grass };
const char* SurfaceName(Surface s);

// What the navigation bake is made of: walkable floors, and solid blocks nobody walks through.
struct WalkGeometry {
  struct Floor {
    Rect2 rect;
    float y = 0.f;
  };
  struct Block {
    Vec3 min{0.f}, max{0.f};
  };
  std::vector<Floor> floors;
  std::vector<Block> blocks;
  float walkableArea() const;
};

struct CityLayout {
  std::string scene;
  Vec2 groundSize{300.f, 300.f};
  Vec4 groundColor{0.36f, 0.42f, 0.31f, 1.f};
  StreetGrid grid;
  std::vector<std::pair<int, int>> plazas;  // blocks left open (column, row)
  std::vector<BuildingSpec> buildings;
  std::vector<PropSpec> props;
  FiringPoint defaultFiringPoint;  // for contents that have no level file

  bool IsPlaza(int column, int row) const;
  Rect2 groundRect() const { return Rect2::FromCenter({0.f, 0.f}, groundSize); }

  // The pieces of the street network: road segments between crossings and the crossings.
  struct StreetPiece {
    Rect2 rect;
    bool crossing = false;
    bool alongZ = false;  // a road segment's direction
  };
  std::vector<StreetPiece> Streets() const;
  // Pavement strips of the blocks that are not plazas; plazas are whole raised blocks.
  std::vector<Rect2> Pavements() const;
  std::vector<Rect2> PlazaRects() const;

  Surface SurfaceAt(float x, float z) const;
  bool IsWalkable(float x, float z) const;
  // Height of the walkable surface there (streets 0, pavements and plazas raised); 0 elsewhere.
  float GroundHeightAt(float x, float z) const;
  // The highest roof whose footprint holds the point, or nullptr.
  const BuildingSpec* BuildingAt(float x, float z) const;

  // Streets, pavements and plazas walkable; buildings and bulky props as obstacles.
  WalkGeometry NavGeometry() const;
};

// Reads a layout file. Problems are logged and listed in `reader`; whatever is wrong falls back to
// a default (a building or prop that cannot be used is left out), so a layout always results.
CityLayout ReadCityLayout(DataReader& reader, const std::string& expectedScene);
CityLayout LoadCityLayout(const std::string& path, const std::string& expectedScene,
                          std::vector<DataProblem>* problems = nullptr);
// A plain layout for a scene whose file cannot be used.
CityLayout FallbackCityLayout(const std::string& scene);

}  // namespace scenes
