#include <gtest/gtest.h>

#include <set>

#include "RenderFixture.h"
#include "render/MeshFactory.h"

using namespace eng;

namespace {

// Every triangle's winding agrees with its vertices' normals: the GL renderer culls by winding,
// so a face built the wrong way round vanishes from the front.
void ExpectWindingMatchesNormals(const Mesh& m) {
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
void ExpectOutward(const Mesh& m) {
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

TEST(MeshBuilderTest, ConvexPrimitivesFaceOutward) {
  struct Case {
    const char* name;
    std::function<void(MeshBuilder&)> build;
  };
  const Case cases[] = {
      {"box", [](MeshBuilder& b) { b.AddBox({1, 2, 3}, {2, 1, 4}); }},
      {"sphere", [](MeshBuilder& b) { b.AddSphere({0, 1, 0}, 0.5f, 12, 8); }},
      {"cylinder along y", [](MeshBuilder& b) { b.AddCylinder({0, 0, 0}, {0, 2, 0}, 0.3f); }},
      {"cylinder along x", [](MeshBuilder& b) { b.AddCylinder({-1, 0, 0}, {1, 0, 0}, 0.3f); }},
      {"slanted cylinder", [](MeshBuilder& b) { b.AddCylinder({0, 0, 0}, {1, 2, -1}, 0.2f); }},
      {"cone", [](MeshBuilder& b) { b.AddFrustum({0, 0, 0}, {0, 0, 1}, 0.4f, 0.f); }},
      {"rotated box", [](MeshBuilder& b) {
         b.transform = glm::rotate(Mat4(1.f), 0.7f, Normalized(Vec3(1, 2, 3)));
         b.AddBox({0, 0, 0}, {1, 2, 3});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshBuilder b;
    c.build(b);
    auto m = b.Build(c.name);
    ExpectWindingMatchesNormals(*m);
    ExpectOutward(*m);
  }
}

TEST(MeshFactoryTest, EveryMeshIsValidAndWoundToItsNormals) {
  std::vector<std::shared_ptr<Mesh>> meshes = {
      MeshFactory::Ground(100, 80), MeshFactory::Road(60), MeshFactory::Building({12, 30, 10}),
      MeshFactory::Bullet(),        MeshFactory::CartridgeCase(), MeshFactory::LampPost(),
      MeshFactory::Tree(5, 3),      MeshFactory::Bench(),       MeshFactory::Crate(),
      MeshFactory::Quad(1, 1)};
  for (auto& p : MeshFactory::Person().parts()) meshes.push_back(p.mesh);
  for (auto& p : MeshFactory::Vehicle({VehicleKind::Police}).parts()) meshes.push_back(p.mesh);
  for (auto& p : MeshFactory::Rifle(RifleStyle::ForModel(17)).parts()) meshes.push_back(p.mesh);
  for (auto& m : meshes) {
    SCOPED_TRACE(m->name);
    ExpectWindingMatchesNormals(*m);
    EXPECT_FALSE(m->bounds().empty());
  }
  // The quad faces the camera that looks along +Z.
  auto q = MeshFactory::Quad(1, 1);
  EXPECT_LT(q->normals[0].z, -0.99f);
}

TEST(MeshFactoryTest, PersonPartsAreSeparateMeshesStackedHeadToFeet) {
  PersonStyle style;
  style.height = 1.8f;
  PersonMeshes p = MeshFactory::Person(style);
  auto parts = p.parts();
  std::set<const Mesh*> distinct;
  std::set<std::string> names;
  for (auto& part : parts) {
    distinct.insert(part.mesh.get());
    names.insert(part.name);
  }
  EXPECT_EQ(distinct.size(), parts.size());
  EXPECT_TRUE(names.count("head") && names.count("neck") && names.count("body"));
  auto top = [](const MeshPart& m) { return m.localPosition.y + m.mesh->bounds().max.y; };
  auto bottom = [](const MeshPart& m) { return m.localPosition.y + m.mesh->bounds().min.y; };
  EXPECT_NEAR(top(p.head), 1.8f, 0.02f);
  EXPECT_NEAR(bottom(p.leftLeg), 0.f, 0.01f);
  EXPECT_GE(bottom(p.head), top(p.neck) - 0.05f);
  EXPECT_GE(bottom(p.neck), top(p.torso) - 0.05f);
  EXPECT_GT(bottom(p.torso), bottom(p.leftLeg));
  // Limbs hang from their pivots, so rotating a part swings it.
  EXPECT_NEAR(p.leftArm.mesh->bounds().max.y, 0.f, 1e-4f);
  EXPECT_NEAR(p.leftLeg.mesh->bounds().max.y, 0.f, 1e-4f);
  EXPECT_LT(p.leftArm.localPosition.x, 0.f);
  EXPECT_GT(p.rightArm.localPosition.x, 0.f);
  // A taller person scales every part.
  style.height = 2.f;
  EXPECT_NEAR(top(MeshFactory::Person(style).head), 2.f, 0.02f);
}

TEST(MeshFactoryTest, VehicleHasBodyCabinAndFourWheelsTurningAboutX) {
  VehicleMeshes v = MeshFactory::Vehicle();
  EXPECT_NE(v.body.mesh, v.cabin.mesh);
  EXPECT_GT(v.cabin.mesh->bounds().min.y, v.body.mesh->bounds().min.y);
  std::set<std::pair<bool, bool>> corners;
  for (const MeshPart& w : v.wheels) {
    ASSERT_TRUE(w.mesh);
    Vec3 s = w.mesh->bounds().size();
    EXPECT_LT(s.x, s.y);  // a disc in the YZ plane
    EXPECT_NEAR(s.y, s.z, 1e-3f);
    EXPECT_NEAR(w.localPosition.y, w.mesh->bounds().max.y, 1e-4f);  // resting on the ground
    corners.insert({w.localPosition.x > 0, w.localPosition.z > 0});
  }
  EXPECT_EQ(corners.size(), 4u);
}

TEST(MeshFactoryTest, RifleModelsDifferAndPointForward) {
  std::set<int> lengths;
  for (int model = 1; model <= 30; ++model) {
    RifleStyle s = RifleStyle::ForModel(model);
    lengths.insert(int(s.length * 1000));
    RifleMeshes r = MeshFactory::Rifle(s);
    EXPECT_GT(r.muzzlePoint.z, 0.f);
    EXPECT_GT(r.barrel.localPosition.z + r.barrel.mesh->bounds().max.z, r.receiver.mesh->bounds().max.z);
    EXPECT_LT(r.stock.localPosition.z + r.stock.mesh->bounds().min.z, 0.f);
    EXPECT_GT(r.scope.localPosition.y, 0.f);
    float total = (r.barrel.localPosition.z + r.barrel.mesh->bounds().max.z) -
                  (r.stock.localPosition.z + r.stock.mesh->bounds().min.z);
    EXPECT_NEAR(total, s.length, 0.1f) << "model " << model;
  }
  EXPECT_GT(lengths.size(), 20u);
  // Out of range models clamp rather than fail.
  EXPECT_EQ(RifleStyle::ForModel(0).length, RifleStyle::ForModel(1).length);
  EXPECT_EQ(RifleStyle::ForModel(99).length, RifleStyle::ForModel(30).length);
}

TEST(MeshFactoryTest, BuildingWallsRepeatTheWindowTexture) {
  auto m = MeshFactory::Building({10, 30, 10}, BuildingStyle{3.f, 2.5f});
  EXPECT_NEAR(m->bounds().max.y, 30.5f, 1e-4f);  // with the parapet
  float maxV = 0;
  for (auto& uv : m->uvs) maxV = std::max(maxV, uv.y);
  EXPECT_NEAR(maxV, 30.5f / 3.f / 4.f, 1e-4f);  // up the parapet; four floors to the texture
  auto t = MeshFactory::WindowTexture();
  ASSERT_TRUE(t);
  EXPECT_EQ(t, MeshFactory::WindowTexture());
  EXPECT_TRUE(t->repeat);
  EXPECT_EQ(t->pixels().size(), size_t(t->width()) * t->height() * 4);
}

TEST(MeshTest, ValidateNamesTheProblem) {
  Mesh m;
  m.name = "broken";
  m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  m.indices = {0, 1, 3};
  std::string why;
  EXPECT_FALSE(m.Validate(&why));
  EXPECT_NE(why.find("index 3"), std::string::npos);
  m.indices = {0, 1};
  EXPECT_FALSE(m.Validate(&why));
  m.indices = {0, 1, 2};
  m.normals = {{0, 0, 1}};
  EXPECT_FALSE(m.Validate(&why));
  m.RecalculateNormals();
  EXPECT_TRUE(m.Validate(&why));
  m.MarkChanged();
  EXPECT_EQ(m.bounds().max, Vec3(1, 1, 0));
}

TEST(AabbTest, TransformedBoxContainsTheTransformedCorners) {
  Aabb b({-1, -2, -3}, {1, 2, 3});
  Mat4 m = glm::translate(Mat4(1.f), Vec3(5, 0, 0)) * glm::rotate(Mat4(1.f), 0.6f, Normalized(Vec3(1, 1, 0))) *
           glm::scale(Mat4(1.f), Vec3(2, 1, 0.5f));
  Aabb t = b.Transformed(m);
  for (int i = 0; i < 8; ++i) {
    Vec3 c(i & 1 ? 1 : -1, i & 2 ? 2 : -2, i & 4 ? 3 : -3);
    Vec3 w = Vec3(m * Vec4(c, 1));
    EXPECT_TRUE(t.Contains(w + (t.center() - w) * 1e-4f));
  }
  EXPECT_TRUE(Aabb().Transformed(m).empty());
}

}  // namespace
