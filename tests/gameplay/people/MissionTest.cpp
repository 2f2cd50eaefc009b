// The people and vehicles under the mission's own hit resolution: shots cast as rays by
// raycastfire reach the person's parts, the bullet camera freezes the last target, and shots on
// vehicles count target vehicles.
#include <gmock/gmock.h>

#include "anim/AnimGraph.h"
#include "gameplay/PoliceController.h"
#include "gameplay/VehicleCreator.h"
#include "gameplay/VehicleMovementHandler.h"
#include "gameplay/people/PeopleFixture.h"
#include "gameplay/raycastfire.h"
#include "physics/Collider.h"
#include "physics/Physics.h"
#include "physics/RigidBody.h"
#include "waypoints/PathContainer.h"
#include "waypoints/PathMover.h"

namespace {

using eng::Vec3;

class MissionTest : public PeopleFixture {
 protected:
  // Inaccuracy is set to 0 so the ray leaves exactly along the gun's facing; otherwise a shot
  // aimed at a small part could land on its neighbour and change the damage the tests count.
  MissionTest() {
    StaticVariables::iSelectedGun(1);
    gun = engine.CreateObject("RayFirer")->AddComponent<raycastfire>();
    gun->inaccuracy = 0.f;
  }
  // Fires one shot from 12 m away at the centre of `part`'s collider.
  void ShootAt(eng::SceneObject& part) {
    // The aim point is the centre of the collider's bounds rather than the object's origin, so the
    // ray passes through the part wherever its pivot lies. With the centre at (0, 1, 0) the gun
    // stands at (0, 1, -12) and looks along +z.
    Vec3 target = part.GetComponent<eng::Collider>()->bounds().center;
    gun->transform().SetPosition(target + Vec3(0, 0, -12));
    gun->transform().LookAt(target);
    // No frame runs between moving the gun or its target and firing, so the moved transforms are
    // handed to the physics world here; otherwise the ray would be tested against older poses.
    eng::Physics::SyncTransforms();
    gun->fire();
  }
  static eng::SceneObject& Part(eng::SceneObject& root, const std::string& name) {
    eng::Transform* t = root.transform().FindDeep(name);
    EXPECT_NE(t, nullptr) << name;
    return t->sceneObject();
  }
  raycastfire* gun = nullptr;
};

// The health calculation has to come before Spawn, because a person takes its health when it is
// created. A target count of 2 keeps this person from being the last target, so damage lands at
// once instead of waiting for the bullet camera. Health goes 110, 80, 60, 30: a neck hit costs 30
// like the head, a body hit 20.
TEST_F(MissionTest, ARayReachesTheHeadOrTheBodyOfAPerson) {
  StaticVariables::iCurrentLevel(20);
  gm->EnemyHealthCalculation();
  gm->mi_totalTargetToHit = 2;
  AIHandler* ai = Spawn(true, Wait());
  ShootAt(Part(ai->sceneObject(), "head"));
  EXPECT_EQ(ai->_AIHealth, 110 - 30);
  ShootAt(Part(ai->sceneObject(), "body"));
  EXPECT_EQ(ai->_AIHealth, 110 - 30 - 20);
  ShootAt(Part(ai->sceneObject(), "neck"));
  EXPECT_EQ(ai->_AIHealth, 110 - 30 - 20 - 30);
  // The head hit leaves a child named "Blood" under the part that was struck.
  EXPECT_EQ(Part(ai->sceneObject(), "head").transform().Find("Blood")->sceneObject().name, "Blood");
}

// With one target left, a hit is held back: the shot only stops the person, and the death and the
// count follow when OnAIShoot is called.
TEST_F(MissionTest, TheLastTargetIsFrozenForTheBulletCameraAndDiesOnArrival) {
  gm->mi_totalTargetToHit = 1;
  AIHandler* ai = Spawn(true, {{Point({0, 0, 8}), eANIMATIONSTATE::Walk, 0.f, false}});
  // The first route step is due 0.1 s after Spawn returns, so by now the person is walking and the
  // unchanged position below shows a real stop.
  Seconds(0.5);
  ShootAt(Part(ai->sceneObject(), "body"));
  auto* animator = ai->GetComponent<eng::AnimGraph>();
  EXPECT_FALSE(animator->enabled());
  EXPECT_FALSE(ai->_agent->enabled());
  EXPECT_FALSE(ai->isDead);  // the hit waits for the bullet
  Vec3 frozen = ai->transform().position();
  Seconds(0.5);
  EXPECT_EQ(ai->transform().position(), frozen);

  gun->OnAIShoot();  // the bullet arrives
  // No frame runs between the call and this reading, so it is the exact game time of the hit.
  // Completion is due 4 s later, and the extra 0.05 s below is three frames of slack.
  double arrival = engine.time();
  EXPECT_TRUE(ai->isDead);
  EXPECT_TRUE(animator->enabled());  // so the fall plays
  EXPECT_EQ(gm->mi_totalTargetToHit, 0);
  RunTo(arrival + 4.05);
  ASSERT_EQ(hud->Count("complete"), 1);
  EXPECT_NEAR(hud->First("complete")->time, arrival + 4, kDt);
}

// An officer's death is reported with a delay, so the test runs just over a second before reading
// the HUD. The reason text differs from the one for a vehicle that is no target.
TEST_F(MissionTest, ShootingAnOfficerThroughTheRayFailsTheMission) {
  eng::SceneObject* go = engine.CreateObject("Officer");
  {
    eng::Engine::Batch batch(engine);
    people::BuildPoliceOfficer(*go, true, {}, false);
  }
  Frames(2);
  ShootAt(Part(*go, "body"));
  RunTo(engine.time() + 1.05);
  ASSERT_EQ(hud->Count("fail"), 1);
  EXPECT_EQ(hud->First("fail")->reason, "You Killed Police..!!");
}

class MissionVehicleTest : public MissionTest {
 protected:
  // Builds a road, lets a VehicleCreator put one vehicle on it and returns that vehicle. The car
  // list is replaced by a single template, so the spawner has nothing else to choose.
  eng::SceneObject* Car(bool isTarget) {
    people::VehicleOptions o;
    o.meshes = false;
    o.isTarget = isTarget;
    o.loopType = eng::PathLoop::Loop;
    gm->mg_AICars = {people::MakeVehicleTemplate(o)};
    eng::SceneObject* road = engine.CreateObject("Road");
    // The points lie at x = 0, 12 and 24 and become children of the road before its PathContainer
    // is added.
    for (int i = 0; i < 3; ++i)
      engine.CreateObject("wp", &road->transform())->transform().SetPosition({12.f * i, 0, 10});
    eng::SceneObject* at = engine.CreateObject("VehicleSpawn");
    VehicleCreator* spawner;
    {
      eng::Engine::Batch batch(engine);
      spawner = at->AddComponent<VehicleCreator>();
      spawner->_PathForVehicle = road->AddComponent<eng::PathContainer>();
    }
    // Thirty frames are half a second, time for the spawner to create the vehicle.
    Frames(30);
    return spawner->createdVehicle();
  }
};

// The count drops from 2 to 1 on the first hit and stays there on the second, though that one
// strikes another part. The 5 s wait outlasts the 4 s completion delay, so an empty HUD log shows
// that one remaining target keeps the mission open.
TEST_F(MissionVehicleTest, AShotTargetVehicleCountsOnceAndStops) {
  gm->mi_totalTargetToHit = 2;
  eng::SceneObject* car = Car(true);
  auto* handler = car->GetComponent<VehicleMovementHandler>();
  ShootAt(Part(*car, "cartarget"));
  EXPECT_EQ(gm->mi_totalTargetToHit, 1);
  EXPECT_FALSE(handler->CarArrow->selfActive());
  EXPECT_TRUE(handler->obj_FireEffct->selfActive());
  EXPECT_FALSE(car->GetComponent<eng::PathMover>()->isMoving());
  EXPECT_NE(car->GetComponent<eng::RigidBody>(), nullptr);
  Frames(5);
  ShootAt(Part(*car, "carbody"));
  EXPECT_EQ(gm->mi_totalTargetToHit, 1);
  Seconds(5);
  EXPECT_TRUE(hud->calls.empty());
}

// Unlike a person, the last vehicle needs no OnAIShoot: the count is 0 as soon as the shot
// returns. Only the completion screen comes later.
TEST_F(MissionVehicleTest, TheBodyOfTheLastTargetVehicleCompletesTheMissionAtOnce) {
  gm->mi_totalTargetToHit = 1;
  eng::SceneObject* car = Car(true);
  ShootAt(Part(*car, "carbody"));
  double hit = engine.time();
  EXPECT_EQ(gm->mi_totalTargetToHit, 0);
  RunTo(hit + 4.05);
  EXPECT_EQ(hud->Count("complete"), 1);
}

// A wrong vehicle leaves the target count alone and ends the mission through the fail screen,
// which has appeared by 2.05 s after the shot.
TEST_F(MissionVehicleTest, ShootingAVehicleThatIsNoTargetFailsTheMission) {
  gm->mi_totalTargetToHit = 1;
  eng::SceneObject* car = Car(false);
  ShootAt(Part(*car, "carbody_cabin"));
  EXPECT_EQ(gm->mi_totalTargetToHit, 1);
  RunTo(engine.time() + 2.05);
  ASSERT_EQ(hud->Count("fail"), 1);
  EXPECT_EQ(hud->First("fail")->reason, "You Shot Police..!!");
}

}  // namespace
