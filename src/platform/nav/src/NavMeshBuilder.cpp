/*
 * Bakes triangle geometry into Detour tiles with Recast, and turns finished tiles into a
 * checksummed byte blob and back. Build checks the input, flattens it into one Input that the
 * workers only read, splits the ground into tile jobs and gathers each job's result from its own
 * slot. The geometry helpers only append, keeping one walkable flag per triangle in step with the
 * indices. Deserialize tests header, length, checksum, layout and tile contents in that order,
 * because Detour reads tile memory unchecked. The source hash sits in the blob's header, so a
 * stored mesh can be matched to its geometry and settings without reading the tiles.
 */
#include "nav/NavMeshBuilder.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>

#include "core/Log.h"
#include "NavDetail.h"

namespace eng {

// ---------------------------------------------------------------- geometry

namespace {
// A missing flag means walkable, so the list is filled with 1s up to the present triangle count
// before new flags are added. With five unflagged triangles, the sixth triangle's flag then lands
// in slot 5 instead of slot 0.
void PadFlags(NavMeshGeometry& g) {
  if (g.walkableFlags.size() < g.triangleCount()) g.walkableFlags.resize(g.triangleCount(), 1);
}
}  // namespace

void NavMeshGeometry::AddTriangle(const Vec3& a, const Vec3& b, const Vec3& c, bool walkable) {
  // This has to run before the indices grow; afterwards the new triangle would be padded with a 1
  // and its own flag would be one too many.
  PadFlags(*this);
  auto base = static_cast<uint32_t>(vertices.size());
  vertices.insert(vertices.end(), {a, b, c});
  indices.insert(indices.end(), {base, base + 1, base + 2});
  walkableFlags.push_back(walkable ? 1 : 0);
}

void NavMeshGeometry::AddFloor(float minX, float minZ, float maxX, float maxZ, float y, bool walkable) {
  PadFlags(*this);
  auto base = static_cast<uint32_t>(vertices.size());
  // Wound so that Recast's normal points up.
  vertices.insert(vertices.end(), {{minX, y, minZ}, {minX, y, maxZ}, {maxX, y, maxZ}, {maxX, y, minZ}});
  // The corners run around the rectangle, so the two triangles share the diagonal from corner 0 to
  // corner 2.
  indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  walkableFlags.insert(walkableFlags.end(), 2, walkable ? 1 : 0);
}

// The top is a separate floor with its own four vertices, and only it can be walkable. The
// underside gets no triangles; the blocked volume is what removes walkable ground inside the box,
// such as the floor it stands on.
void NavMeshGeometry::AddBox(const Vec3& mn, const Vec3& mx, bool walkableTop) {
  AddFloor(mn.x, mn.z, mx.x, mx.z, mx.y, walkableTop);
  auto base = static_cast<uint32_t>(vertices.size());
  vertices.insert(vertices.end(), {{mn.x, mn.y, mn.z}, {mx.x, mn.y, mn.z}, {mx.x, mn.y, mx.z}, {mn.x, mn.y, mx.z},
                                   {mn.x, mx.y, mn.z}, {mx.x, mx.y, mn.z}, {mx.x, mx.y, mx.z}, {mn.x, mx.y, mx.z}});
  // Corners 0 to 3 are the bottom and 4 to 7 the top in the same order. Each six indices make one
  // side: 0, 1, 5 and 0, 5, 4 are the side at the smallest z.
  static constexpr uint32_t kSides[] = {0, 1, 5, 0, 5, 4, 1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7};
  for (uint32_t i : kSides) indices.push_back(base + i);
  // One flag for each side triangle: 24 indices make 8 triangles.
  walkableFlags.insert(walkableFlags.end(), 8, 0);
  // Kept just inside the walls, so that the ground beside them is not blocked by rounding.
  const Vec3 inset(1e-3f, 0.f, 1e-3f);
  blockedVolumes.push_back({mn + inset, mx - inset});
}

void NavMeshGeometry::Append(const NavMeshGeometry& o) {
  PadFlags(*this);
  auto base = static_cast<uint32_t>(vertices.size());
  vertices.insert(vertices.end(), o.vertices.begin(), o.vertices.end());
  // The other geometry's indices count from its own first vertex, so they are shifted: with 4
  // vertices already here, its index 2 becomes 6.
  for (uint32_t i : o.indices) indices.push_back(base + i);
  // An empty list means that all of the other's triangles are walkable. That has to be written out
  // as 1s, since the list here is no longer empty once it has been padded or extended.
  if (o.walkableFlags.empty())
    walkableFlags.insert(walkableFlags.end(), o.triangleCount(), 1);
  else
    walkableFlags.insert(walkableFlags.end(), o.walkableFlags.begin(), o.walkableFlags.end());
  blockedVolumes.insert(blockedVolumes.end(), o.blockedVolumes.begin(), o.blockedVolumes.end());
}

// ---------------------------------------------------------------- blob

namespace {

constexpr uint32_t kMagic = 0x56414E53;  // "SNAV" read little-endian
// This is also mixed into SourceHash, so raising it changes the source hashes as well as making
// older blobs unreadable.
constexpr uint32_t kVersion = 1;
// Magic, version, source hash, checksum and payload length, 32 bytes in the order Serialize writes
// them.
constexpr size_t kHeaderSize = 4 + 4 + 8 + 8 + 8;

// Appends raw values in the machine's own byte order, with no gaps between them. Reader must take
// them back in the same order and with the same types.
class Writer {
 public:
  template <class T>
  void Put(const T& v) {
    auto* p = reinterpret_cast<const uint8_t*>(&v);
    out.insert(out.end(), p, p + sizeof v);
  }
  void PutBytes(const std::vector<uint8_t>& b) {
    out.insert(out.end(), b.begin(), b.end());
    // Filled with zeros to a multiple of 4, so 10 bytes take 12. The other body fields are 4 bytes
    // wide, so each field and tile starts on a multiple of 4.
    out.resize((out.size() + 3) & ~size_t(3), 0);
  }
  std::vector<uint8_t> out;
};

// A bounds-checked cursor over memory it does not own, so the blob must outlive it. A failed read
// leaves both the cursor and the target as they were.
class Reader {
 public:
  Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  template <class T>
  bool Get(T& v) {
    // Since at_ never passes n_, this subtraction cannot wrap, whereas adding the size to at_
    // could.
    if (n_ - at_ < sizeof v) return false;
    std::memcpy(&v, p_ + at_, sizeof v);
    at_ += sizeof v;
    return true;
  }
  bool GetBytes(size_t n, std::vector<uint8_t>& b) {
    // Mirrors PutBytes: the fill bytes must be present too, but only the first n bytes are handed
    // out.
    size_t padded = (n + 3) & ~size_t(3);
    if (n_ - at_ < padded) return false;
    b.assign(p_ + at_, p_ + at_ + n);
    at_ += padded;
    return true;
  }
  bool done() const { return at_ == n_; }

 private:
  const uint8_t* p_;
  size_t n_;
  size_t at_ = 0;
};

// Fails without touching h when the tile is too short. The header is copied out, so the byte
// buffer needs no particular alignment.
bool ReadTileHeader(const std::vector<uint8_t>& tile, dtMeshHeader& h) {
  if (tile.size() < sizeof(dtMeshHeader)) return false;
  std::memcpy(&h, tile.data(), sizeof h);
  return true;
}

// Returns false in every case, so that a caller can report and leave in one statement. A null
// error drops the text.
bool Fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

// Works in 64 bits so that sizes computed from untested counts cannot wrap; 9 becomes 12.
uint64_t Align4(uint64_t n) { return (n + 3) & ~uint64_t(3); }

// Reads element `index` of an array of T that starts at `offset`. It does no bounds check:
// CheckTile calls it only once the array sizes are known to fit the tile.
template <class T>
T At(const uint8_t* base, uint64_t offset, uint64_t index) {
  T v;
  std::memcpy(&v, base + offset + index * sizeof(T), sizeof v);
  return v;
}

bool Finite(const float* v, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

// Checks one Detour tile the way dtNavMesh::addTile and the queries will read it: every count
// against the tile's size, laid out as Detour lays it out, and every index inside its array.
// Detour trusts all of it, so a count that is off writes or reads outside the tile.
bool CheckTile(const std::vector<uint8_t>& tile, int maxPolys, std::string* why) {
  auto bad = [&](const std::string& what) { return Fail(why, what); };
  dtMeshHeader h;
  if (!ReadTileHeader(tile, h)) return bad("shorter than its header");
  if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) return bad("not made by this Detour version");
  // Negative counts must be refused before the casts to uint64_t below, which would turn them into
  // enormous sizes.
  const std::pair<const char*, int> counts[] = {
      {"polygon", h.polyCount},          {"vertex", h.vertCount},          {"link", h.maxLinkCount},
      {"detail mesh", h.detailMeshCount}, {"detail vertex", h.detailVertCount}, {"detail triangle", h.detailTriCount},
      {"bounding volume", h.bvNodeCount}, {"off-mesh connection", h.offMeshConCount}};
  for (const auto& [name, n] : counts)
    if (n < 0) return bad(std::string("negative ") + name + " count " + std::to_string(n));
  if (h.polyCount == 0) return bad("no polygons");
  if (h.polyCount > maxPolys)
    return bad(std::to_string(h.polyCount) + " polygons, more than the layout's " + std::to_string(maxPolys));
  // The links' free list is built from the last link down: none at all would write before them.
  if (h.maxLinkCount == 0) return bad("no room for links");
  // The last test subtracts because the first two have shown that the difference is not negative;
  // adding base and count could overflow an int.
  if (h.offMeshBase < 0 || h.offMeshBase > h.polyCount || h.offMeshConCount > h.polyCount - h.offMeshBase)
    return bad("off-mesh connections outside the polygons");

  // The arrays follow each other in Detour's order, each rounded up to 4 bytes. A vertex is three
  // floats, 12 bytes, and a detail triangle is 4 bytes, so 5 of each take 60 and 20.
  const uint64_t header = Align4(sizeof(dtMeshHeader));
  const uint64_t verts = header;
  const uint64_t polys = verts + Align4(uint64_t(12) * uint64_t(h.vertCount));
  const uint64_t links = polys + Align4(sizeof(dtPoly) * uint64_t(h.polyCount));
  const uint64_t details = links + Align4(sizeof(dtLink) * uint64_t(h.maxLinkCount));
  const uint64_t detailVerts = details + Align4(sizeof(dtPolyDetail) * uint64_t(h.detailMeshCount));
  const uint64_t detailTris = detailVerts + Align4(uint64_t(12) * uint64_t(h.detailVertCount));
  const uint64_t bvTree = detailTris + Align4(uint64_t(4) * uint64_t(h.detailTriCount));
  const uint64_t offMesh = bvTree + Align4(sizeof(dtBVNode) * uint64_t(h.bvNodeCount));
  const uint64_t end = offMesh + Align4(sizeof(dtOffMeshConnection) * uint64_t(h.offMeshConCount));
  // The size must match exactly, neither more nor less. From here on, an index below its count is
  // known to lie inside the tile.
  if (end != tile.size())
    return bad("its counts need " + std::to_string(end) + " bytes but it has " + std::to_string(tile.size()));

  // Finiteness is tested first because comparisons with NaN are false, so a NaN bound would slip
  // through the min and max tests.
  if (!Finite(h.bmin, 3) || !Finite(h.bmax, 3) || h.bmin[0] > h.bmax[0] || h.bmin[1] > h.bmax[1] ||
      h.bmin[2] > h.bmax[2])
    return bad("invalid bounds");
  if (h.bvNodeCount > 0 && !(std::isfinite(h.bvQuantFactor) && h.bvQuantFactor > 0))
    return bad("invalid bounding volume scale");
  const uint8_t* d = tile.data();
  for (int i = 0; i < h.vertCount * 3; ++i)
    if (!std::isfinite(At<float>(d, verts, uint64_t(i)))) return bad("vertex " + std::to_string(i / 3) + " is not finite");
  for (int i = 0; i < h.detailVertCount * 3; ++i)
    if (!std::isfinite(At<float>(d, detailVerts, uint64_t(i))))
      return bad("detail vertex " + std::to_string(i / 3) + " is not finite");

  for (int i = 0; i < h.polyCount; ++i) {
    const dtPoly p = At<dtPoly>(d, polys, uint64_t(i));
    const std::string name = "polygon " + std::to_string(i);
    const bool ground = p.getType() == DT_POLYTYPE_GROUND;
    if (!ground && p.getType() != DT_POLYTYPE_OFFMESH_CONNECTION) return bad(name + " has an unknown type");
    // Ground polygons come first, then one per off-mesh connection.
    if (ground != (i < h.offMeshBase)) return bad(name + " is out of place");
    if (ground && i >= h.detailMeshCount) return bad(name + " has no detail mesh");
    // An off-mesh connection is stored as a polygon with just its two end points, hence the lower
    // minimum.
    if (p.vertCount < (ground ? 3 : 2) || p.vertCount > DT_VERTS_PER_POLYGON)
      return bad(name + " has " + std::to_string(p.vertCount) + " vertices");
    for (int j = 0; j < p.vertCount; ++j) {
      if (p.verts[j] >= h.vertCount) return bad(name + " uses vertex " + std::to_string(p.verts[j]));
      // Neighbours are stored plus one, with 0 for an edge that has none, so with 10 polygons the
      // value 10 is valid and names polygon 9. With DT_EXT_LINK set the edge lies on the tile's
      // border and the other bits are no polygon index.
      const unsigned short nei = p.neis[j];
      if (!(nei & DT_EXT_LINK) && nei > h.polyCount) return bad(name + " has neighbour " + std::to_string(nei - 1));
    }
  }
  for (int i = 0; i < h.detailMeshCount; ++i) {
    const dtPolyDetail m = At<dtPolyDetail>(d, details, uint64_t(i));
    const std::string name = "detail mesh " + std::to_string(i);
    // Widened to 64 bits, because a base close to the 32-bit limit plus the count would wrap to a
    // small number and pass.
    if (uint64_t(m.vertBase) + m.vertCount > uint64_t(h.detailVertCount)) return bad(name + " has vertices beyond the tile's");
    if (uint64_t(m.triBase) + m.triCount > uint64_t(h.detailTriCount)) return bad(name + " has triangles beyond the tile's");
    // Detail meshes match polygons by index; one past the last polygon has no polygon corners to
    // test its triangles against.
    if (i >= h.polyCount) continue;
    // A triangle's corners are the polygon's vertices, then the detail mesh's own.
    const int corners = At<dtPoly>(d, polys, uint64_t(i)).vertCount + m.vertCount;
    // Each triangle takes 4 bytes, of which the first three are corners and the fourth holds edge
    // flags. A polygon of 4 vertices with 2 detail vertices allows corners 0 to 5.
    for (unsigned t = 0; t < m.triCount; ++t)
      for (int k = 0; k < 3; ++k)
        if (At<uint8_t>(d, detailTris, (uint64_t(m.triBase) + t) * 4 + k) >= corners)
          return bad(name + " has a triangle with corner " + std::to_string(k) + " out of range");
  }
  for (int i = 0; i < h.bvNodeCount; ++i) {
    // The skip is stored negated: node 3 holding -4 continues at node 7. Landing exactly on the
    // node count is allowed, as that ends the walk.
    const dtBVNode n = At<dtBVNode>(d, bvTree, uint64_t(i));
    // A leaf names its polygon; an inner node holds how far to skip to the next sibling.
    if (n.i >= 0 ? n.i >= h.polyCount : int64_t(i) - int64_t(n.i) > h.bvNodeCount)
      return bad("bounding volume " + std::to_string(i) + " points outside the tile");
  }
  for (int i = 0; i < h.offMeshConCount; ++i) {
    const dtOffMeshConnection c = At<dtOffMeshConnection>(d, offMesh, uint64_t(i));
    // The position holds both end points, six floats. A NaN radius fails the comparison with 0.
    if (c.poly < h.offMeshBase || c.poly >= h.polyCount || !Finite(c.pos, 6) || !(c.rad >= 0 && std::isfinite(c.rad)))
      return bad("off-mesh connection " + std::to_string(i) + " is invalid");
  }
  return true;
}

}  // namespace

bool NavMeshData::Validate(std::string* error) const {
  // Stated as what must hold and then negated, so that a NaN size is refused: NaN > 0 is false.
  if (!(maxTiles > 0 && maxPolysPerTile > 0 && tileWidth > 0 && tileHeight > 0 && std::isfinite(tileWidth) &&
        std::isfinite(tileHeight) && std::isfinite(origin.x) && std::isfinite(origin.y) && std::isfinite(origin.z)))
    return Fail(error, "invalid tile layout");
  if (tiles.empty()) return Fail(error, "no tiles");
  // Fewer tiles than the layout allows is normal, since Build leaves out tiles with nothing to
  // walk on.
  if (tiles.size() > static_cast<size_t>(maxTiles))
    return Fail(error, std::to_string(tiles.size()) + " tiles, more than the layout's " + std::to_string(maxTiles));
  for (size_t i = 0; i < tiles.size(); ++i) {
    std::string why;
    if (!CheckTile(tiles[i], maxPolysPerTile, &why)) return Fail(error, "tile " + std::to_string(i) + ": " + why);
  }
  return true;
}

// Adds up the counts in the tile headers, so it also works on data that was not validated; a tile
// shorter than a header adds nothing.
size_t NavMeshData::polygonCount() const {
  size_t n = 0;
  dtMeshHeader h;
  for (auto& t : tiles)
    if (ReadTileHeader(t, h)) n += static_cast<size_t>(h.polyCount);
  return n;
}

// Counts the polygon mesh's vertices but not the detail vertices. Tiles keep their own copies, so
// a corner shared across a tile border is counted in each tile.
size_t NavMeshData::vertexCount() const {
  size_t n = 0;
  dtMeshHeader h;
  for (auto& t : tiles)
    if (ReadTileHeader(t, h)) n += static_cast<size_t>(h.vertCount);
  return n;
}

// The body is written first because the header carries its checksum and length. The checksum
// covers the body only, not the header.
std::vector<uint8_t> NavMeshData::Serialize() const {
  Writer body;
  body.Put(origin.x);
  body.Put(origin.y);
  body.Put(origin.z);
  body.Put(tileWidth);
  body.Put(tileHeight);
  body.Put(static_cast<int32_t>(maxTiles));
  body.Put(static_cast<int32_t>(maxPolysPerTile));
  body.Put(static_cast<uint32_t>(tiles.size()));
  for (auto& t : tiles) {
    // The size before padding is stored; GetBytes works out the fill from it.
    body.Put(static_cast<uint32_t>(t.size()));
    body.PutBytes(t);
  }
  navdetail::Hasher h;
  h.Bytes(body.out.data(), body.out.size());
  Writer head;
  head.Put(kMagic);
  head.Put(kVersion);
  head.Put(sourceHash);
  head.Put(h.Result());
  head.Put(static_cast<uint64_t>(body.out.size()));
  head.out.insert(head.out.end(), body.out.begin(), body.out.end());
  // The move is spelled out because a member of a local object is not moved implicitly on return.
  return std::move(head.out);
}

// Reads just the first 16 bytes, which makes it cheap enough to decide whether a stored mesh is
// current. It looks at neither the payload's length nor its checksum; Deserialize does that.
std::optional<uint64_t> NavMeshData::PeekSourceHash(std::span<const uint8_t> blob) {
  Reader r(blob.data(), blob.size());
  uint32_t magic = 0, version = 0;
  uint64_t hash = 0;
  if (!r.Get(magic) || !r.Get(version) || !r.Get(hash) || magic != kMagic || version != kVersion) return std::nullopt;
  return hash;
}

std::optional<NavMeshData> NavMeshData::Deserialize(std::span<const uint8_t> blob, std::string* error) {
  Reader head(blob.data(), blob.size());
  uint32_t magic = 0, version = 0;
  uint64_t sourceHash = 0, checksum = 0, payload = 0;
  if (!head.Get(magic) || !head.Get(version) || !head.Get(sourceHash) || !head.Get(checksum) || !head.Get(payload)) {
    Fail(error, "too short for a navigation mesh (" + std::to_string(blob.size()) + " bytes)");
    return std::nullopt;
  }
  if (magic != kMagic) {
    Fail(error, "not a navigation mesh (bad magic)");
    return std::nullopt;
  }
  if (version != kVersion) {
    Fail(error, "format version " + std::to_string(version) + ", expected " + std::to_string(kVersion));
    return std::nullopt;
  }
  // All header reads succeeded, so the blob holds at least kHeaderSize bytes and the subtraction
  // cannot wrap. Extra bytes are refused as well as missing ones.
  if (payload != blob.size() - kHeaderSize) {
    Fail(error, "truncated: " + std::to_string(blob.size() - kHeaderSize) + " of " + std::to_string(payload) +
                    " payload bytes");
    return std::nullopt;
  }
  navdetail::Hasher h;
  h.Bytes(blob.data() + kHeaderSize, payload);
  if (h.Result() != checksum) {
    Fail(error, "checksum mismatch (damaged data)");
    return std::nullopt;
  }
  NavMeshData d;
  d.sourceHash = sourceHash;
  Reader r(blob.data() + kHeaderSize, payload);
  int32_t maxTiles = 0, maxPolys = 0;
  uint32_t count = 0;
  if (!r.Get(d.origin.x) || !r.Get(d.origin.y) || !r.Get(d.origin.z) || !r.Get(d.tileWidth) ||
      !r.Get(d.tileHeight) || !r.Get(maxTiles) || !r.Get(maxPolys) || !r.Get(count)) {
    Fail(error, "truncated tile layout");
    return std::nullopt;
  }
  d.maxTiles = maxTiles;
  d.maxPolysPerTile = maxPolys;
  // Checked before the tiles are read, so that a crafted count cannot ask for a huge allocation.
  if (maxTiles <= 0 || count > static_cast<uint32_t>(maxTiles) || count > payload / 4) {
    Fail(error, "invalid tile layout");
    return std::nullopt;
  }
  // Each tile takes at least its 4-byte size, so a 100-byte payload can never lead to more than 25
  // entries here.
  d.tiles.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t size = 0;
    if (!r.Get(size) || !r.GetBytes(size, d.tiles[i])) {
      Fail(error, "truncated tile " + std::to_string(i));
      return std::nullopt;
    }
  }
  // The length and checksum already matched, so leftover bytes mean that the tile count and the
  // payload disagree.
  if (!r.done()) {
    Fail(error, "unexpected bytes after the last tile");
    return std::nullopt;
  }
  // The checksum shows only that the bytes are as they were written; whether Detour can read the
  // tiles is decided here.
  if (!d.Validate(error)) return std::nullopt;
  return d;
}

// ---------------------------------------------------------------- bake

namespace {

// Keeps Recast's error messages, joined by "; ", for the text of a failed tile. Each BuildTile
// call has its own, so worker threads do not share one.
class BuildContext : public rcContext {
 public:
  BuildContext() : rcContext(true) {}
  std::string errors;

 protected:
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category != RC_LOG_ERROR) return;
    if (!errors.empty()) errors += "; ";
    errors.append(msg, static_cast<size_t>(len));
  }
};

// Binds Recast's matching free function to the pointer type, so that every early return in
// BuildTile releases what was allocated.
template <class T, void (*F)(T*)>
struct RcDeleter {
  void operator()(T* p) const { F(p); }
};
using HeightfieldPtr = std::unique_ptr<rcHeightfield, RcDeleter<rcHeightfield, rcFreeHeightField>>;
using CompactPtr = std::unique_ptr<rcCompactHeightfield, RcDeleter<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using ContoursPtr = std::unique_ptr<rcContourSet, RcDeleter<rcContourSet, rcFreeContourSet>>;
using PolyMeshPtr = std::unique_ptr<rcPolyMesh, RcDeleter<rcPolyMesh, rcFreePolyMesh>>;
using DetailPtr = std::unique_ptr<rcPolyMeshDetail, RcDeleter<rcPolyMeshDetail, rcFreePolyMeshDetail>>;

// The geometry as the flat arrays Recast takes. Prepare fills it and Build lowers its bottom;
// after that the workers share it without a lock because none of them writes to it.
struct Input {
  std::vector<NavMeshGeometry::Volume> volumes;
  std::vector<float> verts;
  std::vector<int> tris;
  std::vector<uint8_t> walkable;
  std::vector<float> triBounds;  // min x, min z, max x, max z per triangle
  float bmin[3], bmax[3];
  int nverts = 0;
  int ntris = 0;
};

// Three outcomes: an error text means failure, empty data without an error means nothing to walk
// on in this tile, and otherwise data is a finished Detour tile.
struct TileResult {
  std::vector<uint8_t> data;
  std::string error;
  int polys = 0;
};

// Runs before Prepare, which indexes the vertices unchecked. Each refusal sets `why` and yields
// false through the comma operator.
bool Validate(const NavMeshGeometry& g, const NavMeshBuildSettings& s, std::string& why) {
  if (g.indices.empty()) return (why = "the geometry has no triangles", false);
  if (g.indices.size() % 3) return (why = "the index count is not a multiple of 3", false);
  // Recast counts with int, and three floats per vertex have to stay within it.
  if (g.vertices.size() >= static_cast<size_t>(INT_MAX / 3)) return (why = "too many vertices", false);
  for (uint32_t i : g.indices)
    if (i >= g.vertices.size())
      return (why = "index " + std::to_string(i) + " is past the " + std::to_string(g.vertices.size()) + " vertices",
              false);
  for (auto& v : g.vertices)
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
      return (why = "a vertex is not a finite number", false);
  if (!g.walkableFlags.empty() && g.walkableFlags.size() != g.triangleCount())
    return (why = "walkableFlags has " + std::to_string(g.walkableFlags.size()) + " entries for " +
                  std::to_string(g.triangleCount()) + " triangles",
            false);
  for (auto& v : g.blockedVolumes)
    if (!(v.min.x <= v.max.x && v.min.y <= v.max.y && v.min.z <= v.max.z) || !std::isfinite(v.min.x + v.min.y +
                                                                                            v.min.z + v.max.x +
                                                                                            v.max.y + v.max.z))
      return (why = "a blocked volume has its min above its max or is not finite", false);
  // These tests are negated comparisons so that NaN settings are refused too.
  if (!(s.cellSize > 0) || !(s.cellHeight > 0)) return (why = "cellSize and cellHeight must be positive", false);
  if (!(s.agentHeight > 0) || !(s.agentRadius >= 0) || !(s.agentMaxClimb >= 0))
    return (why = "agentHeight must be positive, agentRadius and agentMaxClimb not negative", false);
  if (!(s.agentMaxSlope >= 0 && s.agentMaxSlope < 90)) return (why = "agentMaxSlope must be in [0, 90)", false);
  if (s.maxVertsPerPoly < 3 || s.maxVertsPerPoly > DT_VERTS_PER_POLYGON)
    return (why = "maxVertsPerPoly must be in [3, " + std::to_string(DT_VERTS_PER_POLYGON) + "]", false);
  if (s.tileSize != 0 && (s.tileSize < 16 || s.tileSize > 4096))
    return (why = "tileSize must be 0 (one tile) or in [16, 4096] cells", false);
  if (s.regionMinSize < 0 || s.regionMergeSize < 0 || !(s.edgeMaxLength >= 0) || !(s.edgeMaxError >= 0))
    return (why = "region and edge settings must not be negative", false);
  return true;
}

Input Prepare(const NavMeshGeometry& g) {
  Input in;
  in.nverts = static_cast<int>(g.vertices.size());
  in.ntris = static_cast<int>(g.triangleCount());
  in.verts.reserve(g.vertices.size() * 3);
  for (auto& v : g.vertices) in.verts.insert(in.verts.end(), {v.x, v.y, v.z});
  in.tris.assign(g.indices.begin(), g.indices.end());
  in.walkable = g.walkableFlags.empty() ? std::vector<uint8_t>(g.triangleCount(), 1) : g.walkableFlags;
  in.triBounds.resize(g.triangleCount() * 4);
  // The x and z bounds are worked out once here, so that each tile can reject a far triangle with
  // four comparisons.
  for (int t = 0; t < in.ntris; ++t) {
    const Vec3& a = g.vertices[g.indices[t * 3]];
    const Vec3& b = g.vertices[g.indices[t * 3 + 1]];
    const Vec3& c = g.vertices[g.indices[t * 3 + 2]];
    float* tb = &in.triBounds[t * 4];
    tb[0] = std::min({a.x, b.x, c.x});
    tb[1] = std::min({a.z, b.z, c.z});
    tb[2] = std::max({a.x, b.x, c.x});
    tb[3] = std::max({a.z, b.z, c.z});
  }
  in.volumes = g.blockedVolumes;
  // Covers all vertices, even those no triangle uses. It needs at least one, which Validate
  // ensures.
  rcCalcBounds(in.verts.data(), in.nverts, in.bmin, in.bmax);
  return in;
}

// One tile (or the whole mesh, with no border) from the triangles that reach its bounds.
TileResult BuildTile(const Input& in, rcConfig cfg, int tx, int ty) {
  TileResult out;
  BuildContext ctx;
  auto fail = [&](const char* step) {
    out.error = std::string(step) + " failed for tile " + std::to_string(tx) + "," + std::to_string(ty) +
                (ctx.errors.empty() ? "" : ": " + ctx.errors);
    out.data.clear();
    return out;
  };

  std::vector<int> tris;
  std::vector<unsigned char> areas;
  for (int t = 0; t < in.ntris; ++t) {
    const float* tb = &in.triBounds[t * 4];
    // The tile's bounds include its border and touching counts as inside, so a triangle near an
    // edge goes to several tiles.
    if (tb[2] < cfg.bmin[0] || tb[0] > cfg.bmax[0] || tb[3] < cfg.bmin[2] || tb[1] > cfg.bmax[2]) continue;
    tris.insert(tris.end(), {in.tris[t * 3], in.tris[t * 3 + 1], in.tris[t * 3 + 2]});
    areas.push_back(in.walkable[t] ? 1 : 0);
  }
  const int nt = static_cast<int>(areas.size());
  // An empty tile is not an error; Build simply leaves it out.
  if (nt == 0) return out;
  // Mark by slope, then drop what the geometry says is never walked on.
  std::vector<unsigned char> slopeAreas(nt, RC_NULL_AREA);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, in.verts.data(), in.nverts, tris.data(), nt,
                          slopeAreas.data());
  // A flag can only take walkability away: a flat triangle flagged 0 is dropped, and a steep one
  // flagged 1 stays unwalkable.
  for (int t = 0; t < nt; ++t) areas[t] = areas[t] ? slopeAreas[t] : RC_NULL_AREA;

  HeightfieldPtr solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return fail("heightfield");
  // Unwalkable triangles are rasterised as well, since walls and ceilings must still block the way
  // and limit the headroom.
  if (!rcRasterizeTriangles(&ctx, in.verts.data(), in.nverts, tris.data(), areas.data(), nt, *solid,
                            cfg.walkableClimb))
    return fail("rasterisation");
  // This filter can make spans walkable while the next two only remove them. Run last, it could
  // bring back spans they had removed.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  CompactPtr chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
    return fail("compact heightfield");
  solid.reset();
  // Done before the erosion, so that the agent's radius is also kept clear around blocked volumes.
  for (auto& v : in.volumes) {
    float vmin[3] = {v.min.x, v.min.y, v.min.z}, vmax[3] = {v.max.x, v.max.y, v.max.z};
    rcMarkBoxArea(&ctx, vmin, vmax, RC_NULL_AREA, *chf);
  }
  // Shrinks the walkable area by the agent's radius, so that an agent's centre may go right up to
  // the mesh's edge.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return fail("erosion");
  // The region step grows its regions from this distance field, so it has to come first.
  if (!rcBuildDistanceField(&ctx, *chf)) return fail("distance field");
  if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) return fail("regions");

  ContoursPtr cset(rcAllocContourSet());
  if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
    return fail("contours");
  if (cset->nconts == 0) return out;
  PolyMeshPtr pmesh(rcAllocPolyMesh());
  if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return fail("polygon mesh");
  DetailPtr dmesh(rcAllocPolyMeshDetail());
  if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
    return fail("detail mesh");
  if (pmesh->npolys == 0) return out;
  // Vertex indices are 16 bits wide and 0xffff is Recast's mark for "no vertex", so the count must
  // stay below it.
  if (pmesh->nverts >= 0xffff) {
    out.error = "tile " + std::to_string(tx) + "," + std::to_string(ty) + " has " + std::to_string(pmesh->nverts) +
                " vertices, more than a tile can hold; use a smaller tileSize";
    return out;
  }
  // Spans end on the cell above a surface; the heightfield starts half a cell low (see Build), so
  // lowering the mesh by half a cell puts it on surfaces at whole cells from the lowest point.
  const float drop = cfg.ch * 0.5f;
  // Only the detail vertices are in world units. The polygon vertices are whole cells counted from
  // the mesh's lower bound, so they are lowered through p.bmin further down.
  for (int i = 0; i < dmesh->nverts; ++i) dmesh->verts[i * 3 + 1] -= drop;
  for (int i = 0; i < pmesh->npolys; ++i) {
    // Walkability moves from the area to the flag that the query filters test, so the flag must be
    // set before the area is cleared. All polygons then share area 0.
    pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? navdetail::kPolyWalk : 0;
    pmesh->areas[i] = 0;
  }

  dtNavMeshCreateParams p{};
  p.verts = pmesh->verts;
  p.vertCount = pmesh->nverts;
  p.polys = pmesh->polys;
  p.polyAreas = pmesh->areas;
  p.polyFlags = pmesh->flags;
  p.polyCount = pmesh->npolys;
  p.nvp = pmesh->nvp;
  p.detailMeshes = dmesh->meshes;
  p.detailVerts = dmesh->verts;
  p.detailVertsCount = dmesh->nverts;
  p.detailTris = dmesh->tris;
  p.detailTriCount = dmesh->ntris;
  // Converted back from the rounded cell counts, so the tile records what was baked and not the
  // exact settings.
  p.walkableHeight = static_cast<float>(cfg.walkableHeight) * cfg.ch;
  p.walkableRadius = static_cast<float>(cfg.walkableRadius) * cfg.cs;
  p.walkableClimb = static_cast<float>(cfg.walkableClimb) * cfg.ch;
  p.tileX = tx;
  p.tileY = ty;
  p.tileLayer = 0;
  // Taken from the polygon mesh, whose bounds no longer include the border, and not from cfg,
  // whose bounds do.
  rcVcopy(p.bmin, pmesh->bmin);
  rcVcopy(p.bmax, pmesh->bmax);
  p.bmin[1] -= drop;
  p.bmax[1] -= drop;
  p.cs = cfg.cs;
  p.ch = cfg.ch;
  p.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&p, &data, &size)) return fail("Detour tile data");
  // Detour allocated the buffer, so it is copied into the result and given back with dtFree.
  out.data.assign(data, data + size);
  out.polys = pmesh->npolys;
  dtFree(data);
  return out;
}

// The bits needed to number v things: 1 gives 0, 5 gives 3 and 8 gives 3. v must not exceed 2^31,
// or the shift would reach the width of the type.
int CeilLog2(unsigned v) {
  int bits = 0;
  while ((1u << bits) < v) ++bits;
  return bits;
}

}  // namespace

// Array lengths are hashed ahead of their contents, so that items moving from one array to the
// next change the result. The thread count is left out because it does not affect the mesh.
uint64_t NavMeshBuilder::SourceHash(const NavMeshGeometry& g, const NavMeshBuildSettings& s) {
  navdetail::Hasher h;
  h.Value(kVersion);
  h.Value(static_cast<uint64_t>(g.vertices.size()));
  h.Bytes(g.vertices.data(), g.vertices.size() * sizeof(Vec3));
  h.Value(static_cast<uint64_t>(g.indices.size()));
  h.Bytes(g.indices.data(), g.indices.size() * sizeof(uint32_t));
  h.Value(static_cast<uint64_t>(g.walkableFlags.size()));
  h.Bytes(g.walkableFlags.data(), g.walkableFlags.size());
  h.Value(static_cast<uint64_t>(g.blockedVolumes.size()));
  h.Bytes(g.blockedVolumes.data(), g.blockedVolumes.size() * sizeof(NavMeshGeometry::Volume));
  for (float f : {s.cellSize, s.cellHeight, s.agentRadius, s.agentHeight, s.agentMaxClimb, s.agentMaxSlope,
                  s.edgeMaxLength, s.edgeMaxError, s.detailSampleDistance, s.detailSampleMaxError})
    h.Value(f);
  for (int i : {s.regionMinSize, s.regionMergeSize, s.maxVertsPerPoly, s.tileSize}) h.Value(i);
  return h.Result();
}

std::optional<NavMeshData> NavMeshBuilder::Build(const NavMeshGeometry& geometry, const NavMeshBuildSettings& s,
                                                 std::string* error) {
  // Every failure leaves through here, so it is logged even when the caller passes no error
  // string.
  auto refuse = [&](const std::string& why) -> std::optional<NavMeshData> {
    Log::Error("navigation mesh bake failed: " + why);
    if (error) *error = why;
    return std::nullopt;
  };
  std::string why;
  if (!Validate(geometry, s, why)) return refuse(why);
  Input in = Prepare(geometry);
  // Starting half a cell low keeps surfaces at whole cells off the rounding boundary. A floor 2
  // cells above the lowest point lies at 2.5, its span ends at 3, and taking off the half cell of
  // the start and the half cell of `drop` gives 2 again.
  in.bmin[1] -= s.cellHeight * 0.5f;

  rcConfig base{};
  base.cs = s.cellSize;
  base.ch = s.cellHeight;
  base.walkableSlopeAngle = s.agentMaxSlope;
  // Height and radius round up and climb rounds down, so rounding never makes the agent smaller or
  // more able. With cells of 0.25, a height of 2 is 8 cells, a climb of 0.4 is 1 cell and a radius
  // of 0.4 is 2 cells.
  base.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
  base.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / s.cellHeight));
  base.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
  base.maxEdgeLen = static_cast<int>(s.edgeMaxLength / s.cellSize);
  base.maxSimplificationError = s.edgeMaxError;
  // The setting is the side of a square in cells and Recast wants its area: 8 becomes 64.
  base.minRegionArea = s.regionMinSize * s.regionMinSize;
  base.mergeRegionArea = s.regionMergeSize * s.regionMergeSize;
  base.maxVertsPerPoly = s.maxVertsPerPoly;
  // Below 0.9 the distance becomes 0, which turns off the sampling of heights inside polygons.
  base.detailSampleDist = s.detailSampleDistance < 0.9f ? 0.f : s.cellSize * s.detailSampleDistance;
  base.detailSampleMaxError = s.cellHeight * s.detailSampleMaxError;
  rcVcopy(base.bmin, in.bmin);
  rcVcopy(base.bmax, in.bmax);

  int gw = 0, gh = 0;
  rcCalcGridSize(in.bmin, in.bmax, s.cellSize, &gw, &gh);
  NavMeshData data;
  data.sourceHash = SourceHash(geometry, s);
  data.origin = Vec3(in.bmin[0], in.bmin[1], in.bmin[2]);

  struct Job {
    int tx, ty;
    rcConfig cfg;
  };
  std::vector<Job> jobs;
  // A single tile has no neighbours to line up with, so it needs no border.
  if (s.tileSize == 0) {
    rcConfig cfg = base;
    cfg.width = gw;
    cfg.height = gh;
    cfg.borderSize = 0;
    jobs.push_back({0, 0, cfg});
    data.tileWidth = in.bmax[0] - in.bmin[0];
    data.tileHeight = in.bmax[2] - in.bmin[2];
    data.maxTiles = 1;
  } else {
    const int ts = s.tileSize;
    // Rounds up, so a partly filled last tile is kept: 100 cells in tiles of 32 give 4 tiles.
    const int tw = (gw + ts - 1) / ts, th = (gh + ts - 1) / ts;
    const float tcs = static_cast<float>(ts) * s.cellSize;
    const int tileBits = CeilLog2(static_cast<unsigned>(tw * th));
    // Tile and polygon numbers share 22 bits of Detour's 32-bit polygon reference. With 14 for the
    // tiles, up to 16384 of them, 8 bits are left, or 256 polygons per tile.
    if (tileBits > 14) return refuse(std::to_string(tw * th) + " tiles are too many; use a larger tileSize");
    data.tileWidth = data.tileHeight = tcs;
    data.maxTiles = tw * th;
    for (int ty = 0; ty < th; ++ty)
      for (int tx = 0; tx < tw; ++tx) {
        rcConfig cfg = base;
        cfg.tileSize = ts;
        // The border lets erosion and regions see past the tile's edge, so that neighbouring tiles
        // meet. A radius of 2 cells gives a border of 5, and a tile of 32 is then baked 42 cells
        // wide.
        cfg.borderSize = cfg.walkableRadius + 3;
        cfg.width = cfg.height = ts + cfg.borderSize * 2;
        const float pad = static_cast<float>(cfg.borderSize) * s.cellSize;
        cfg.bmin[0] = in.bmin[0] + static_cast<float>(tx) * tcs - pad;
        cfg.bmin[2] = in.bmin[2] + static_cast<float>(ty) * tcs - pad;
        cfg.bmax[0] = in.bmin[0] + static_cast<float>(tx + 1) * tcs + pad;
        cfg.bmax[2] = in.bmin[2] + static_cast<float>(ty + 1) * tcs + pad;
        jobs.push_back({tx, ty, cfg});
      }
  }

  // Sized before the workers start, so each writes only its own elements and needs no lock. The
  // tiles' order then follows the jobs, not the threads' timing.
  std::vector<TileResult> results(jobs.size());
  // hardware_concurrency may return 0 when the number is unknown, so at least one worker is used.
  unsigned workers = s.threads > 0 ? static_cast<unsigned>(s.threads) : std::max(1u, std::thread::hardware_concurrency());
  workers = std::min<unsigned>(workers, static_cast<unsigned>(jobs.size()));
  std::atomic<size_t> next{0};
  auto work = [&] {
    // The atomic counter gives each job to exactly one worker, and whoever is free takes the next,
    // which evens out slow and quick tiles.
    for (size_t i; (i = next.fetch_add(1)) < jobs.size();) results[i] = BuildTile(in, jobs[i].cfg, jobs[i].tx, jobs[i].ty);
  };
  if (workers <= 1) {
    work();
  } else {
    std::vector<std::thread> pool;
    for (unsigned w = 0; w < workers; ++w) pool.emplace_back(work);
    // The workers refer to locals of this function and fill `results`, so all must have ended
    // before anything below reads it.
    for (auto& t : pool) t.join();
  }

  int maxPolys = 1;
  for (auto& r : results) {
    // One failed tile refuses the whole mesh, and the first one in job order supplies the message.
    if (!r.error.empty()) return refuse(r.error);
    maxPolys = std::max(maxPolys, r.polys);
    if (!r.data.empty()) data.tiles.push_back(std::move(r.data));
  }
  if (data.tiles.empty()) return refuse("no walkable surface was found (check slopes, flags and agent size)");
  // Uses the layout's tile count, empty tiles included, because that is what Detour is given room
  // for.
  const int tileBits = CeilLog2(static_cast<unsigned>(data.maxTiles));
  const int polyBits = CeilLog2(static_cast<unsigned>(maxPolys));
  // For example, 16384 tiles take 14 bits and 300 polygons take 9, which makes 23 and is refused.
  if (tileBits + polyBits > 22)
    return refuse("a tile has " + std::to_string(maxPolys) + " polygons, too many for " +
                  std::to_string(data.maxTiles) + " tiles; use smaller tiles");
  // All bits the tiles do not need go to the polygons: 9 tiles take 4 bits, leaving 18, or 262144
  // polygons per tile.
  data.maxPolysPerTile = 1 << (22 - tileBits);
  return data;
}

}  // namespace eng
