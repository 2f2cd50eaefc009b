/*
 * Describes a city as a regular grid of blocks and streets with plazas, buildings and props, reads
 * it from a data file, and answers what lies at a point. LoadCityLayout reads the file over the
 * values of FallbackCityLayout, so a value that cannot be used leaves a working default. The
 * reading order matters: the grid is checked against the ground, plazas against the grid,
 * buildings against both, and props against all of them. The queries and NavGeometry then work
 * from the same grid arithmetic. Positions on the ground are 2D vectors whose y is the world's z.
 */
#include "scenes/CityLayout.h"

#include <algorithm>
#include <cmath>

#include "core/Log.h"

namespace scenes {

using eng::kDeg2Rad;

// ------------------------------------------------------------------ grid

Rect2 StreetGrid::bounds() const {
  // There is one more street than there are blocks, since streets run along both outer edges. The
  // fallback grid has 3 blocks of 50 and streets of 10, so 3 * 60 + 10 = 190, from -95 to 95.
  return {origin.x, origin.y, origin.x + columns * (blockSize.x + streetWidth) + streetWidth,
          origin.y + rows * (blockSize.y + streetWidth) + streetWidth};
}

// The column and row are not checked against the grid. In the fallback grid Block(1, 1) starts at
// -95 + 10 + 60 = -25 and ends at 25 on both axes.
Rect2 StreetGrid::Block(int c, int r) const {
  float x = origin.x + streetWidth + c * (blockSize.x + streetWidth);
  float z = origin.y + streetWidth + r * (blockSize.y + streetWidth);
  return {x, z, x + blockSize.x, z + blockSize.y};
}

Rect2 StreetGrid::BlockInner(int c, int r) const {
  Rect2 b = Block(c, r);
  return {b.minX + pavementWidth, b.minZ + pavementWidth, b.maxX - pavementWidth, b.maxZ - pavementWidth};
}

// Streets are numbered from 0 to columns, one past the last block: in the fallback grid street 0
// is centred on x = -90 and street 3 on 90.
float StreetGrid::StreetCenterX(int k) const { return origin.x + streetWidth * 0.5f + k * (blockSize.x + streetWidth); }
float StreetGrid::StreetCenterZ(int k) const { return origin.y + streetWidth * 0.5f + k * (blockSize.y + streetWidth); }

// ------------------------------------------------------------------ names

const char* PropKindName(PropKind k) {
  // These names are also the words the layout file uses, because ReadPropKind compares against
  // them; changing one changes the file format.
  switch (k) {
    case PropKind::Lamp: return "lamp";
    case PropKind::Tree: return "tree";
    case PropKind::Bench: return "bench";
    case PropKind::Crate: return "crate";
  }
  return "?";
}

const char* SurfaceName(Surface s) {
  switch (s) {
    case Surface::Outside: return "outside the ground";
    case Surface::Street: return "street";
    case Surface::Pavement: return "pavement";
    case Surface::Plaza: return "plaza";
    case Surface::Building: return "building";
    case Surface::Grass: return "grass";
  }
  return "?";
}

// The size before the prop is turned. A height of 0 stands for the kind's usual one, 1 for a crate
// and 5 for a lamp or tree, while a bench has a fixed size and ignores height.
Vec3 PropSpec::ObstacleSize() const {
  if (kind == PropKind::Bench) return {1.9f, 0.9f, 0.7f};
  if (kind == PropKind::Crate) {
    float s = height > 0 ? height : 1.f;
    return {s, s, s};
  }
  return {0.3f, height > 0 ? height : 5.f, 0.3f};
}

// ------------------------------------------------------------------ geometry

float WalkGeometry::walkableArea() const {
  // Adds up the floors alone; what buildings and props cover is not taken off.
  float a = 0.f;
  for (auto& f : floors) a += f.rect.width() * f.rect.depth();
  return a;
}

bool CityLayout::IsPlaza(int c, int r) const {
  return std::find(plazas.begin(), plazas.end(), std::pair{c, r}) != plazas.end();
}

// Cuts the streets into crossings and the stretches between them, so that no two pieces overlap.
// The first flag marks a crossing, the second a stretch running along z. A grid of 3 by 3 blocks
// gives 16 crossings and 12 stretches each way, 40 pieces.
std::vector<CityLayout::StreetPiece> CityLayout::Streets() const {
  std::vector<StreetPiece> out;
  const StreetGrid& g = grid;
  const float W = g.streetWidth;
  const float stepX = g.blockSize.x + W, stepZ = g.blockSize.y + W;
  for (int i = 0; i <= g.columns; ++i)
    for (int j = 0; j <= g.rows; ++j) {
      float x = g.origin.x + i * stepX, z = g.origin.y + j * stepZ;
      out.push_back({{x, z, x + W, z + W}, true, false});
      if (j < g.rows) out.push_back({{x, z + W, x + W, z + stepZ}, false, true});
      if (i < g.columns) out.push_back({{x + W, z, x + stepX, z + W}, false, false});
    }
  return out;
}

std::vector<Rect2> CityLayout::Pavements() const {
  std::vector<Rect2> out;
  const float P = grid.pavementWidth;
  for (int c = 0; c < grid.columns; ++c)
    for (int r = 0; r < grid.rows; ++r) {
      // PlazaRects covers the whole of a plaza block, so a ring here would lay a second floor over
      // it.
      if (IsPlaza(c, r)) continue;
      Rect2 b = grid.Block(c, r);
      out.push_back({b.minX, b.minZ, b.maxX, b.minZ + P});
      out.push_back({b.minX, b.maxZ - P, b.maxX, b.maxZ});
      // The side strips are shortened by P at both ends, because the two strips above already
      // cover the corners.
      out.push_back({b.minX, b.minZ + P, b.minX + P, b.maxZ - P});
      out.push_back({b.maxX - P, b.minZ + P, b.maxX, b.maxZ - P});
    }
  return out;
}

std::vector<Rect2> CityLayout::PlazaRects() const {
  std::vector<Rect2> out;
  for (auto [c, r] : plazas) out.push_back(grid.Block(c, r));
  return out;
}

// Returns the tallest building over the point, or null. The pointer goes into the buildings
// vector, so it is good only until that vector changes.
const BuildingSpec* CityLayout::BuildingAt(float x, float z) const {
  const BuildingSpec* best = nullptr;
  for (auto& b : buildings)
    if (b.footprint().Contains(x, z) && (!best || b.size.y > best->size.y)) best = &b;
  return best;
}

Surface CityLayout::SurfaceAt(float x, float z) const {
  if (!groundRect().Contains(x, z)) return Surface::Outside;
  // Comes before the grid tests because a building stands on the inner part of a block, which
  // would otherwise be reported as grass.
  if (BuildingAt(x, z)) return Surface::Building;
  if (!grid.bounds().Contains(x, z)) return Surface::Grass;
  const float stepX = grid.blockSize.x + grid.streetWidth, stepZ = grid.blockSize.y + grid.streetWidth;
  // One step covers a block and the street after it. In the fallback grid x = -90 gives floor(-5 /
  // 60) = -1, the street on the outer edge; x = -30 gives column 0, but that block ends at -35, so
  // the Contains test below makes it street.
  int c = int(std::floor((x - grid.origin.x - grid.streetWidth) / stepX));
  int r = int(std::floor((z - grid.origin.y - grid.streetWidth) / stepZ));
  if (c < 0 || r < 0 || c >= grid.columns || r >= grid.rows) return Surface::Street;
  Rect2 b = grid.Block(c, r);
  if (!b.Contains(x, z)) return Surface::Street;
  // A plaza has no pavement ring, so it is decided before the ring is looked at.
  if (IsPlaza(c, r)) return Surface::Plaza;
  return grid.BlockInner(c, r).Contains(x, z, -1e-4f) ? Surface::Grass : Surface::Pavement;
}

// Grass is not walkable, which agrees with NavGeometry giving no floor to the inside of a block.
bool CityLayout::IsWalkable(float x, float z) const {
  Surface s = SurfaceAt(x, z);
  return s == Surface::Street || s == Surface::Pavement || s == Surface::Plaza;
}

// The height of the ground, not of what stands on it: under a building it is 0, not the roof.
float CityLayout::GroundHeightAt(float x, float z) const {
  Surface s = SurfaceAt(x, z);
  return (s == Surface::Pavement || s == Surface::Plaza) ? grid.pavementHeight : 0.f;
}

// Floors are the streets at height 0 and the pavements and plazas at pavement height; buildings
// and obstacle props become upright boxes that block them.
WalkGeometry CityLayout::NavGeometry() const {
  WalkGeometry g;
  for (auto& s : Streets()) g.floors.push_back({s.rect, 0.f});
  for (auto& p : Pavements()) g.floors.push_back({p, grid.pavementHeight});
  for (auto& p : PlazaRects()) g.floors.push_back({p, grid.pavementHeight});
  for (auto& b : buildings) {
    Rect2 f = b.footprint();
    g.blocks.push_back({{f.minX, 0.f, f.minZ}, {f.maxX, b.size.y, f.maxZ}});
  }
  for (auto& p : props) {
    if (!p.IsObstacle()) continue;
    Vec3 s = p.ObstacleSize();
    // A turned prop blocks the box around its turned footprint.
    float c = std::abs(std::cos(p.yaw * kDeg2Rad)), sn = std::abs(std::sin(p.yaw * kDeg2Rad));
    // Half the extent of the turned rectangle along each axis. A bench of 1.9 by 0.7 turned by 90
    // degrees has c = 0 and sn = 1, so hx is 0.35 and hz 0.95.
    float hx = 0.5f * (s.x * c + s.z * sn), hz = 0.5f * (s.x * sn + s.z * c);
    float y = GroundHeightAt(p.at.x, p.at.y);
    g.blocks.push_back({{p.at.x - hx, y, p.at.y - hz}, {p.at.x + hx, y + s.y, p.at.y + hz}});
  }
  return g;
}

// ------------------------------------------------------------------ reading

FiringPoint ReadFiringPoint(const DataNode& node, const FiringPoint& def, bool required) {
  // If the node is not an object the default comes back whole.
  FiringPoint fp = def;
  if (!node.ExpectObject(required)) return fp;
  node.AllowOnly({"position", "pitch", "yaw"});
  fp.position = node["position"].Vector3(def.position, true);
  fp.pitch = node["pitch"].Float(def.pitch, true, -45.f, 45.f);
  fp.yaw = node["yaw"].Float(def.yaw, true, -360.f, 360.f);
  return fp;
}

namespace {

// Leaves out untouched when it returns false. An empty word is refused without a message from
// here.
bool ReadPropKind(const DataNode& n, PropKind& out) {
  std::string s = n.String("", true, true);
  for (PropKind k : {PropKind::Lamp, PropKind::Tree, PropKind::Bench, PropKind::Crate})
    if (s == PropKindName(k)) {
      out = k;
      return true;
    }
  if (!s.empty()) n.Error("unknown prop \"" + s + "\" (expected lamp, tree, bench or crate)");
  return false;
}

// On entry g holds the defaults, and a value that fails its check leaves the one already there.
void ReadGrid(const DataNode& n, StreetGrid& g) {
  if (!n.ExpectObject(true)) return;
  n.AllowOnly({"origin", "blockSize", "blocks", "width", "pavementWidth", "pavementHeight"});
  // Copied before anything is changed, so the later fields and the pavement check can go back to
  // the values given.
  StreetGrid def = g;
  if (auto o = n["origin"].Numbers(2, true)) g.origin = {(*o)[0], (*o)[1]};
  if (auto b = n["blockSize"].Numbers(2, true)) {
    if ((*b)[0] < 10.f || (*b)[1] < 10.f)
      n["blockSize"].Error("blocks must be at least 10 by 10");
    else
      g.blockSize = {(*b)[0], (*b)[1]};
  }
  if (auto b = n["blocks"].Numbers(2, true)) {
    int c = int((*b)[0]), r = int((*b)[1]);
    // The numbers are read as floats, so converting to int and back finds fractions: 2.5 becomes
    // 2, which no longer equals 2.5.
    if (c < 1 || r < 1 || c > 20 || r > 20 || float(c) != (*b)[0] || float(r) != (*b)[1])
      n["blocks"].Error("expected whole numbers of columns and rows from 1 to 20");
    else
      g.columns = c, g.rows = r;
  }
  g.streetWidth = n["width"].Float(def.streetWidth, true, 4.f, 40.f);
  g.pavementWidth = n["pavementWidth"].Float(def.pavementWidth, false, 0.f, 10.f);
  g.pavementHeight = n["pavementHeight"].Float(def.pavementHeight, false, 0.f, 0.4f);
  // Has to wait until the block size and the pavement width are both known. With blocks 10 wide,
  // pavements of 5 on each side leave nothing inside and are refused.
  if (g.pavementWidth * 2.f >= std::min(g.blockSize.x, g.blockSize.y)) {
    n["pavementWidth"].Error("the pavements fill the whole block");
    g.pavementWidth = def.pavementWidth;
  }
}

}  // namespace

CityLayout ReadCityLayout(DataReader& reader, const std::string& expectedScene) {
  // Start from the plain layout for what the file cannot give, but take only the file's buildings.
  CityLayout city = FallbackCityLayout(expectedScene);
  DataNode root = reader.root();
  if (!root.ExpectObject(true)) return city;
  // Done once the root is known to be an object. Before that point the function returns the
  // fallback with its tower, so a scene without a usable file still has a building to stand on.
  city.buildings.clear();
  root.AllowOnly({"scene", "ground", "streets", "plazas", "buildings", "props", "defaultFiringPoint"});

  std::string scene = root["scene"].String(expectedScene, true, true);
  // A wrong scene name is reported, but the rest of the file is still read.
  if (scene != expectedScene) root["scene"].Error("names \"" + scene + "\" but the file is for \"" + expectedScene + "\"");

  DataNode ground = root["ground"];
  if (ground.ExpectObject(true)) {
    ground.AllowOnly({"size", "color"});
    if (auto s = ground["size"].Numbers(2, true)) {
      if ((*s)[0] < 20.f || (*s)[1] < 20.f)
        ground["size"].Error("the ground must be at least 20 by 20");
      else
        city.groundSize = {(*s)[0], (*s)[1]};
    }
    city.groundColor = ground["color"].Color(city.groundColor);
  }

  ReadGrid(root["streets"], city.grid);
  // The grid is replaced as a whole, because its origin, sizes and counts only fit the ground
  // together.
  if (!city.groundRect().ContainsRect(city.grid.bounds())) {
    root["streets"].Error("the street grid reaches past the ground");
    StreetGrid fallback = FallbackCityLayout(expectedScene).grid;
    city.grid = fallback;
  }

  DataNode plazas = root["plazas"];
  if (plazas.ExpectArray(false)) {
    for (size_t i = 0; i < plazas.size(); ++i) {
      auto b = plazas[i].Numbers(2, true);
      if (!b) continue;
      int c = int((*b)[0]), r = int((*b)[1]);
      if (float(c) != (*b)[0] || float(r) != (*b)[1] || c < 0 || r < 0 || c >= city.grid.columns ||
          r >= city.grid.rows) {
        plazas[i].Error("no such block in the grid");
        continue;
      }
      if (city.IsPlaza(c, r)) {
        // A repeated plaza is just a warning, as leaving out the second entry changes nothing in
        // the city.
        plazas[i].Warning("the block is listed twice");
        continue;
      }
      city.plazas.push_back({c, r});
    }
  }

  DataNode buildings = root["buildings"];
  if (buildings.ExpectArray(false)) {
    for (size_t i = 0; i < buildings.size(); ++i) {
      DataNode n = buildings[i];
      if (!n.ExpectObject(true)) continue;
      n.AllowOnly({"name", "at", "size", "color", "floorHeight"});
      // Compared with the count after the fields are read: an error in this building's own fields
      // drops it, while errors earlier in the file do not.
      size_t before = reader.errorCount();
      BuildingSpec b;
      b.name = n["name"].String("Building_" + std::to_string(i + 1), false, true);
      auto at = n["at"].Numbers(2, true);
      auto size = n["size"].Numbers(3, true);
      if (size && ((*size)[0] < 1.f || (*size)[1] < 2.f || (*size)[2] < 1.f || (*size)[1] > 300.f))
        n["size"].Error("a building must be at least 1 by 2 by 1 and at most 300 high");
      b.color = n["color"].Color(b.color);
      b.floorHeight = n["floorHeight"].Float(3.f, false, 2.f, 10.f);
      // The decision waits until every field has been read, so one run reports all the problems of
      // an entry.
      if (reader.errorCount() != before || !at || !size) continue;
      b.at = {(*at)[0], (*at)[1]};
      b.size = {(*size)[0], (*size)[1], (*size)[2]};
      // A building must stand inside the pavement ring of a block that is not a plaza.
      Rect2 f = b.footprint();
      bool placed = false;
      for (int c = 0; c < city.grid.columns && !placed; ++c)
        for (int r = 0; r < city.grid.rows && !placed; ++r)
          if (!city.IsPlaza(c, r) && city.grid.BlockInner(c, r).ContainsRect(f)) placed = true;
      if (!placed) {
        n["at"].Error("the building \"" + b.name + "\" reaches onto a street, a pavement or a plaza; left out");
        continue;
      }
      bool overlaps = false;
      // Compares with the buildings already accepted, so of two that overlap the one listed first
      // stays, and one that was left out blocks nobody.
      for (auto& o : city.buildings)
        if (o.footprint().Overlaps(f, 1e-3f)) {
          n["at"].Error("the building \"" + b.name + "\" overlaps \"" + o.name + "\"; left out");
          overlaps = true;
          break;
        }
      if (!overlaps) city.buildings.push_back(b);
    }
  }

  DataNode props = root["props"];
  if (props.ExpectArray(false)) {
    for (size_t i = 0; i < props.size(); ++i) {
      DataNode n = props[i];
      if (!n.ExpectObject(true)) continue;
      n.AllowOnly({"kind", "at", "yaw", "height"});
      size_t before = reader.errorCount();
      PropSpec p;
      bool kindOk = ReadPropKind(n["kind"], p.kind);
      auto at = n["at"].Numbers(2, true);
      p.yaw = n["yaw"].Float(0.f, false, -360.f, 360.f);
      // 0 means that the kind's usual height is used; see ObstacleSize.
      p.height = n["height"].Float(0.f, false, 0.f, 20.f);
      if (!kindOk || !at || reader.errorCount() != before) continue;
      p.at = {(*at)[0], (*at)[1]};
      // Looks at the accepted plazas and buildings, which is why props are read last. Just the
      // prop's centre is tested, not its whole footprint.
      Surface s = city.SurfaceAt(p.at.x, p.at.y);
      if (s == Surface::Outside || s == Surface::Building) {
        n["at"].Error(std::string("a ") + PropKindName(p.kind) + " cannot stand on " +
                      (s == Surface::Building ? "a building" : "a point outside the ground") + "; left out");
        continue;
      }
      // Props that are not obstacles may stand on a street, since they add nothing to the blocks
      // of NavGeometry.
      if (s == Surface::Street && p.IsObstacle()) {
        n["at"].Error(std::string("a ") + PropKindName(p.kind) + " would block the street; left out");
        continue;
      }
      city.props.push_back(p);
    }
  }

  city.defaultFiringPoint = ReadFiringPoint(root["defaultFiringPoint"], city.defaultFiringPoint, true);
  return city;
}

CityLayout LoadCityLayout(const std::string& path, const std::string& expectedScene,
                          std::vector<DataProblem>* problems) {
  // Returns a layout in every case: the fallback if the file cannot be loaded, otherwise what
  // could be read. The caller may pass null for problems; a list that is passed is replaced, not
  // added to.
  DataReader reader(path);
  CityLayout city = reader.LoadFile(path) ? ReadCityLayout(reader, expectedScene) : FallbackCityLayout(expectedScene);
  if (!reader.ok()) eng::Log::Error("the layout of \"" + expectedScene + "\" has errors; the scene uses what it could read");
  if (problems) *problems = reader.problems();
  return city;
}

CityLayout FallbackCityLayout(const std::string& scene) {
  CityLayout c;
  c.scene = scene;
  c.groundSize = {300.f, 300.f};
  c.grid = StreetGrid{};
  // Centres the grid: it is 190 wide, so it reaches from -95 to 95 and leaves 55 of open ground on
  // each side.
  c.grid.origin = {-95.f, -95.f};
  c.grid.blockSize = {50.f, 50.f};
  c.grid.columns = c.grid.rows = 3;
  c.grid.streetWidth = 10.f;
  // One tower to stand on, looking north over the middle of the grid.
  BuildingSpec tower;
  tower.name = "Tower";
  tower.at = {0.f, -60.f};
  tower.size = {20.f, 18.f, 20.f};
  c.buildings.push_back(tower);
  // The height of 18 equals the tower's, which puts the point on its roof; the two have to be
  // changed together.
  c.defaultFiringPoint = {{0.f, 18.f, -52.f}, 15.f, 0.f};
  return c;
}

}  // namespace scenes
