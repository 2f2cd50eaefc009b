/*
 * Drives a PathMover along a small L-shaped route by stepping a real engine, and checks where the
 * car is and how often the end of the route is announced. The fixture builds the path, the car and
 * a listener on the same car; each case may change the mover's settings and then calls
 * StartMove(). Positions follow from speed times stepped time, so route length, speed and the
 * seconds in the cases belong together.
 */
#include <gtest/gtest.h>

#include "core/Engine.h"
#include "core/Log.h"
#include "waypoints/PathContainer.h"
#include "waypoints/PathMover.h"

using namespace eng;

namespace {

struct EndListener : Component {
  int ends = 0;
  // Registered under the same name that the fixture gives the mover as endMessage; if the two
  // differ, the count stays at 0.
  void OnCreated() override { DefineOperation("RouteEnded", [this] { ++ends; }); }
};

struct Route : ::testing::Test {
  Engine engine;
  PathContainer* path = nullptr;
  SceneObject* car = nullptr;
  PathMover* mover = nullptr;
  EndListener* listener = nullptr;
  void SetUp() override {
    auto* p = engine.CreateObject("Path");
    path = p->AddComponent<PathContainer>();
    // An L of 10 + 10 units.
    for (Vec3 v : {Vec3{0, 0, 0}, Vec3{0, 0, 10}, Vec3{10, 0, 10}})
      engine.CreateObject("wp", &p->transform())->transform().SetPosition(v);
    car = engine.CreateObject("Car");
    listener = car->AddComponent<EndListener>();
    mover = car->AddComponent<PathMover>();
    mover->SetPath(path);
    // At 10 units a second the 20 units take 2 s, with the corner reached after 1 s.
    mover->speed = 10.f;
    mover->endMessage = "RouteEnded";
  }
  void Seconds(float s) {
    // Adding a half rounds to the nearest whole step, so a product just under a whole number does
    // not lose one: 1.1 s gives 66 steps.
    for (int i = 0; i < static_cast<int>(s * 60 + 0.5f); ++i) engine.Step(1.0 / 60);
  }
};

TEST_F(Route, NonLoopingRouteEndsOnceWithTheMessage) {
  mover->StartMove();
  EXPECT_EQ(car->transform().position(), Vec3(0, 0, 0));
  Seconds(1.f);
  EXPECT_NEAR(car->transform().position().z, 10, 0.2f);
  EXPECT_EQ(listener->ends, 0);
  // Now 2.1 s have passed, enough for 21 units on a route of 20, so the car must have stopped
  // exactly on the last waypoint.
  Seconds(1.1f);
  EXPECT_EQ(listener->ends, 1);
  EXPECT_FALSE(mover->isMoving());
  EXPECT_NEAR(car->transform().position().x, 10, 1e-4);
  Seconds(2.f);
  EXPECT_EQ(listener->ends, 1);
}

TEST_F(Route, WithoutAnEndMessageTheRouteEndsQuietly) {
  mover->endMessage.clear();
  mover->StartMove();
  Seconds(2.5f);
  EXPECT_FALSE(mover->isMoving());
  EXPECT_EQ(listener->ends, 0);
}

TEST_F(Route, LoopingAndPingPongRoutesNeverEnd) {
  for (PathLoop loop : {PathLoop::Loop, PathLoop::PingPong}) {
    mover->loopType = loop;
    mover->StartMove();
    // Ten seconds are 100 units of travel, several times the route's length. The second turn calls
    // StartMove() on a mover that is still under way.
    Seconds(10.f);
    EXPECT_EQ(listener->ends, 0);
    EXPECT_TRUE(mover->isMoving());
  }
}

TEST_F(Route, StopHoldsThePlaceAndFacesTheWay) {
  mover->StartMove();
  Seconds(0.5f);
  EXPECT_NEAR(glm::dot(car->transform().forward(), Vec3(0, 0, 1)), 1.f, 1e-4);
  mover->Stop();
  Vec3 at = car->transform().position();
  Seconds(1.f);
  EXPECT_EQ(car->transform().position(), at);
}

TEST_F(Route, AnExplicitListReplacesTheChildren) {
  auto* p2 = engine.CreateObject("Explicit")->AddComponent<PathContainer>();
  // From the far end straight to the start, without the corner: about 14.1 units, or 1.4 s, so 2 s
  // are enough to arrive.
  p2->waypoints = {path->transform().GetChild(2), path->transform().GetChild(0)};
  mover->SetPath(p2);
  mover->StartMove();
  EXPECT_EQ(car->transform().position(), Vec3(10, 0, 10));
  Seconds(2.f);
  EXPECT_EQ(listener->ends, 1);
  EXPECT_NEAR(car->transform().position().x, 0, 1e-4);
}

TEST_F(Route, TooShortPathWarns) {
  Log::Capture cap;
  // This container has neither children nor a list, so StartMove() has nowhere to go: it warns and
  // leaves the mover at rest.
  auto* p2 = engine.CreateObject("Short")->AddComponent<PathContainer>();
  mover->SetPath(p2);
  mover->StartMove();
  EXPECT_FALSE(mover->isMoving());
  EXPECT_TRUE(cap.Contains(LogLevel::Warning, "at least two waypoints"));
}

}  // namespace
