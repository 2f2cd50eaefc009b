// Vehicles: spawning on their path, wheels, the end of a route; police officers.
#include <gmock/gmock.h>

#include <set>

#include "anim/AnimGraph.h"
#include "gameplay/PoliceController.h"
#include "gameplay/VehicleCreator.h"
#include "gameplay/VehicleMovementHandler.h"
#include "gameplay/people/PeopleFixture.h"
#include "waypoints/PathContainer.h"
#include "waypoints/PathMover.h"

namespace {

using eng::Vec3;

// Drives vehicles and police officers through simulated time and checks what they do to the
// mission. A VehicleCreator gets a template, a path and a delay, makes its car when the engine
// steps, and the car's PathMover then follows the waypoints until the route ends or loops.
// Failures are read from the fixture's hud, which records calls with their time and reason. The
// tests set up the spawner first and step the engine afterwards, so changes made between the two
// still reach the car.
class VehicleTest : public PeopleFixture {
 protected:
  // A straight 30 m road with a waypoint every 10 m.
  eng::PathContainer* Road() {
    eng::SceneObject* path = engine.CreateObject("Road");
    // The waypoints are children of the road at x = 0, 10, 20 and 30, all at z = 5, and they exist
    // before the PathContainer is added.
    for (int i = 0; i < 4; ++i) engine.CreateObject("wp" + std::to_string(i), &path->transform())
                                    ->transform()
                                    .SetPosition({10.f * i, 0, 5});
    return path->AddComponent<eng::PathContainer>();
  }
  // Replaces the scene's car list with one template, so a random pick can only give the car
  // described by the options. Meshes are left out because these tests look at behaviour.
  VehicleCreator* Spawner(people::VehicleOptions o = {}, float delay = 0.f) {
    o.meshes = false;
    gm->mg_AICars = {people::MakeVehicleTemplate(o)};
    eng::SceneObject* go = engine.CreateObject("VehicleSpawn");
    // The batch stays open until the function returns, so the path and the delay are assigned
    // before the creator is started.
    eng::Engine::Batch batch(engine);
    auto* c = go->AddComponent<VehicleCreator>();
    c->_PathForVehicle = Road();
    c->_fDelayToCreate = delay;
    return c;
  }
};

TEST_F(VehicleTest, ASpawnPointStartsItsVehicleOnThePathAfterItsDelay) {
  VehicleCreator* spawner = Spawner({}, 1.5f);
  RunTo(1.45);
  EXPECT_EQ(spawner->createdVehicle(), nullptr);
  // One and a half frames past the delay leaves room for the frame in which the time is reached,
  // whichever way the sum of steps rounds.
  RunTo(1.5 + 1.5 * kDt);
  eng::SceneObject* car = spawner->createdVehicle();
  ASSERT_NE(car, nullptr);
  auto* mover = car->GetComponent<eng::PathMover>();
  EXPECT_TRUE(mover->enabled());
  EXPECT_TRUE(mover->isMoving());
  EXPECT_EQ(mover->pathContainer.get(), spawner->_PathForVehicle.get());
  // At 8 or 9 m/s a car covers about 0.15 m in a frame, so half a metre still means that it began
  // at the first waypoint.
  EXPECT_LT(eng::Distance(car->transform().position(), Vec3(0, 0, 5)), 0.5f);
}

// One row of the table: which cars are on offer, whether the road can be driven, and whether a car
// should come of it.
struct TemplateCase {
  const char* name;
  bool sceneTemplates;  // GameManager has a plain, non-target car in mg_AICars
  bool ownTemplate;     // the level names its own (target) car
  bool pathHasWaypoints;
  bool created;
};

TEST_F(VehicleTest, TheLevelsOwnCarWinsOverTheRandomPick) {
  const TemplateCase cases[] = {
      {"own car among scene cars", true, true, true, true},
      {"own car, the scene has none", false, true, true, true},
      {"random scene car", true, false, true, true},
      {"no car to make", false, false, true, false},
      {"own car, no waypoints", true, true, false, false},
  };
  people::VehicleOptions target;
  target.meshes = false;
  target.isTarget = true;
  target.loopType = eng::PathLoop::Loop;
  for (const TemplateCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Repeated five times because the scene pick is random, and a wrong preference for it could
    // pass a single try.
    for (int i = 0; i < 5; ++i) {
      // Spawner fills mg_AICars with a non-target car and sets a good road. The lines below take
      // away or add what the row asks for, before the step in which the car is made.
      VehicleCreator* spawner = Spawner();
      if (!c.sceneTemplates) gm->mg_AICars.clear();
      if (c.ownTemplate) spawner->vehicleTemplate = people::MakeVehicleTemplate(target);
      if (!c.pathHasWaypoints) spawner->_PathForVehicle = engine.CreateObject("NoRoad")->AddComponent<eng::PathContainer>();
      eng::Log::Capture log;
      Frames(1);
      eng::SceneObject* car = spawner->createdVehicle();
      ASSERT_EQ(car != nullptr, c.created);
      EXPECT_EQ(log.Contains(eng::LogLevel::Error, "no vehicle is created"), !c.created);
      if (!car) continue;
      // Only the level's own car is built as a target here, so this flag tells which of the two
      // templates was used.
      EXPECT_EQ(car->GetComponent<VehicleMovementHandler>()->isTarget, c.ownTemplate);
      EXPECT_TRUE(car->GetComponent<eng::PathMover>()->isMoving());
      eng::Destroy(car);
    }
    // Lets the last destroyed car leave the world before the next row begins.
    Frames(1);
  }
}

TEST_F(VehicleTest, VehiclesDriveAtEightOrNine) {
  // A set drops repeats, so twenty cars must show both speeds and nothing else. If the two are
  // equally likely, twenty equal picks in a row come up about once in 500,000 runs.
  std::set<float> speeds;
  for (int i = 0; i < 20; ++i) {
    VehicleCreator* spawner = Spawner();
    Frames(1);
    speeds.insert(spawner->createdVehicle()->GetComponent<eng::PathMover>()->speed);
  }
  EXPECT_EQ(speeds, (std::set<float>{8.f, 9.f}));
}

// One row of the table: the kind of car, how its route goes on, and whether the mission fails.
struct EndCase {
  const char* name;
  bool isTarget;
  eng::PathLoop loop;
  bool fails;
};

TEST_F(VehicleTest, ReachingTheEndOfARouteThatDoesNotLoopFailsTheMission) {
  const EndCase cases[] = {
      {"target, one way", true, eng::PathLoop::None, true},
      {"not a target, one way", false, eng::PathLoop::None, true},
      {"target, looping", true, eng::PathLoop::Loop, false},
      {"not a target, back and forth", false, eng::PathLoop::PingPong, false},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The recorded calls would otherwise add up over the rows, and the counts below are per row.
    hud->calls.clear();
    people::VehicleOptions o;
    o.isTarget = c.isTarget;
    o.loopType = c.loop;
    VehicleCreator* spawner = Spawner(o);
    Seconds(12);  // 30 m at 8 or 9 m/s, and then some
    // The one-way trip takes 30 / 8 = 3.75 s at most, so 12 s also shows that the failure is
    // reported once and not again on later frames. A looping car passes the end several times in
    // that span.
    EXPECT_EQ(hud->Count("fail"), c.fails ? 1 : 0);
    if (c.fails) {
      EXPECT_EQ(hud->First("fail")->reason, "Enemy Escaped..!!");
    }
    // A car left alive would go on driving during the next row.
    eng::Destroy(spawner->createdVehicle());
    Frames(1);
  }
}

TEST_F(VehicleTest, WheelsTurnEvenWhenTheVehicleIsStopped) {
  VehicleCreator* spawner = Spawner();
  Frames(1);
  auto* handler = spawner->createdVehicle()->GetComponent<VehicleMovementHandler>();
  ASSERT_EQ(handler->_Wheels.size(), 4u);
  spawner->createdVehicle()->GetComponent<eng::PathMover>()->Stop();
  std::vector<eng::Quat> before;
  for (auto* w : handler->_Wheels) before.push_back(w->localRotation());
  Frames(30);  // 0.5 s: 125 degrees
  for (size_t i = 0; i < handler->_Wheels.size(); ++i) {
    // Multiplying by the inverse of the old rotation leaves the turn in the wheel's own frame, so
    // its axis can be compared with the local x axis.
    eng::Quat turn = glm::inverse(before[i]) * handler->_Wheels[i]->localRotation();
    // The angle stays below 180 degrees on purpose of the frame count: past that, the shortest
    // angle between two rotations no longer equals the turn made.
    EXPECT_NEAR(eng::Angle(eng::QuatIdentity(), turn), 125.f, 0.5f);
    // The absolute value accepts a turn in either direction.
    EXPECT_GT(std::abs(glm::axis(turn).x), 0.999f);  // about its own x axis
  }
}

TEST_F(VehicleTest, ATargetVehicleCarriesItsArrowAndTargetColliders) {
  for (bool isTarget : {true, false}) {
    SCOPED_TRACE(isTarget ? "target" : "not a target");
    people::VehicleOptions o;
    o.isTarget = isTarget;
    o.loopType = eng::PathLoop::Loop;
    VehicleCreator* spawner = Spawner(o);
    Frames(1);
    eng::SceneObject* car = spawner->createdVehicle();
    auto* handler = car->GetComponent<VehicleMovementHandler>();
    EXPECT_EQ(handler->isTarget, isTarget);
    EXPECT_EQ(handler->CarArrow != nullptr, isTarget);
    ASSERT_NE(handler->obj_FireEffct, nullptr);
    EXPECT_FALSE(handler->obj_FireEffct->selfActive());
    EXPECT_NE(car->transform().Find("carbody"), nullptr);
    EXPECT_EQ(car->transform().Find("cartarget") != nullptr, isTarget);
    // The tag is the same for both kinds of car, so it cannot be used to tell a target car from
    // another; isTarget does that.
    for (auto* c : car->GetComponentsInChildren<eng::Collider>()) EXPECT_EQ(c->sceneObject().tag, "target");
  }
}

// Builds officers without a path or a scene around them, so that their animation and their effect
// on the mission can be seen alone.
class PoliceTest : public PeopleFixture {
 protected:
  PoliceController* Officer(bool isStand) {
    eng::SceneObject* go = engine.CreateObject("Officer");
    // Keeps the officer's components together until the whole object is built and the controller
    // has been fetched.
    eng::Engine::Batch batch(engine);
    people::BuildPoliceOfficer(*go, isStand, {}, false);
    return go->GetComponent<PoliceController>();
  }
};

TEST_F(PoliceTest, AStandingOfficerStands) {
  auto* standing = Officer(true)->GetComponent<eng::AnimGraph>();
  auto* walking = Officer(false)->GetComponent<eng::AnimGraph>();
  Frames(3);
  EXPECT_EQ(standing->currentState(), "Stand");
  EXPECT_NE(walking->currentState(), "Stand");
}

TEST_F(PoliceTest, ShootingAnOfficerFailsTheMissionASecondLaterEveryTime) {
  PoliceController* officer = Officer(false);
  Frames(1);
  eng::Log::Capture log;
  officer->OnShootByPlayer();
  // The shot is fired between frames, so the engine's time read here is the moment the one-second
  // wait starts.
  double first = engine.time();
  Frames(3);
  EXPECT_EQ(officer->GetComponent<eng::AnimGraph>()->currentState(), "DeadBack");
  EXPECT_EQ(StaticVariables::str_DeathReason, "You Killed Police..!!");
  EXPECT_EQ(log.Count("LF"), 1u);
  // The second shot falls inside the first one's wait. It must neither cancel nor push back the
  // first failure, and it must bring its own.
  RunTo(first + 0.5);
  officer->OnShootByPlayer();
  double second = engine.time();
  RunTo(first + 0.95);
  EXPECT_EQ(hud->Count("fail"), 0);
  RunTo(second + 1.05);
  // This has to be an ASSERT, because the lines below index both recorded calls.
  ASSERT_EQ(hud->Count("fail"), 2);
  EXPECT_NEAR(hud->calls[0].time, first + 1, kDt);
  EXPECT_NEAR(hud->calls[1].time, second + 1, kDt);
  EXPECT_EQ(hud->calls[0].reason, "You Killed Police..!!");
  // The officer's body is a civilian to hit resolution, so the shot reaches it.
  for (auto* c : officer->sceneObject().GetComponentsInChildren<eng::Collider>()) EXPECT_EQ(c->sceneObject().tag, "civilians");
}

}  // namespace
