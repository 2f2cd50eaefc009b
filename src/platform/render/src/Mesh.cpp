/*
 * Turns simple shapes into vertex and index arrays, and holds the texture, material and
 * bounding-box code that goes with them. The MeshBuilder shape functions send each point through
 * Vertex, which applies the builder's current transform and color, and then append triangles to
 * mesh_.indices. Build moves the finished arrays into a shared Mesh and calls MarkChanged, so its
 * bounds match its positions. Code that edits a mesh's arrays later has to call MarkChanged
 * itself, because frame culling reads the stored bounds.
 */
#include "render/Mesh.h"

#include <algorithm>
#include <cmath>

#include "core/Log.h"

namespace eng {

Aabb Aabb::Transformed(const Mat4& m) const {
  // An empty box has no meaningful centre or extents, so it is answered with a default box instead
  // of being pushed through the matrix.
  if (empty()) return {};
  // Arvo's method: the new extents are the absolute matrix times the old ones.
  Vec3 c = Vec3(m * Vec4(center(), 1.f));
  Vec3 e = extents();
  Vec3 ne;
  // m is indexed column first, so this reads row i of the rotation and scale part. Extents (1, 1,
  // 1) turned 45 degrees about Y give x = 0.707 + 0.707 = 1.414, the half-width of the box that
  // encloses the turned one.
  for (int i = 0; i < 3; ++i)
    ne[i] = std::abs(m[0][i]) * e.x + std::abs(m[1][i]) * e.y + std::abs(m[2][i]) * e.z;
  return {c - ne, c + ne};
}

Texture::Texture(int width, int height, std::vector<uint8_t> rgba)
    : width_(width), height_(height), pixels_(std::move(rgba)) {}

std::shared_ptr<Texture> Texture::Create(int width, int height, std::vector<uint8_t> rgba, std::string name) {
  // The pixel data must be exactly four bytes per pixel: 2x2 needs 16. Widening width to size_t
  // first keeps the product from overflowing int for large sizes.
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) {
    Log::Error("texture '" + name + "': " + std::to_string(rgba.size()) + " bytes do not make " +
               std::to_string(width) + "x" + std::to_string(height) + " RGBA pixels");
    return nullptr;
  }
  auto t = std::make_shared<Texture>(width, height, std::move(rgba));
  t->name = std::move(name);
  return t;
}

// A null texture is accepted. The transparent flag is worked out here from color's alpha alone, so
// writing m->color afterwards does not update it, and alpha inside the texture plays no part.
std::shared_ptr<Material> Material::Create(const Vec4& color, std::shared_ptr<Texture> texture, bool unlit) {
  auto m = std::make_shared<Material>();
  m->color = color;
  m->texture = std::move(texture);
  m->unlit = unlit;
  m->transparent = color.w < 0.999f;
  return m;
}

// ---------------------------------------------------------------- Mesh

void Mesh::MarkChanged() {
  RecalculateBounds();
  ++version_;
}

// Starts from a default box so that points which were removed no longer count. A mesh without
// positions ends with that default box.
void Mesh::RecalculateBounds() {
  bounds_ = {};
  for (const Vec3& p : positions) bounds_.Encapsulate(p);
}

// Checks the arrays against each other and stops at the first mismatch. Normals, uvs and colors
// may each be absent, but when present they need one entry per position. An index equal to the
// position count already fails. A null error pointer is fine, and a mesh with no data passes.
bool Mesh::Validate(std::string* error) const {
  auto fail = [&](const std::string& why) {
    if (error) *error = "mesh '" + name + "': " + why;
    return false;
  };
  size_t n = positions.size();
  if (!normals.empty() && normals.size() != n) return fail("normals do not match positions");
  if (!uvs.empty() && uvs.size() != n) return fail("uvs do not match positions");
  if (!colors.empty() && colors.size() != n) return fail("colours do not match positions");
  if (indices.size() % 3 != 0) return fail("index count is not a multiple of 3");
  for (uint32_t i : indices)
    if (i >= n) return fail("index " + std::to_string(i) + " is out of range");
  return true;
}

// ---------------------------------------------------------------- MeshBuilder

uint32_t MeshBuilder::Vertex(const Vec3& p, const Vec3& n, const Vec2& uv) {
  mesh_.positions.push_back(Vec3(transform * Vec4(p, 1.f)));
  // With w = 0 the normal ignores the translation in the transform, while positions use w = 1 and
  // are moved by it.
  mesh_.normals.push_back(Normalized(Vec3(transform * Vec4(n, 0.f))));
  mesh_.uvs.push_back(uv);
  mesh_.colors.push_back(color);
  return static_cast<uint32_t>(mesh_.positions.size() - 1);
}

void MeshBuilder::AddQuad(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec2& uv0,
                          const Vec2& uv1, const Vec2& uv2, const Vec2& uv3) {
  // The corners must run around the edge of the quad, since the normal comes from the two edges
  // that meet at p0. The four vertices belong to this quad alone, so neighbouring quads keep hard
  // edges.
  Vec3 n = Normalized(glm::cross(p1 - p0, p3 - p0));
  uint32_t a = Vertex(p0, n, uv0), b = Vertex(p1, n, uv1), c = Vertex(p2, n, uv2), d = Vertex(p3, n, uv3);
  // Both triangles share the diagonal p0 to p2 and keep the winding of the corners, so they face
  // the same way as n.
  mesh_.indices.insert(mesh_.indices.end(), {a, b, c, a, c, d});
}

void MeshBuilder::AddTriangle(const Vec3& p0, const Vec3& p1, const Vec3& p2) {
  // The order of the points decides the facing: swapping p1 and p2 flips both the normal and the
  // winding.
  Vec3 n = Normalized(glm::cross(p1 - p0, p2 - p0));
  uint32_t a = Vertex(p0, n, {0, 0}), b = Vertex(p1, n, {1, 0}), c = Vertex(p2, n, {0, 1});
  mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
}

// Makes six separate quads, 24 vertices in all, so that each face has its own flat normal and uvs.
void MeshBuilder::AddBox(const Vec3& center, const Vec3& size, float uvScale) {
  Vec3 h = size * 0.5f;
  Vec3 mn = center - h, mx = center + h;
  // A positive uvScale is the length covered by one texture repeat: a box 4 wide centred on 0 with
  // uvScale 2 runs from u = -1 to 1, two repeats. Otherwise each face spans 0 to 1. The faces that
  // pass negated coordinates do so to make u grow from p0 towards p3.
  auto uv = [&](float u, float v, float su, float sv) {
    return uvScale > 0 ? Vec2(u / uvScale, v / uvScale) : Vec2(su, sv);
  };
  // Each face listed so that cross(p1 - p0, p3 - p0) points outward.
  // +X
  AddQuad({mx.x, mn.y, mn.z}, {mx.x, mx.y, mn.z}, {mx.x, mx.y, mx.z}, {mx.x, mn.y, mx.z}, uv(mn.z, mn.y, 0, 0),
          uv(mn.z, mx.y, 0, 1), uv(mx.z, mx.y, 1, 1), uv(mx.z, mn.y, 1, 0));
  // -X
  AddQuad({mn.x, mn.y, mx.z}, {mn.x, mx.y, mx.z}, {mn.x, mx.y, mn.z}, {mn.x, mn.y, mn.z}, uv(-mx.z, mn.y, 0, 0),
          uv(-mx.z, mx.y, 0, 1), uv(-mn.z, mx.y, 1, 1), uv(-mn.z, mn.y, 1, 0));
  // +Z
  AddQuad({mx.x, mn.y, mx.z}, {mx.x, mx.y, mx.z}, {mn.x, mx.y, mx.z}, {mn.x, mn.y, mx.z}, uv(-mx.x, mn.y, 0, 0),
          uv(-mx.x, mx.y, 0, 1), uv(-mn.x, mx.y, 1, 1), uv(-mn.x, mn.y, 1, 0));
  // -Z
  AddQuad({mn.x, mn.y, mn.z}, {mn.x, mx.y, mn.z}, {mx.x, mx.y, mn.z}, {mx.x, mn.y, mn.z}, uv(mn.x, mn.y, 0, 0),
          uv(mn.x, mx.y, 0, 1), uv(mx.x, mx.y, 1, 1), uv(mx.x, mn.y, 1, 0));
  // +Y
  AddQuad({mn.x, mx.y, mn.z}, {mn.x, mx.y, mx.z}, {mx.x, mx.y, mx.z}, {mx.x, mx.y, mn.z}, uv(mn.x, mn.z, 0, 0),
          uv(mn.x, mx.z, 0, 1), uv(mx.x, mx.z, 1, 1), uv(mx.x, mn.z, 1, 0));
  // -Y
  AddQuad({mn.x, mn.y, mn.z}, {mx.x, mn.y, mn.z}, {mx.x, mn.y, mx.z}, {mn.x, mn.y, mx.z}, uv(mn.x, mn.z, 0, 0),
          uv(mx.x, mn.z, 1, 0), uv(mx.x, mx.z, 1, 1), uv(mn.x, mx.z, 0, 1));
}

void MeshBuilder::AddCylinder(const Vec3& a, const Vec3& b, float radius, int segments, bool caps) {
  AddFrustum(a, b, radius, radius, segments, caps);
}

// Builds a tube from a to b with radius ra at a and rb at b. A cylinder is the case of equal
// radii, and a zero radius gives a cone tip. Fewer than 3 segments are raised to 3.
void MeshBuilder::AddFrustum(const Vec3& a, const Vec3& b, float ra, float rb, int segments, bool caps) {
  segments = std::max(segments, 3);
  Vec3 axis = b - a;
  float len = glm::length(axis);
  // Ends that coincide give no axis to divide by, so nothing is added.
  if (len <= 1e-6f) return;
  Vec3 w = axis / len;
  // The reference must not be parallel to the axis, or the cross product vanishes. An axis close
  // to vertical therefore uses right instead of up. The resulting u and v are perpendicular to w
  // and to each other and span the circle.
  Vec3 ref = std::abs(w.y) < 0.9f ? vec3::up : vec3::right;
  Vec3 u = Normalized(glm::cross(ref, w));
  Vec3 v = glm::cross(w, u);
  // Side normals lean by the taper so lighting reads as a smooth cone.
  float slope = (ra - rb) / len;
  // Each segment adds four vertices of its own. Neighbours repeat the same normals along the
  // shared edge, so the side still shades smoothly, and the last segment can end at u = 1 where
  // the first began at 0.
  for (int i = 0; i < segments; ++i) {
    float t0 = 2.f * kPi * i / segments, t1 = 2.f * kPi * (i + 1) / segments;
    Vec3 d0 = u * std::cos(t0) + v * std::sin(t0);
    Vec3 d1 = u * std::cos(t1) + v * std::sin(t1);
    // With ra = 2, rb = 1 and length 1 the slope is 1, so the normal leans 45 degrees towards b.
    Vec3 n0 = Normalized(d0 + w * slope), n1 = Normalized(d1 + w * slope);
    float s0 = float(i) / segments, s1 = float(i + 1) / segments;
    uint32_t i0 = Vertex(a + d0 * ra, n0, {s0, 0}), i1 = Vertex(a + d1 * ra, n1, {s1, 0});
    uint32_t i2 = Vertex(b + d1 * rb, n1, {s1, 1}), i3 = Vertex(b + d0 * rb, n0, {s0, 1});
    // Outward: cross(p1 - p0, p3 - p0) with p0 at a, p1 at the next angle, p3 above p0.
    Vec3 out = glm::cross((a + d1 * ra) - (a + d0 * ra), (b + d0 * rb) - (a + d0 * ra));
    // With ra = 0 both points at a coincide and the cross product is zero. The >= then picks the
    // first order, which is the outward one.
    if (glm::dot(out, d0 + d1) >= 0)
      mesh_.indices.insert(mesh_.indices.end(), {i0, i1, i2, i0, i2, i3});
    else
      mesh_.indices.insert(mesh_.indices.end(), {i0, i2, i1, i0, i3, i2});
  }
  if (!caps) return;
  // The caps get vertices of their own because their normals are flat along the axis, unlike the
  // leaning side normals at the same points. A zero radius is a tip and needs no cap.
  auto cap = [&](const Vec3& c, float r, const Vec3& n) {
    if (r <= 0) return;
    uint32_t ci = Vertex(c, n, {0.5f, 0.5f});
    std::vector<uint32_t> ring;
    for (int i = 0; i < segments; ++i) {
      float t = 2.f * kPi * i / segments;
      Vec3 d = u * std::cos(t) + v * std::sin(t);
      ring.push_back(Vertex(c + d * r, n, {0.5f + 0.5f * std::cos(t), 0.5f + 0.5f * std::sin(t)}));
    }
    for (int i = 0; i < segments; ++i) {
      // The modulo joins the last ring point to the first. No duplicate is needed because the
      // cap's uvs are a flat disc without a seam.
      uint32_t p = ring[i], q = ring[(i + 1) % segments];
      Vec3 tn = glm::cross(mesh_.positions[p] - mesh_.positions[ci], mesh_.positions[q] - mesh_.positions[ci]);
      // Positions in mesh_ are already transformed, so n has to be transformed too before the two
      // can be compared.
      Vec3 wn = Vec3(transform * Vec4(n, 0.f));
      // The ring runs the same way round for both caps. At a, whose normal is -w, the test comes
      // out negative and the triangles are swapped to face outward.
      if (glm::dot(tn, wn) >= 0)
        mesh_.indices.insert(mesh_.indices.end(), {ci, p, q});
      else
        mesh_.indices.insert(mesh_.indices.end(), {ci, q, p});
    }
  };
  cap(a, ra, -w);
  cap(b, rb, w);
}

void MeshBuilder::AddSphere(const Vec3& center, float radius, int segments, int rings) {
  AddSphere(center, Vec3(radius), segments, rings);
}

// Lays out rings + 1 rows of segments + 1 vertices. The extra column repeats the first position
// with u = 1, so the texture does not run backwards across the seam. With 8 segments and 4 rings
// that is 45 vertices and 48 triangles.
void MeshBuilder::AddSphere(const Vec3& center, const Vec3& radii, int segments, int rings) {
  segments = std::max(segments, 3);
  rings = std::max(rings, 2);
  uint32_t base = static_cast<uint32_t>(mesh_.positions.size());
  for (int r = 0; r <= rings; ++r) {
    float phi = kPi * r / rings;  // 0 at the top
    for (int s = 0; s <= segments; ++s) {
      float theta = 2.f * kPi * s / segments;
      Vec3 d(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
      // Dividing by the radii gives the true normal of an ellipsoid, which differs from d when the
      // radii differ. No radius may be zero.
      Vertex(center + d * radii, Normalized(d / radii), {float(s) / segments, 1.f - float(r) / rings});
    }
  }
  uint32_t row = segments + 1;
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      // b is the next longitude, c the next latitude down: cross(b - a, c - a) points outward.
      // The pole rows keep one triangle each: the other would have no area.
      uint32_t a = base + r * row + s, b = a + 1, c = a + row, d = c + 1;
      if (r > 0) mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
      if (r < rings - 1) mesh_.indices.insert(mesh_.indices.end(), {b, d, c});
    }
}

// Copies m through Vertex, so the builder's transform applies and its color multiplies m's colors.
// Missing normals become up and missing uvs zero. The indices are shifted but not checked, so m
// should pass Validate.
void MeshBuilder::Append(const Mesh& m) {
  // Taken before the loop adds vertices, so that m's index 0 lands on its first copied vertex.
  uint32_t base = static_cast<uint32_t>(mesh_.positions.size());
  for (size_t i = 0; i < m.positions.size(); ++i) {
    Vec3 n = i < m.normals.size() ? m.normals[i] : vec3::up;
    Vec2 uv = i < m.uvs.size() ? m.uvs[i] : Vec2(0.f);
    Vec4 saved = color;
    if (i < m.colors.size()) color = saved * m.colors[i];
    Vertex(m.positions[i], n, uv);
    // Without restoring the color, the tints would multiply up from one vertex to the next.
    color = saved;
  }
  for (uint32_t i : m.indices) mesh_.indices.push_back(base + i);
}

std::shared_ptr<Mesh> MeshBuilder::Build(std::string name) {
  auto m = std::make_shared<Mesh>(std::move(mesh_));
  m->name = std::move(name);
  m->MarkChanged();
  // A moved-from mesh has unspecified contents, so it is replaced to let the builder start another
  // shape. The transform and color are kept.
  mesh_ = Mesh{};
  return m;
}

}  // namespace eng
