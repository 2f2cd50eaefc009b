// Rigidbodies: gravity, forces in each mode, torques, kinematic moves, bodies added at run time.
#include "PhysicsFixture.h"

#include "core/Log.h"

namespace physics_test {
namespace {

class RigidBodyTest : public PhysicsTest {
 protected:
  // A free ball far from everything.
  RigidBody* Ball(const Vec3& pos, float mass = 1.f, bool gravity = false) {
    SceneObject* go = Make("Ball", pos);
    Sphere(go, 0.5f);
    auto* rb = go->AddComponent<RigidBody>();
    rb->mass = mass;
    rb->useGravity = gravity;
    rb->angularDrag = 0.f;
    return rb;
  }
  // Exactly `n` fixed steps of 0.02 s.
  void Steps(int n) {
    for (int i = 0; i < n; ++i) engine.Step(0.02);
  }
};

TEST_F(RigidBodyTest, FallsUnderGravityAndWritesItsPoseBack) {
  RigidBody* rb = Ball({0, 10, 0}, 1.f, true);
  Steps(50);  // one second
  EXPECT_NEAR(rb->velocity().y, -9.81f, 1e-3f);
  // Semi-implicit Euler: y = y0 - g dt² n(n+1)/2.
  EXPECT_NEAR(rb->transform().position().y, 10.f - 9.81f * 0.0004f * 1275.f, 1e-3f);

  RigidBody* floating = Ball({5, 10, 0}, 1.f, false);
  Steps(10);
  EXPECT_EQ(floating->transform().position().y, 10.f);

  world->SetGravity({0, 0, 0});
  Vec3 v = rb->velocity();
  Steps(5);
  EXPECT_NEAR(glm::distance(rb->velocity(), v), 0.f, 1e-4f);
}

TEST_F(RigidBodyTest, ForceModesScaleByMassAndStepAsDocumented) {
  struct Case {
    ForceMode mode;
    float expectedSpeed;  // after one 0.02 s step, 10 units along z, mass 2
  };
  const Case cases[] = {
      {ForceMode::Force, 10.f / 2.f * 0.02f},
      {ForceMode::Acceleration, 10.f * 0.02f},
      {ForceMode::Impulse, 10.f / 2.f},
      {ForceMode::VelocityChange, 10.f},
  };
  float x = 0.f;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    RigidBody* rb = Ball({x += 10.f, 0, 0}, 2.f);
    rb->AddForce({0, 0, 10}, c.mode);
    EXPECT_EQ(rb->velocity().z, 0.f);  // applied at the step, not at once
    Steps(1);
    EXPECT_NEAR(rb->velocity().z, c.expectedSpeed, 1e-4f);
    Steps(1);  // and only once
    EXPECT_NEAR(rb->velocity().z, c.expectedSpeed, 1e-4f);
  }
}

TEST_F(RigidBodyTest, RelativeForcesAndTorquesUseTheBodysOwnAxes) {
  RigidBody* rb = Ball({0, 0, 0});
  rb->transform().SetRotation(Euler(0, 90, 0));  // forward is now +X
  rb->AddRelativeForce({0, 0, 4}, ForceMode::VelocityChange);
  Steps(1);
  EXPECT_NEAR(glm::distance(rb->velocity(), Vec3(4, 0, 0)), 0.f, 1e-4f);

  RigidBody* spinner = Ball({10, 0, 0});
  spinner->transform().SetRotation(Euler(0, 0, 90));  // own up is now world -X
  spinner->AddRelativeTorque({0, 2, 0}, ForceMode::VelocityChange);
  Steps(1);
  EXPECT_NEAR(glm::distance(spinner->angularVelocity(), Vec3(-2, 0, 0)), 0.f, 1e-3f);
}

TEST_F(RigidBodyTest, TorqueSpinsAgainstInertia) {
  RigidBody* rb = Ball({0, 0, 0}, 1.f);
  rb->AddTorque({0, 0.5f, 0}, ForceMode::Impulse);
  Steps(1);
  // A solid ball of radius 0.5 and mass 1: I = 0.4 m r² = 0.1.
  EXPECT_NEAR(rb->angularVelocity().y, 5.f, 0.03f);
  Quat before = rb->transform().rotation();
  Steps(5);
  EXPECT_NEAR(Angle(before, rb->transform().rotation()), 5.f * 0.1f * kRad2Deg, 0.5f);

  // Force mode: the torque over one step.
  RigidBody* slow = Ball({-10, 0, 0}, 1.f);
  slow->AddTorque({0, 0, 10});
  Steps(1);
  EXPECT_NEAR(slow->angularVelocity().z, 10.f / 0.1f * 0.02f, 0.02f);

  RigidBody* fast = Ball({10, 0, 0});
  fast->AddTorque({0, 100, 0}, ForceMode::VelocityChange);
  Steps(1);
  EXPECT_NEAR(glm::length(fast->angularVelocity()), fast->maxAngularVelocity, 1e-3f);
}

TEST_F(RigidBodyTest, ForceAtAPointAboveTheCentreAlsoTurnsTheBody) {
  RigidBody* rb = Ball({0, 0, 0});
  rb->AddForceAtPosition({0, 0, 1}, {0, 0.5f, 0}, ForceMode::Impulse);
  Steps(1);
  EXPECT_NEAR(rb->velocity().z, 1.f, 1e-4f);
  EXPECT_GT(rb->angularVelocity().x, 1.f);  // (0, 0.5, 0) x (0, 0, 1) points along +X
  EXPECT_NEAR(rb->angularVelocity().y, 0.f, 1e-4f);
}

TEST_F(RigidBodyTest, KinematicBodyMovesByItsTransformAndPushesDynamicOnes) {
  Floor();
  SceneObject* pusher = Make("Pusher", {-3, 0.5f, 0});
  Box(pusher, {1, 1, 1});
  auto* k = pusher->AddComponent<RigidBody>();
  k->isKinematic = true;
  SceneObject* crate = Make("Crate", {0, 0.5f, 0});
  Box(crate, {1, 1, 1});
  crate->AddComponent<RigidBody>();
  Steps(10);
  for (int i = 1; i <= 50; ++i) {
    k->MovePosition({-3.f + 0.05f * i, 0.5f, 0});
    Steps(1);
  }
  EXPECT_NEAR(pusher->transform().position().x, -0.5f, 1e-4f);
  EXPECT_GT(crate->transform().position().x, 0.3f);  // shoved along
  EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f);
}

TEST_F(RigidBodyTest, BodyAddedAtRunTimeTakesItsChildColliders) {
  // A vehicle standing on the road is shot: it gets a body of mass 10 and is pushed at the hit.
  Floor();
  SceneObject* car = Make("Car", {0, 0, 0});
  SceneObject* carbody = Make("carbody", {0, 0, 0}, car);
  Box(carbody, {2, 1, 4}, {0, 0.5f, 0});
  RayHit hit;
  ASSERT_TRUE(Physics::CastRay({0, 0.5f, -10}, {0, 0, 1}, 100.f, &hit));
  EXPECT_EQ(hit.transform, &carbody->transform());

  auto* rb = car->AddComponent<RigidBody>();
  rb->mass = 10.f;
  rb->AddForceAtPosition(car->transform().up() * 5000.f, hit.point);
  rb->AddForceAtPosition(car->transform().forward() * 10000.f, hit.point);
  ASSERT_TRUE(Physics::CastRay({0, 0.5f, -10}, {0, 0, 1}, 100.f, &hit));
  EXPECT_EQ(hit.collider, carbody->GetComponent<BoxCollider>());
  EXPECT_EQ(hit.rigidBody, rb);
  EXPECT_EQ(hit.transform, &car->transform());  // the body's transform now
  EXPECT_EQ(carbody->GetComponent<BoxCollider>()->attachedRigidBody(), rb);
  EXPECT_NEAR(rb->centerOfMass().y, 0.5f, 1e-4f);

  Steps(1);
  // About 10 up and 20 forward; the road pushes back on the end the turn drives into it.
  EXPECT_GT(rb->velocity().y, 9.f);
  EXPECT_GT(rb->velocity().z, 15.f);
  EXPECT_GT(glm::length(rb->angularVelocity()), 0.1f);  // lifted at its rear face
  Steps(10);
  EXPECT_GT(car->transform().position().y, 0.5f);

  // Without the body the parts are plain colliders again: they stay put and are still hit.
  car->transform().SetPositionAndRotation({0, 0, 0}, QuatIdentity());
  rb->SetEnabled(false);
  Steps(10);
  EXPECT_EQ(car->transform().position(), Vec3(0.f));
  EXPECT_EQ(carbody->GetComponent<BoxCollider>()->attachedRigidBody(), nullptr);
  ASSERT_TRUE(Physics::CastRay({0, 0.5f, -10}, {0, 0, 1}, 100.f, &hit));
  EXPECT_EQ(hit.transform, &carbody->transform());
}

TEST_F(RigidBodyTest, RestingBodySleepsAndWakesOnForce) {
  Floor();
  RigidBody* rb = Ball({0, 0.5f, 0}, 1.f, true);
  Steps(200);
  EXPECT_TRUE(rb->IsSleeping());
  rb->AddForce({0, 0, 1}, ForceMode::VelocityChange);
  Steps(1);
  EXPECT_FALSE(rb->IsSleeping());
  EXPECT_GT(rb->velocity().z, 0.5f);
  rb->Sleep();
  EXPECT_TRUE(rb->IsSleeping());
  EXPECT_EQ(rb->velocity(), Vec3(0.f));
  rb->WakeUp();
  EXPECT_FALSE(rb->IsSleeping());
}

TEST_F(RigidBodyTest, TeleportingTheTransformMovesTheBody) {
  RigidBody* rb = Ball({0, 0, 0});
  rb->SetVelocity({1, 0, 0});
  Steps(1);
  rb->transform().SetPosition({100, 0, 0});
  Steps(1);
  EXPECT_NEAR(rb->transform().position().x, 100.02f, 1e-4f);
  EXPECT_NEAR(rb->velocity().x, 1.f, 1e-4f);
}

TEST_F(RigidBodyTest, DragSlowsAndSwitchingToKinematicStops) {
  RigidBody* rb = Ball({0, 0, 0});
  rb->drag = 1.f;
  rb->SetVelocity({0, 0, 10});
  Steps(50);
  EXPECT_NEAR(rb->velocity().z, 10.f * std::pow(1.f / 1.02f, 50.f), 0.05f);
  rb->isKinematic = true;
  Vec3 at = rb->transform().position();
  Steps(5);
  EXPECT_EQ(rb->transform().position(), at);
}

TEST_F(RigidBodyTest, BadInputIsLoggedAndIgnored) {
  RigidBody* rb = Ball({0, 0, 0});
  Log::Capture cap;
  rb->AddForce({NAN, 0, 0});
  rb->SetVelocity({0, INFINITY, 0});
  rb->mass = 0.f;
  Steps(1);
  EXPECT_TRUE(cap.Contains(LogLevel::Warning, "RigidBody.AddForce on Ball: not a finite vector"));
  EXPECT_TRUE(cap.Contains(LogLevel::Warning, "RigidBody.SetVelocity on Ball"));
  EXPECT_TRUE(cap.Contains(LogLevel::Warning, "has mass 0"));
  EXPECT_EQ(rb->velocity(), Vec3(0.f));
}

}  // namespace
}  // namespace physics_test
