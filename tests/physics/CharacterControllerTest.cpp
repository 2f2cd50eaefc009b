// Character controllers: standing on floors, stopped by walls, steps and slopes.
#include "PhysicsFixture.h"

#include "core/Log.h"

namespace physics_test {
namespace {

// Puts a player over the floor with its feet at y = 0.5, so each test starts in the air and has to
// fall or be placed lower first.
class CharacterControllerTest : public PhysicsTest {
 protected:
  CharacterController* cc = nullptr;
  SceneObject* player = nullptr;

  void SetUp() override {
    Floor();
    player = Make("Player", {0, 1.5f, 0});
    cc = player->AddComponent<CharacterController>();  // radius 0.5, height 2: feet at y - 1
  }
  // Walks at `speed` along `dir` under gravity for `n` moves of 0.02 s.
  void Walk(const Vec3& dir, float speed, int n) {
    // Gravity is a steady 10 m/s without acceleration, 0.2 m down per move. The engine is not
    // stepped, so only the controller moves.
    for (int i = 0; i < n; ++i) cc->Move(dir * speed * 0.02f + Vec3(0, -10.f * 0.02f, 0));
  }
  // Half of the height of 2 lies below the object's position. The floor's top is at 0, so this is
  // also the height above the floor.
  float Feet() const { return player->transform().position().y - 1.f; }
};

TEST_F(CharacterControllerTest, FallsOntoTheFloorAndStaysGrounded) {
  EXPECT_FALSE(cc->isGrounded());
  // Twenty moves ask for 4 m down, far more than the 0.5 m gap.
  Walk({0, 0, 0}, 0.f, 20);
  EXPECT_TRUE(cc->isGrounded());
  EXPECT_TRUE(HasFlag(cc->collisionFlags(), CollisionFlags::Below));
  EXPECT_NEAR(Feet(), cc->skinWidth, 0.02f);
  float y = player->transform().position().y;
  Walk({0, 0, 0}, 0.f, 20);
  // The tighter tolerance shows that a controller at rest neither sinks nor jitters under repeated
  // downward moves.
  EXPECT_NEAR(player->transform().position().y, y, 1e-4f);
  // Moving up and off the ground is not grounded.
  cc->Move({0, 0.5f, 0});
  EXPECT_FALSE(cc->isGrounded());
}

TEST_F(CharacterControllerTest, WallStopsItAndItSlidesAlong) {
  SceneObject* wall = Make("Wall", {0, 1.5f, 3.f});
  Box(wall, {10, 3, 0.5f});  // face at z = 2.75
  // Asks for 6 m, while the wall leaves room for 2.75 - 0.5 = 2.25 m.
  Walk({0, 0, 1}, 5.f, 60);
  EXPECT_TRUE(HasFlag(cc->collisionFlags(), CollisionFlags::Sides));
  EXPECT_TRUE(cc->isGrounded());
  float z = player->transform().position().z;
  EXPECT_LE(z, 2.75f - 0.5f);
  EXPECT_GT(z, 2.75f - 0.5f - 0.15f);
  // Heading into the wall at 45 degrees it slides sideways at the wall.
  Walk(Normalized(Vec3(1, 0, 1)), 5.f, 20);
  // Each move carries 0.1 * 0.707 along x, about 1.4 m over twenty moves if the wall takes away
  // only the z part.
  EXPECT_GT(player->transform().position().x, 1.f);
  EXPECT_LE(player->transform().position().z, 2.25f + 1e-3f);
  // The velocity reflects the motion achieved, not the one asked for.
  EXPECT_NEAR(cc->velocity().z, 0.f, 0.05f);
}

TEST_F(CharacterControllerTest, ClimbsLowStepsOnly) {
  struct Case {
    float stepHeight;
    bool climbs;
  };
  // Forty moves ask for 3.2 m, enough to end on top of a step that spans z 2 to 4. A blocked
  // capsule stops near 2 - 0.5 = 1.5.
  for (const Case& c : {Case{0.2f, true}, Case{0.6f, false}}) {
    SCOPED_TRACE(c.stepHeight);
    SceneObject* step = Make("Step", {0, c.stepHeight / 2, 3.f});
    Box(step, {4, c.stepHeight, 2});  // z 2 .. 4
    player->transform().SetPosition({0, 1.1f, 0});
    Walk({0, 0, 1}, 4.f, 40);
    if (c.climbs) {
      EXPECT_GT(player->transform().position().z, 2.5f);
      EXPECT_NEAR(Feet(), c.stepHeight + cc->skinWidth, 0.05f);
    } else {
      EXPECT_LT(player->transform().position().z, 1.5f);
      EXPECT_NEAR(Feet(), cc->skinWidth, 0.05f);
    }
    Destroy(step);
    // Lets the destruction take effect, so the next case does not meet the old step.
    Frames(1);
  }
}

TEST_F(CharacterControllerTest, WalksUpGentleSlopesNotSteepOnes) {
  struct Case {
    float degrees;
    bool climbs;
  };
  for (const Case& c : {Case{25.f, true}, Case{60.f, false}}) {
    SCOPED_TRACE(c.degrees);
    // A long plank tilted up along +Z, its lower edge buried in the floor at z = 2.
    SceneObject* ramp = Make("Ramp", {0, 0, 0});
    ramp->transform().SetRotation(Euler(-c.degrees, 0, 0));
    float len = 10.f;
    // Shifts the centre by half the thickness down and half the length forward, in the plank's own
    // axes. The lower edge of its top face thus stays at y = 0, z = 2 for either angle.
    ramp->transform().SetPosition(Vec3(0, 0, 2) + ramp->transform().rotation() * Vec3(0, -0.25f, len / 2));
    Box(ramp, {4, 0.5f, len});
    player->transform().SetPosition({0, 1.1f, 0});
    Walk({0, 0, 1}, 4.f, 100);
    float risen = Feet();
    if (c.climbs)
      EXPECT_GT(risen, 1.f);
    else
      EXPECT_LT(risen, cc->stepOffset + 0.1f);
    Destroy(ramp);
    Frames(1);
  }
}

TEST_F(CharacterControllerTest, IsHitByRaysExceptFromInside) {
  Walk({0, 0, 0}, 0.f, 20);
  RayHit hit;
  ASSERT_TRUE(Physics::CastRay({0, 1, -5}, {0, 0, 1}, 10.f, &hit));
  EXPECT_EQ(hit.collider, cc);
  // The ray at y = 1 meets the straight part of the capsule, whose front lies one radius before z
  // = 0.
  EXPECT_NEAR(hit.point.z, -0.5f, 1e-3f);
  // The rifle of the player sits inside its capsule and shoots out of it.
  SceneObject* target = Make("Target", {0, 1, 10});
  Sphere(target, 0.5f);
  ASSERT_TRUE(Physics::CastRay(player->transform().position(), {0, 0, 1}, 100.f, &hit));
  EXPECT_EQ(hit.collider->sceneObject().name, "Target");
}

TEST_F(CharacterControllerTest, DynamicBodiesLandOnIt) {
  Walk({0, 0, 0}, 0.f, 20);
  SceneObject* box = Make("Box", {0, 4, 0});
  Box(box, {0.5f, 0.5f, 0.5f});
  box->AddComponent<RigidBody>();
  Frames(120);
  // The box's centre rests half its size above the top of the capsule, which is 2 m above the
  // feet.
  EXPECT_NEAR(box->transform().position().y, Feet() + 2.f + 0.25f, 0.1f);
}

TEST_F(CharacterControllerTest, IsPushedOutOfAColliderThatAppearsAroundIt) {
  Walk({0, 0, 0}, 0.f, 20);
  SceneObject* crate = Make("Crate", {0.6f, 1.f, 0});
  Box(crate, {1, 2, 4});  // x 0.1 .. 1.1, overlapping the capsule by 0.4
  // This move asks for no sideways motion, so any change in x comes from resolving the overlap.
  Walk({0, 0, 0}, 0.f, 1);
  EXPECT_LE(player->transform().position().x, 0.1f - 0.5f + 1e-3f);
  EXPECT_TRUE(cc->isGrounded());
}

TEST_F(CharacterControllerTest, SwitchedOffControllerStaysPutWithAWarning) {
  cc->SetEnabled(false);
  Log::Capture cap;
  Vec3 at = player->transform().position();
  EXPECT_EQ(cc->Move({1, 0, 0}), CollisionFlags::None);
  EXPECT_EQ(player->transform().position(), at);
  EXPECT_TRUE(cap.Contains(LogLevel::Warning, "CharacterController.Move called on inactive controller Player"));
  // The ray runs through the spot where the player still stands, so switching off also takes the
  // capsule out of queries.
  EXPECT_FALSE(Physics::CastRay({0, 1.5f, -5}, {0, 0, 1}, 10.f));
}

}  // namespace
}  // namespace physics_test
