#include <gtest/gtest.h>

#include "Recorder.h"

using namespace eng;

namespace {

void ExpectVec(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(MathTest, EulerRoundTripsAndFollowsTheAxisConventions) {
  struct Case {
    Vec3 euler;
    Vec3 forward;
  };
  for (Case c : {Case{{0, 0, 0}, {0, 0, 1}}, Case{{0, 90, 0}, {1, 0, 0}}, Case{{0, -90, 0}, {-1, 0, 0}},
                 Case{{90, 0, 0}, {0, -1, 0}}, Case{{-30, 0, 0}, {0, 0.5f, 0.8660254f}}}) {
    Quat q = Euler(c.euler);
    ExpectVec(q * vec3::forward, c.forward);
    Vec3 back = ToEuler(q);
    ExpectVec(Euler(back) * vec3::forward, c.forward);
  }
  Vec3 e = ToEuler(Euler(10, 200, 30));
  EXPECT_NEAR(e.x, 10, 1e-3);
  EXPECT_NEAR(e.y, 200, 1e-3);
  EXPECT_NEAR(e.z, 30, 1e-3);
}

TEST(MathTest, WrapAndClamp) {
  EXPECT_FLOAT_EQ(WrapAngle(350), -10);
  EXPECT_FLOAT_EQ(WrapAngle(-190), 170);
  EXPECT_FLOAT_EQ(WrapAngle(180), 180);
  EXPECT_FLOAT_EQ(Clamp(5, 0, 3), 3);
  EXPECT_FLOAT_EQ(InverseLerp(2, 4, 3), 0.5f);
}

class TransformTest : public ::testing::Test, public EngineFixture {};

TEST_F(TransformTest, WorldAndLocalConversionsThroughAHierarchy) {
  auto* p = engine.CreateObject("p");
  p->transform().SetPosition({10, 0, 0});
  p->transform().SetEulerAngles({0, 90, 0});
  p->transform().SetLocalScale({2, 2, 2});
  auto* c = engine.CreateObject("c", &p->transform());
  c->transform().SetLocalPosition({0, 0, 1});
  ExpectVec(c->transform().position(), {12, 0, 0});
  ExpectVec(c->transform().forward(), {1, 0, 0});
  ExpectVec(p->transform().InverseTransformPoint({12, 0, 0}), {0, 0, 1});
  ExpectVec(p->transform().TransformDirection(vec3::forward), {1, 0, 0});
  ExpectVec(c->transform().lossyScale(), {2, 2, 2});
  c->transform().SetPosition({10, 5, 0});
  ExpectVec(c->transform().localPosition(), {0, 2.5f, 0});
}

TEST_F(TransformTest, ReparentKeepsWorldPoseAndRefusesCycles) {
  auto* a = engine.CreateObject("a");
  a->transform().SetPosition({1, 2, 3});
  auto* b = engine.CreateObject("b");
  b->transform().SetPosition({5, 0, 0});
  b->transform().SetEulerAngles({0, 45, 0});
  a->transform().SetParent(&b->transform());
  ExpectVec(a->transform().position(), {1, 2, 3});
  Log::Capture cap;
  b->transform().SetParent(&a->transform());
  EXPECT_EQ(b->transform().parent(), nullptr);
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "descendant"));
}

TEST_F(TransformTest, LookAtTurnsForwardToTheTarget) {
  auto* a = engine.CreateObject("a");
  a->transform().SetPosition({0, 10, 0});
  a->transform().LookAt(Vec3{30, 10, 40});
  ExpectVec(a->transform().forward(), {0.6f, 0, 0.8f});
  Vec3 e = a->transform().eulerAngles();
  EXPECT_NEAR(e.y, 36.8699f, 1e-3);
  EXPECT_NEAR(e.x, 0, 1e-3);
}

TEST_F(TransformTest, RotateInSelfAndWorldSpace) {
  auto* a = engine.CreateObject("a");
  a->transform().SetEulerAngles({0, 90, 0});
  a->transform().Rotate(Vec3{0, 0, 0} + Vec3{-10, 0, 0});  // pitch up about own right axis
  ExpectVec(a->transform().forward(), Euler(-10, 90, 0) * vec3::forward);
  a->transform().Rotate(vec3::up, 90, true);
  ExpectVec(a->transform().forward(), Euler(-10, 180, 0) * vec3::forward);
}

}  // namespace
