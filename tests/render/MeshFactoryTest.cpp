/*
 * Checks the geometry that gets drawn, from primitive shapes and tiled planes to mesh validation
 * and box transforms, without opening a window. The shape tests build a mesh, run it through the
 * shared winding and outward checks, then compare bounds, uvs and colours with values worked out
 * by hand. Attaching parts needs a scene, so that test alone runs on the render fixture's engine.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "RenderFixture.h"
#include "render/MeshChecks.h"
#include "render/MeshFactory.h"
#include "render/MeshRenderer.h"

using namespace eng;
using eng::test::ExpectOutward;
using eng::test::ExpectWindingMatchesNormals;

namespace {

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
         // Set before the box is added, so the turn reaches its vertices. A turn of 0.7 radians
         // about a slanted axis leaves no face square to an axis.
         b.transform = glm::rotate(Mat4(1.f), 0.7f, Normalized(Vec3(1, 2, 3)));
         b.AddBox({0, 0, 0}, {1, 2, 3});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new builder per case keeps the rotated box's transform out of the other shapes.
    MeshBuilder b;
    c.build(b);
    auto m = b.Build(c.name);
    ExpectWindingMatchesNormals(*m);
    ExpectOutward(*m);
  }
}

TEST(MeshFactoryTest, PlaneIsAnUpwardGridWithTiledUvs) {
  auto m = MeshFactory::Plane(100, 30, 4.f);
  ExpectWindingMatchesNormals(*m);
  // 100 units need 100 / 25 = 4 cells and 30 units need 30 / 25 rounded up, so 2; at two triangles
  // a cell that makes 16.
  EXPECT_EQ(m->triangleCount(), 4u * 2u * 2u) << "cells of at most 25 units";
  EXPECT_NEAR(m->bounds().size().x, 100.f, 1e-4f);
  EXPECT_NEAR(m->bounds().size().z, 30.f, 1e-4f);
  EXPECT_EQ(m->bounds().size().y, 0.f);
  for (const Vec3& n : m->normals) EXPECT_GT(n.y, 0.99f);
  float maxU = -1e9f;
  for (const Vec2& uv : m->uvs) maxU = std::max(maxU, uv.x);
  // The plane is centred, so its largest x is 50, and one texture repeat every 4 units gives u =
  // 12.5 there.
  EXPECT_NEAR(maxU, 50.f / 4.f, 1e-4f);
  EXPECT_EQ(MeshFactory::Plane(10, 10, 0.f)->uvs[3], Vec2(0.f)) << "no tiling, no uvs";
  // A degenerate size still gives a valid plane.
  std::string why;
  EXPECT_TRUE(MeshFactory::Plane(0, -5)->Validate(&why)) << why;
}

TEST(MeshFactoryTest, BoxIsCentredAndPaintedByItsColour) {
  auto m = MeshFactory::Box({2, 4, 6}, Vec4(1, 0, 0, 1));
  ExpectWindingMatchesNormals(*m);
  ExpectOutward(*m);
  EXPECT_EQ(m->bounds().min, Vec3(-1, -2, -3));
  EXPECT_EQ(m->bounds().max, Vec3(1, 2, 3));
  for (const Vec4& c : m->colors) EXPECT_EQ(c, Vec4(1, 0, 0, 1));
}

// A suite name of its own, because gtest does not let TEST and TEST_F share one.
class AttachPartsTest : public eng::test::RenderFixture {};

TEST_F(AttachPartsTest, EachPartBecomesANamedChildWithItsOwnMaterial) {
  SceneObject* root = engine.CreateObject("model");
  // Set before the parts are attached, since they are expected to take over the parent's layer.
  root->layer = 8;
  auto shared = MeshFactory::Box(Vec3(1.f));
  std::vector<MeshPart> parts = {{"left", shared, {-1, 0, 0}, Vec4(1, 0, 0, 1)},
                                 {"right", shared, {1, 0, 0}, Vec4(0, 0, 1, 1)}};
  std::vector<SceneObject*> made = MeshFactory::AttachParts(root->transform(), parts, true);
  ASSERT_EQ(made.size(), 2u);
  for (size_t i = 0; i < made.size(); ++i) {
    SCOPED_TRACE(parts[i].name);
    EXPECT_EQ(made[i]->name, parts[i].name);
    EXPECT_EQ(made[i]->transform().parent(), &root->transform());
    EXPECT_EQ(made[i]->transform().localPosition(), parts[i].localPosition);
    EXPECT_EQ(made[i]->layer, 8);
    auto* r = made[i]->GetComponent<MeshRenderer>();
    ASSERT_NE(r, nullptr);
    // Both parts point at the same mesh; what sets them apart is their material.
    EXPECT_EQ(r->mesh, shared);
    EXPECT_EQ(r->material->color, parts[i].color);
    EXPECT_TRUE(r->isStatic);
  }
  EXPECT_NE(made[0]->GetComponent<MeshRenderer>()->material, made[1]->GetComponent<MeshRenderer>()->material)
      << "a part's colour change must not repaint its siblings";
}

TEST(MeshTest, ValidateNamesTheProblem) {
  Mesh m;
  m.name = "broken";
  m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  // Three vertices allow indices 0 to 2, so 3 is the first one out of range.
  m.indices = {0, 1, 3};
  std::string why;
  EXPECT_FALSE(m.Validate(&why));
  EXPECT_NE(why.find("index 3"), std::string::npos);
  // Two indices do not make a whole triangle.
  m.indices = {0, 1};
  EXPECT_FALSE(m.Validate(&why));
  m.indices = {0, 1, 2};
  // Normals, when there are any, must match the positions in number: here one against three.
  m.normals = {{0, 0, 1}};
  EXPECT_FALSE(m.Validate(&why));
  m.normals.assign(3, Vec3(0, 0, 1));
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
    // Bits 0, 1 and 2 of i pick the sign of x, y and z: i = 5 gives (1, -2, 3).
    Vec3 c(i & 1 ? 1 : -1, i & 2 ? 2 : -2, i & 4 ? 3 : -3);
    Vec3 w = Vec3(m * Vec4(c, 1));
    // The corners may lie exactly on the new box's faces, so each is moved a ten-thousandth of the
    // way to the centre to absorb rounding.
    EXPECT_TRUE(t.Contains(w + (t.center() - w) * 1e-4f));
  }
  EXPECT_TRUE(Aabb().Transformed(m).empty());
}

}  // namespace
