#pragma once
// Checks on built meshes, shared by the engine's mesh tests and the game's model tests.
#include <gtest/gtest.h>

#include "render/Mesh.h"

namespace eng::test {

// Every triangle's winding agrees with its vertices' normals: the GL renderer culls by winding,
// so a face built the wrong way round vanishes from the front.
inline void ExpectWindingMatchesNormals(const Mesh& m) {
  std::string why;
  ASSERT_TRUE(m.Validate(&why)) << why;
  ASSERT_EQ(m.normals.size(), m.positions.size()) << m.name;
  int bad = 0;
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    const Vec3& a = m.positions[m.indices[i]];
    const Vec3& b = m.positions[m.indices[i + 1]];
    const Vec3& c = m.positions[m.indices[i + 2]];
    Vec3 n = glm::cross(b - a, c - a);
    if (glm::length(n) < 1e-10f) continue;  // degenerate (sphere poles)
    Vec3 avg = m.normals[m.indices[i]] + m.normals[m.indices[i + 1]] + m.normals[m.indices[i + 2]];
    if (glm::dot(n, avg) <= 0) ++bad;
  }
  EXPECT_EQ(bad, 0) << m.name << ": " << bad << " of " << m.triangleCount() << " triangles face inward";
}

// For convex shapes: every face also points away from the centre.
inline void ExpectOutward(const Mesh& m) {
  Vec3 centre = m.bounds().center();
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    const Vec3& a = m.positions[m.indices[i]];
    const Vec3& b = m.positions[m.indices[i + 1]];
    const Vec3& c = m.positions[m.indices[i + 2]];
    Vec3 n = glm::cross(b - a, c - a);
    if (glm::length(n) < 1e-10f) continue;
    ASSERT_GT(glm::dot(n, (a + b + c) / 3.f - centre), 0.f) << m.name << " triangle " << i / 3;
  }
}

}  // namespace eng::test
