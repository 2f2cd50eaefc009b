/*
 * Builds the game's meshes in code and measures them, so that a change to a shape that would break
 * its use shows up here. Each test calls builders from the models namespace and reads the bounds,
 * normals or texture coordinates of what comes back. Where a model is made of parts, a part's mesh
 * is measured from its own pivot, so the tests add the part's localPosition before comparing
 * heights or lengths. The tests pass nothing to each other.
 */
#include <gtest/gtest.h>

#include <set>

#include "render/MeshChecks.h"
#include "scenes/models/Accessories.h"
#include "scenes/models/Buildings.h"
#include "scenes/models/People.h"
#include "scenes/models/Rifles.h"
#include "scenes/models/StreetProps.h"
#include "scenes/models/Streets.h"
#include "scenes/models/Vehicles.h"

using eng::Mesh;
using eng::MeshPart;
using eng::Vec3;
using eng::test::ExpectWindingMatchesNormals;

namespace {

TEST(ModelsTest, EveryMeshIsValidAndWoundToItsNormals) {
  std::vector<std::shared_ptr<Mesh>> meshes = {
      models::Road(60),          models::Building({12, 30, 10}), models::Bullet(),  models::CartridgeCase(),
      models::RifleArms(),       models::LampPost(),             models::Tree(5, 3), models::Bench(),
      models::Crate(),           models::TargetArrow(0.3f)};
  models::AccessoryMeshes a = models::Accessories();
  for (auto& m : {a.gun, a.hat, a.suitcase, a.headphone, a.bag, a.suicideBomb}) meshes.push_back(m);
  for (auto& p : models::Person().parts()) meshes.push_back(p.mesh);
  // The body differs by kind, so each kind is built and checked, not just the default one.
  for (auto kind : {models::VehicleKind::Sedan, models::VehicleKind::Van, models::VehicleKind::Police})
    for (auto& p : models::Vehicle({kind}).parts()) meshes.push_back(p.mesh);
  for (auto& p : models::Rifle().parts()) meshes.push_back(p.mesh);
  for (auto& m : meshes) {
    // This has to be an ASSERT: the next lines dereference the mesh, so a missing one must end the
    // test here.
    ASSERT_TRUE(m);
    SCOPED_TRACE(m->name);
    ExpectWindingMatchesNormals(*m);
    EXPECT_FALSE(m->bounds().empty());
  }
}

TEST(ModelsTest, PersonPartsAreSeparateMeshesStackedHeadToFeet) {
  models::PersonStyle style;
  style.height = 1.8f;
  models::PersonMeshes p = models::Person(style);
  auto parts = p.parts();
  // Parts are compared by mesh address. Two parts sharing one mesh would leave this set smaller
  // than the list of parts.
  std::set<const Mesh*> distinct;
  std::set<std::string> names;
  for (auto& part : parts) {
    distinct.insert(part.mesh.get());
    names.insert(part.name);
  }
  EXPECT_EQ(distinct.size(), parts.size());
  EXPECT_TRUE(names.count("head") && names.count("neck") && names.count("body"));
  // Both helpers give heights in the person's space: the pivot's height plus the mesh's own
  // extent. A leg whose pivot is at 0.9 and whose mesh reaches down to -0.9 has its bottom at 0,
  // on the ground.
  auto top = [](const MeshPart& m) { return m.localPosition.y + m.mesh->bounds().max.y; };
  auto bottom = [](const MeshPart& m) { return m.localPosition.y + m.mesh->bounds().min.y; };
  EXPECT_NEAR(top(p.head), 1.8f, 0.02f);
  EXPECT_NEAR(bottom(p.leftLeg), 0.f, 0.01f);
  // Each part may sink up to 0.05 into the one below it, which lets the joints overlap.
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
  // The style is read when the person is built, so a new one is made here; p still has the height
  // of 1.8.
  EXPECT_NEAR(top(models::Person(style).head), 2.f, 0.02f);
}

TEST(ModelsTest, VehicleHasBodyCabinAndFourWheelsTurningAboutX) {
  models::VehicleMeshes v = models::Vehicle();
  EXPECT_NE(v.body.mesh, v.cabin.mesh);
  EXPECT_GT(v.cabin.mesh->bounds().min.y, v.body.mesh->bounds().min.y);
  // Each wheel is reduced to the signs of its x and z, so a wheel at x -0.8, z 1.3 gives {false,
  // true}. Four different pairs mean one wheel at each corner; two wheels on the same corner would
  // leave three.
  std::set<std::pair<bool, bool>> corners;
  for (const MeshPart& w : v.wheels) {
    ASSERT_TRUE(w.mesh);
    Vec3 s = w.mesh->bounds().size();
    EXPECT_LT(s.x, s.y);  // a disc in the YZ plane
    EXPECT_NEAR(s.y, s.z, 1e-3f);
    // The mesh is centred on its axle, so max.y is the radius, and an axle at that height puts the
    // tread at y 0.
    EXPECT_NEAR(w.localPosition.y, w.mesh->bounds().max.y, 1e-4f);  // resting on the ground
    corners.insert({w.localPosition.x > 0, w.localPosition.z > 0});
  }
  EXPECT_EQ(corners.size(), 4u);
  // The police car's cabin is white whatever the paint; other cabins take the paint.
  models::VehicleStyle police{models::VehicleKind::Police};
  EXPECT_EQ(models::Vehicle(police).cabin.color, eng::Rgb255(235, 235, 235));
  EXPECT_EQ(v.cabin.color, models::VehicleStyle{}.body);
}

TEST(ModelsTest, RiflesPointForwardWhateverTheirProportions) {
  struct Case {
    const char* name;
    float length, barrelFraction, scopeLength;
    bool stockAtItsMinimum;  // the barrel leaves too little: the stock keeps its least length
  };
  // In the last case the barrel takes 0.95 of a length of 1, leaving 0.05 for everything behind
  // it.
  const Case cases[] = {{"default", 1.1f, 0.45f, 0.32f, false},
                        {"short carbine", 0.8f, 0.3f, 0.2f, false},
                        {"long barrel", 1.3f, 0.6f, 0.4f, false},
                        {"barrel fraction past its limit", 1.f, 0.95f, 0.3f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    models::RifleStyle s;
    s.length = c.length;
    s.barrelFraction = c.barrelFraction;
    s.scopeLength = c.scopeLength;
    models::RifleMeshes r = models::Rifle(s);
    EXPECT_GT(r.muzzlePoint.z, 0.f);
    EXPECT_GT(r.barrel.localPosition.z + r.barrel.mesh->bounds().max.z, r.receiver.mesh->bounds().max.z);
    EXPECT_LT(r.stock.localPosition.z + r.stock.mesh->bounds().min.z, 0.f);
    EXPECT_GT(r.scope.localPosition.y, 0.f);
    EXPECT_LT(r.scopeEyePoint.z, 0.f) << "the eye is behind the scope";
    // Measured from the front end of the barrel to the back end of the stock, each moved by its
    // part's position.
    float total = (r.barrel.localPosition.z + r.barrel.mesh->bounds().max.z) -
                  (r.stock.localPosition.z + r.stock.mesh->bounds().min.z);
    // A stock at its least length no longer shrinks to make room, so the rifle comes out longer
    // than was asked; otherwise the asked length holds to within 0.1.
    if (c.stockAtItsMinimum)
      EXPECT_GT(total, s.length);
    else
      EXPECT_NEAR(total, s.length, 0.1f);
  }
}

TEST(ModelsTest, BuildingWallsRepeatTheWindowTexture) {
  auto m = models::Building({10, 30, 10}, models::BuildingStyle{3.f, 2.5f});
  EXPECT_NEAR(m->bounds().max.y, 30.5f, 1e-4f);  // with the parapet
  float maxV = 0;
  for (auto& uv : m->uvs) maxV = std::max(maxV, uv.y);
  // With floors 3 high, 30.5 / 3 is about 10.17 floors, and four floors to a texture make about
  // 2.54 repeats. Coordinates above 1 are why the texture must have repeat set.
  EXPECT_NEAR(maxV, 30.5f / 3.f / 4.f, 1e-4f);  // up the parapet; four floors to the texture
  auto t = models::WindowTexture();
  ASSERT_TRUE(t);
  EXPECT_EQ(t, models::WindowTexture());
  EXPECT_EQ(models::BuildingMaterial()->texture, t) << "every building shares the one texture";
  EXPECT_TRUE(t->repeat);
  // Four bytes to a pixel, with no padding between rows.
  EXPECT_EQ(t->pixels().size(), size_t(t->width()) * t->height() * 4);
}

}  // namespace
