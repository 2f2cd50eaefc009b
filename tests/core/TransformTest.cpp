/*
 * Checks the angle helpers and the transform hierarchy: Euler conventions, conversion between
 * local and world space, reparenting, aiming and rotation. The early tests compare with
 * hand-worked numbers within a tolerance. The last one changes a small hierarchy in many ways and
 * compares the poses a Transform reports, bit for bit, with ones composed from the local poses by
 * the helpers above it. It reads every pose before the change, since a stale cached value can only
 * show up if something was cached first.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Recorder.h"

using namespace eng;

namespace {

void ExpectVec(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Forward is +Z, a yaw of 90 turns it to +X, and a positive pitch tips it down towards -Y. A pitch
// of -30 therefore raises it to (0, sin 30, cos 30) = (0, 0.5, 0.866).
TEST(MathTest, EulerRoundTripsAndFollowsTheAxisConventions) {
  struct Case {
    Vec3 euler;
    Vec3 forward;
  };
  for (Case c : {Case{{0, 0, 0}, {0, 0, 1}}, Case{{0, 90, 0}, {1, 0, 0}}, Case{{0, -90, 0}, {-1, 0, 0}},
                 Case{{90, 0, 0}, {0, -1, 0}}, Case{{-30, 0, 0}, {0, 0.5f, 0.8660254f}}}) {
    Quat q = Euler(c.euler);
    ExpectVec(q * vec3::forward, c.forward);
    // The recovered angles are compared through the direction they produce, because different
    // Euler triples can describe one rotation, notably at a pitch of 90, where yaw and roll turn
    // about the same axis.
    Vec3 back = ToEuler(q);
    ExpectVec(Euler(back) * vec3::forward, c.forward);
  }
  // Forward does not change with roll, so this case compares the angles themselves. It also fixes
  // that a yaw of 200 comes back as 200 and not as -160.
  Vec3 e = ToEuler(Euler(10, 200, 30));
  EXPECT_NEAR(e.x, 10, 1e-3);
  EXPECT_NEAR(e.y, 200, 1e-3);
  EXPECT_NEAR(e.z, 30, 1e-3);
}

// Angles wrap by whole turns, 350 - 360 = -10 and -190 + 360 = 170, and 180 itself stays positive.
// InverseLerp takes the bounds first and the value last: (3 - 2) / (4 - 2) = 0.5.
TEST(MathTest, WrapAndClamp) {
  EXPECT_FLOAT_EQ(WrapAngle(350), -10);
  EXPECT_FLOAT_EQ(WrapAngle(-190), 170);
  EXPECT_FLOAT_EQ(WrapAngle(180), 180);
  EXPECT_FLOAT_EQ(Clamp(5, 0, 3), 3);
  EXPECT_FLOAT_EQ(InverseLerp(2, 4, 3), 0.5f);
}

// GoogleTest constructs the fixture anew for each test, so objects created in one test do not
// reach the next.
class TransformTest : public ::testing::Test, public EngineFixture {};

TEST_F(TransformTest, WorldAndLocalConversionsThroughAHierarchy) {
  auto* p = engine.CreateObject("p");
  p->transform().SetPosition({10, 0, 0});
  p->transform().SetEulerAngles({0, 90, 0});
  p->transform().SetLocalScale({2, 2, 2});
  auto* c = engine.CreateObject("c", &p->transform());
  c->transform().SetLocalPosition({0, 0, 1});
  // Scale applies first, then rotation, then translation: (0, 0, 1) doubles to (0, 0, 2), the yaw
  // of 90 turns that to (2, 0, 0), and the parent's position makes it (12, 0, 0).
  ExpectVec(c->transform().position(), {12, 0, 0});
  ExpectVec(c->transform().forward(), {1, 0, 0});
  ExpectVec(p->transform().InverseTransformPoint({12, 0, 0}), {0, 0, 1});
  // Directions ignore scale; otherwise this would be (2, 0, 0).
  ExpectVec(p->transform().TransformDirection(vec3::forward), {1, 0, 0});
  ExpectVec(c->transform().lossyScale(), {2, 2, 2});
  // Setting a world position has to be converted back through the parent: the offset (0, 5, 0) is
  // unaffected by the yaw and is halved by the scale of 2.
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
  // a already hangs below b, so this call would close a loop. It must leave b at the top and log
  // an error, which the capture, opened beforehand, picks up.
  b->transform().SetParent(&a->transform());
  EXPECT_EQ(b->transform().parent(), nullptr);
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "descendant"));
}

// The offset to the target is (30, 0, 40) with length 50, hence (0.6, 0, 0.8) and a yaw of
// atan2(30, 40) = 36.87 degrees. Equal heights leave the pitch at 0.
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
  // The last argument selects world space. Turning about the world's up axis adds 90 to the yaw
  // and keeps the pitch of -10, whereas the object's own up axis is tilted by that pitch.
  a->transform().Rotate(vec3::up, 90, true);
  ExpectVec(a->transform().forward(), Euler(-10, 180, 0) * vec3::forward);
}

// The world pose composed afresh from the local poses, as an uncached transform would.
Mat4 ComposedWorld(const Transform& t) {
  // The results are compared without tolerance, and floating-point products depend on the order of
  // operations, so changing the order here can break the comparison even where the mathematics
  // agrees.
  Mat4 local = glm::translate(Mat4(1.f), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
               glm::scale(Mat4(1.f), t.localScale());
  return t.parent() ? ComposedWorld(*t.parent()) * local : local;
}
Quat ComposedRotation(const Transform& t) {
  return t.parent() ? ComposedRotation(*t.parent()) * t.localRotation() : t.localRotation();
}
// Transforms the local position by the parent's matrix, so the object's own rotation and scale
// play no part.
Vec3 ComposedPosition(const Transform& t) {
  return t.parent() ? Vec3(ComposedWorld(*t.parent()) * Vec4(t.localPosition(), 1.f)) : t.localPosition();
}
// Multiplies the scales component by component and leaves rotation out, so under a turned parent
// with uneven scale this is not the exact world scale.
Vec3 ComposedScale(const Transform& t) { return t.parent() ? ComposedScale(*t.parent()) * t.localScale() : t.localScale(); }

// A root, a middle and a leaf below it, plus an unrelated object; every world pose read (cached)
// before each change, then the change, then the leaf's and the middle's poses compared to the bit
// with a fresh composition.
TEST_F(TransformTest, CachedWorldPosesFollowEveryChangeAboveThem) {
  struct Case {
    const char* name;
    std::function<void(Transform& root, Transform& mid, Transform& leaf, Transform& other)> change;
  };
  const Case cases[] = {
      {"root moved", [](auto& r, auto&, auto&, auto&) { r.SetLocalPosition({3, -1, 7}); }},
      {"root turned", [](auto& r, auto&, auto&, auto&) { r.SetLocalRotation(Euler(10, 70, -5)); }},
      {"root scaled", [](auto& r, auto&, auto&, auto&) { r.SetLocalScale({2, 0.5f, 3}); }},
      {"root euler", [](auto& r, auto&, auto&, auto&) { r.SetLocalEulerAngles({0, -45, 0}); }},
      {"middle placed in world", [](auto&, auto& m, auto&, auto&) { m.SetPosition({-4, 2, 9}); }},
      {"middle turned in world", [](auto&, auto& m, auto&, auto&) { m.SetRotation(Euler(0, 30, 0)); }},
      {"middle translated", [](auto&, auto& m, auto&, auto&) { m.Translate({1, 0, 2}); }},
      {"middle rotated", [](auto&, auto& m, auto&, auto&) { m.Rotate(Vec3{5, 15, 0}); }},
      {"middle rotated around", [](auto&, auto& m, auto&, auto&) { m.RotateAround({1, 1, 1}, vec3::up, 40); }},
      {"middle looks at", [](auto&, auto& m, auto&, auto&) { m.LookAt(Vec3{20, 3, -8}); }},
      {"middle under another, pose kept", [](auto&, auto& m, auto&, auto& o) { m.SetParent(&o); }},
      {"middle under another, local kept", [](auto&, auto& m, auto&, auto& o) { m.SetParent(&o, false); }},
      {"middle to the top, local kept", [](auto&, auto& m, auto&, auto&) { m.SetParent(nullptr, false); }},
      {"leaf under another, local kept", [](auto&, auto&, auto& l, auto& o) { l.SetParent(&o, false); }},
      {"root moved twice, leaf read between",
       [](auto& r, auto&, auto& l, auto&) {
         // The read between the two moves fills the leaf's cache again, so the second move has to
         // invalidate it a second time.
         r.SetLocalPosition({1, 1, 1});
         (void)l.position();
         r.SetLocalPosition({-6, 0, 2});
       }},
      {"leaf moved, then root", [](auto& r, auto&, auto& l, auto&) {
         // Here the leaf is already out of date from its own change when the change above it
         // arrives.
         l.SetLocalPosition({0, 4, 0});
         r.SetLocalRotation(Euler(0, 90, 0));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The hierarchy is built anew for each case, since a change may reparent or move any of its
    // objects.
    auto* root = engine.CreateObject("root");
    root->transform().SetLocalPosition({1, 2, 3});
    root->transform().SetLocalRotation(Euler(0, 20, 0));
    root->transform().SetLocalScale({1.5f, 1.5f, 1.5f});
    auto* mid = engine.CreateObject("mid", &root->transform());
    mid->transform().SetLocalPosition({0, 1, 2});
    mid->transform().SetLocalRotation(Euler(15, 0, 0));
    auto* leaf = engine.CreateObject("leaf", &mid->transform());
    leaf->transform().SetLocalPosition({0.5f, 0, -1});
    leaf->transform().SetLocalScale({1, 2, 1});
    auto* other = engine.CreateObject("other");
    other->transform().SetLocalPosition({-10, 0, 4});
    other->transform().SetLocalRotation(Euler(0, -60, 10));
    other->transform().SetLocalScale({0.5f, 0.5f, 0.5f});
    // The order matters below: index 2 is the leaf and index 3 the unrelated object.
    Transform* all[] = {&root->transform(), &mid->transform(), &leaf->transform(), &other->transform()};
    uint64_t stampsBefore[4];
    for (int i = 0; i < 4; ++i) {
      (void)all[i]->localToWorldMatrix();
      // The stamp is taken after the matrix has been read, so the value kept belongs to an
      // up-to-date pose.
      stampsBefore[i] = all[i]->worldStamp();
      EXPECT_EQ(all[i]->worldStamp(), stampsBefore[i]) << "a read alone changes nothing";
    }
    Mat4 leafBefore = leaf->transform().localToWorldMatrix();
    c.change(root->transform(), mid->transform(), leaf->transform(), other->transform());
    for (Transform* t : {&mid->transform(), &leaf->transform()}) {
      SCOPED_TRACE(t->sceneObject().name);
      EXPECT_EQ(t->localToWorldMatrix(), ComposedWorld(*t));
      EXPECT_EQ(t->rotation(), ComposedRotation(*t));
      EXPECT_EQ(t->lossyScale(), ComposedScale(*t));
      EXPECT_EQ(t->position(), ComposedPosition(*t));
    }
    // Checked in one direction only: a moved leaf must have a new stamp, but a new stamp with an
    // unchanged matrix is accepted, as can happen when reparenting keeps the pose.
    if (leaf->transform().localToWorldMatrix() != leafBefore)
      EXPECT_NE(leaf->transform().worldStamp(), stampsBefore[2]) << "the leaf moved but kept its stamp";
    // This also holds in the cases where the object gains a child: becoming a parent must not mark
    // its own pose as changed.
    EXPECT_EQ(other->transform().worldStamp(), stampsBefore[3]) << "an unrelated object was marked";
    // In every case this order puts children before their parents, whichever object the change has
    // hung them under.
    for (SceneObject* o : {leaf, mid, root, other})
      if (!o->isDestroyed()) engine.Destroy(o);
    engine.Step(1.0 / 60);
  }
}

}  // namespace
