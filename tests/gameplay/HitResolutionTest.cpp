// Hit resolution: which shots start the bullet camera, vehicles, scenery, police, shots into the
// void, the bullet camera's sequence frame by frame, and the enemies' bullets.
#include "MissionFixture.h"
#include "core/ScriptCommands.h"
#include "gameplay/CameraController.h"
#include "gameplay/GameplayCommands.h"
#include "state/GameVar.h"
#include "nav/NavAgent.h"
#include "nav/NavMeshBuilder.h"
#include "nav/NavMeshSystem.h"

namespace gameplay_test {
namespace {

// One row of the decision table: the shot's circumstances, then whether the bullet camera must run
// and whether the hit must count as a head shot.
struct BulletCameraCase {
  const char* what;
  int level;
  int gun;
  const char* part;  // "Body", or the head collider's name
  int targetsLeft;
  bool bulletCamera;
  bool headShot;
};

// GoogleTest finds this function through the type's namespace and prints the row's text in a
// failure instead of its raw bytes.
void PrintTo(const BulletCameraCase& c, std::ostream* os) { *os << c.what; }

// MissionFixture is already a test class, so the parameter comes in through WithParamInterface;
// TestWithParam would add a second Test base.
class BulletCameraDecision : public MissionFixture, public ::testing::WithParamInterface<BulletCameraCase> {};

// The bullet camera needs one target left and a hit value that reaches the target's health. A head
// counts half as much again: on level 20 the health is 110, so rifle 4 falls short on the body
// with 80 but reaches it on the head with 120.
TEST_P(BulletCameraDecision, ByRifleLevelPartAndTargetsLeft) {
  const BulletCameraCase& c = GetParam();
  BuildMission(c.level, c.gun, 7);
  // Set after BuildMission, so that the row's count is the one in force when the shot is judged.
  manager->mi_totalTargetToHit = c.targetsLeft;
  const bool head = std::string(c.part) != "Body";
  // The last argument names the head collider. A body row keeps the usual "Head", and a head row
  // passes its own name, such as Spine_Neck.
  RecordingAI* person = Person("Target", 10.f, true, head ? c.part : "Head");
  auto* animator = person->GetComponent<eng::AnimGraph>();
  Frames(1);
  AimAt(*Part(person, c.part));
  Shoot();

  EXPECT_EQ(BulletCameraRunning(), c.bulletCamera);
  if (!c.bulletCamera) {
    ASSERT_EQ(person->hits.size(), 1u) << "applied at once";
    EXPECT_EQ(person->hits[0].head, c.headShot);
    // No call to stop or start the person may have been made: without the bullet camera the scene
    // goes on.
    EXPECT_TRUE(person->movement.empty());
    EXPECT_TRUE(animator->enabled());
    EXPECT_TRUE(inGameUI->selfActive());
    return;
  }
  EXPECT_TRUE(person->hits.empty()) << "applied when the bullet arrives";
  EXPECT_EQ(person->movement, std::vector<bool>{false});
  EXPECT_FALSE(animator->enabled()) << "the scene is frozen";
  EXPECT_FALSE(inGameUI->selfActive());
  // The limit makes a bullet that never arrives fail the test instead of hanging it.
  ASSERT_TRUE(RunUntil([&] { return !person->hits.empty(); }, 600));
  EXPECT_EQ(person->hits[0].head, c.headShot);
  EXPECT_EQ(person->hits[0].part, c.part);
}

// Bullet-hit values: rifle 1 20, rifle 2 40, rifle 4 80, rifle 12 250. Health: level x 5 + 10.
INSTANTIATE_TEST_SUITE_P(
    Table, BulletCameraDecision,
    ::testing::Values(BulletCameraCase{"rifle 1 body on level 1 (20 >= 15)", 1, 1, "Body", 1, true, false},
                      BulletCameraCase{"rifle 1 head on level 1 (30 >= 15)", 1, 1, "Head", 1, true, true},
                      BulletCameraCase{"rifle 1 head on level 5 (30 < 35)", 5, 1, "Head", 1, false, true},
                      BulletCameraCase{"rifle 1 body on level 5 (20 < 35)", 5, 1, "Body", 1, false, false},
                      BulletCameraCase{"rifle 2 body on level 5 (40 >= 35)", 5, 2, "Body", 1, true, false},
                      BulletCameraCase{"two targets left", 1, 1, "Body", 2, false, false},
                      BulletCameraCase{"a neck is a head: rifle 4 on level 20 (120 >= 110)", 20, 4, "Spine_Neck", 1,
                                       true, true},
                      BulletCameraCase{"rifle 4 body on level 20 (80 < 110)", 20, 4, "Body", 1, false, false},
                      BulletCameraCase{"rifle 12 body on level 20 (250 >= 110)", 20, 12, "Body", 1, true, false}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Level 1 with rifle 1: a body hit of 20 beats the health of 15. A living target hit here is
// strong enough for the bullet camera, so the other conditions decide.
class HitResolution : public MissionFixture {
 protected:
  void SetUp() override {
    BuildMission(1, 1, 1);
    Frames(1);
  }
};

// The same vehicle as in the next test, hit on the body instead of the target part. The hit must
// then apply at once.
TEST_F(HitResolution, LastTargetVehicleByItsTargetPartStartsTheBulletCameraByItsBodyNot) {
  Vehicle car = Car("Car", 20.f, true);
  Vehicle other = Car("Other", 30.f, false, 5.f);
  Frames(1);
  AimAt(*car.bodyPart);
  Shoot();
  EXPECT_FALSE(BulletCameraRunning());
  // The rigid body is added by the hit, so its presence tells whether the hit has been applied.
  EXPECT_NE(car.root->GetComponent<eng::RigidBody>(), nullptr);
  EXPECT_TRUE(other.mover->enabled()) << "nothing else is frozen";
}

TEST_F(HitResolution, LastTargetVehicleByItsTargetPartStartsTheBulletCamera) {
  Vehicle car = Car("Car", 20.f, true);
  Vehicle other = Car("Other", 30.f, false, 5.f);
  // Two points 40 units apart keep the other car on its way for the whole test.
  const char* names[] = {"p0", "p1"};
  SceneObject* pathObj = engine.CreateObject("Path");
  for (int i = 0; i < 2; ++i)
    engine.CreateObject(names[i], &pathObj->transform())->transform().SetPosition(Vec3(5.f, 0.f, 30.f + 40.f * i));
  auto* path = pathObj->AddComponent<eng::PathContainer>();
  other.mover->SetPath(path);
  other.mover->StartMove();
  Frames(2);
  // Must hold before the shot, or the check that it stopped would pass on a car that never moved.
  ASSERT_TRUE(other.mover->isMoving());
  AimAt(*car.targetPart);
  Shoot();
  EXPECT_TRUE(BulletCameraRunning());
  EXPECT_FALSE(other.mover->isMoving()) << "every path mover stops";
  EXPECT_EQ(car.root->GetComponent<eng::RigidBody>(), nullptr) << "applied on arrival";
  // Until the bullet arrives the car is untouched; the rigid body appearing marks the arrival, and
  // the target is counted off by then.
  ASSERT_TRUE(RunUntil([&] { return car.root->GetComponent<eng::RigidBody>() != nullptr; }, 600));
  EXPECT_EQ(manager->mi_totalTargetToHit, 0);
}

TEST_F(HitResolution, TargetVehicleStopsBurnsLosesItsArrowAndCompletesTheMission) {
  // Opened before the shot, as the message checked below is logged during it.
  eng::Log::Capture log;
  Vehicle car = Car("Car", 20.f, true);
  Frames(1);
  AimAt(*car.bodyPart);
  Shoot();
  const double hitAt = now();
  auto* rb = car.root->GetComponent<eng::RigidBody>();
  ASSERT_NE(rb, nullptr);
  EXPECT_FLOAT_EQ(rb->mass, 10.f);
  EXPECT_TRUE(car.fire->selfActive());
  EXPECT_FALSE(car.arrow->selfActive());
  EXPECT_TRUE(log.Contains("SHooting CAR"));
  const float startY = car.root->transform().position().y;
  Frames(3);
  EXPECT_GT(car.root->transform().position().y, startY) << "thrown up by the hit";
  ASSERT_TRUE(RunUntil([&] { return !ui->completeAt.empty(); }, 400));
  // The mission completes 4 seconds after the hit. The condition is polled once a frame, so the
  // time may be off by one frame, plus a little for rounding.
  EXPECT_NEAR(ui->completeAt[0] - hitAt, 4.0, kDt + 1e-6);
}

TEST_F(HitResolution, NonTargetVehicleFailsTheMissionOnceAfterTwoSeconds) {
  Vehicle car = Car("PoliceCar", 20.f, false);
  Frames(1);
  AimAt(*car.bodyPart);
  Shoot();
  const double hitAt = now();
  EXPECT_EQ(StaticVariables::str_DeathReason, "You Shot Police..!!");
  EXPECT_TRUE(car.arrow->selfActive());
  // The target is still outstanding: a wrong vehicle does not count towards the mission.
  EXPECT_EQ(manager->mi_totalTargetToHit, 1);
  // Gives the rifle time to be ready, so that the second shot really is fired.
  Frames(20);
  AimAt(*car.targetPart);
  Shoot();  // the body now carries its rigid body: a second hit changes nothing
  ASSERT_TRUE(RunUntil([&] { return !ui->failAt.empty(); }, 200));
  EXPECT_NEAR(ui->failAt[0] - hitAt, 2.0, kDt + 1e-6);
  // Waits well past another two seconds, so a second failure started by the second hit would show
  // up.
  Frames(300);
  EXPECT_EQ(ui->failAt.size(), 1u);
  EXPECT_TRUE(ui->completeAt.empty());
}

TEST_F(HitResolution, ScenerySurfacesGetABulletHoleAndAnImpact) {
  SceneObject* wall = engine.CreateObject("Wall");
  wall->transform().SetPosition(Vec3(0.f, kEye, 8.f));
  // The wall is centred at z = 8 and is 0.2 thick, so the face towards the shooter lies at 7.9,
  // where the hole is expected.
  wall->AddComponent<eng::BoxCollider>()->size = Vec3(4.f, 4.f, 0.2f);
  int holes = 0, effects = 0;
  // The two callbacks count how often a hole and an effect are made; each must happen once for one
  // shot.
  ray->impactnormal = [&](SceneObject&) { ++holes; };
  ray->impactEffect = [&](SceneObject&) { ++effects; };
  Frames(1);
  AimAt(*wall);
  Shoot();
  ASSERT_EQ(holes, 1);
  ASSERT_EQ(effects, 1);
  eng::Transform* hole = wall->transform().Find("BulletShot");
  ASSERT_NE(hole, nullptr);
  EXPECT_EQ(hole->localScale(), Vec3(4.f));
  EXPECT_NEAR(glm::dot(hole->up(), Vec3(0.f, 0.f, -1.f)), 1.f, 1e-4f) << "up along the surface normal";
  EXPECT_NEAR(hole->position().z, 7.9f, 1e-3f);
  // The hole and the impact both hang on the wall, so they would move along with it.
  EXPECT_EQ(wall->transform().childCount(), 2u);
}

TEST_F(HitResolution, AShotIntoTheVoidStillUsesACartridge) {
  eng::Log::Capture log;
  const int before = shooter->currentammo;
  // Almost straight up, where nothing stands in the way.
  rayObject->transform().LookAt(Vec3(0.f, 100.f, 1.f));
  Shoot();
  EXPECT_EQ(shooter->currentammo, before - 1);
  // This text is logged when the ray meets something, so its absence shows that the shot really
  // missed.
  EXPECT_FALSE(log.Contains("---- Ray Hit"));
}

TEST_F(HitResolution, CiviliansAndPoliceReceiveTheirHits) {
  eng::Log::Capture log;
  RecordingAI* civilian = Person("Civilian", 10.f, false);
  SceneObject* officer = engine.CreateObject("Officer");
  officer->transform().SetPosition(Vec3(4.f, 0.f, 10.f));
  auto* police = officer->AddComponent<RecordingPolice>();
  SceneObject* torso = engine.CreateObject("Torso", &officer->transform());
  torso->transform().SetLocalPosition(Vec3(0.f, 0.9f, 0.f));
  // The collider carries the target tag, but neither it nor the officer has an AIHandler. The tag
  // alone must not start the bullet camera.
  torso->tag = "target";
  torso->AddComponent<eng::BoxCollider>()->size = Vec3(0.6f, 1.2f, 0.4f);
  Frames(1);

  AimAt(*Part(civilian, "Body"));
  Shoot();
  EXPECT_FALSE(BulletCameraRunning()) << "a civilian is no target";
  ASSERT_EQ(civilian->hits.size(), 1u);
  EXPECT_TRUE(log.Contains("---- Ray Hit :::: Body::::civilians"));

  // Lets the rifle get ready again, or the second shot would not count.
  Frames(20);
  AimAt(*torso);
  Shoot();
  EXPECT_EQ(police->shots, 1);
  EXPECT_FALSE(BulletCameraRunning()) << "no AIHandler: no bullet camera";
}

// The whole bullet camera, frame by frame: the bullet leaves with the follow camera looking at it,
// the chase starts 0.75 s later, the hit is applied on arrival with the camera stepped back, the
// rifle is ready 3 s after that and the bullet is removed 0.1 s later still.
TEST_F(HitResolution, BulletCameraSequenceTimings) {
  eng::Log::Capture log;
  RecordingAI* person = Person("Target", 15.f);
  CameraSmoothFollow* follow = CameraSmoothFollow::_instance;
  ASSERT_NE(follow, nullptr);
  Frames(1);
  AimAt(*Part(person, "Body"));
  // Trigger pressed and released by hand with one frame between, so that shotAt is read right
  // after the release.
  manager->CheckFire(true);
  Frames(1);
  manager->CheckFire(false);
  const double shotAt = now();

  ASSERT_TRUE(BulletCameraRunning());
  SceneObject* bullet = shooter->obj_BullettoFollow.get();
  ASSERT_NE(bullet, nullptr);
  auto* control = bullet->GetComponent<BulletControl>();
  // While it waits, the bullet hangs on the same parent as the muzzle position and creeps along at
  // speed 3.
  EXPECT_EQ(bullet->transform().parent(), shooter->BulletPosition->parent());
  EXPECT_FLOAT_EQ(control->_speed, 3.f);
  EXPECT_TRUE(followCamera->enabled());
  EXPECT_EQ(follow->mMode, eCameraMode::MoveCamera);
  EXPECT_EQ(follow->target.get(), bullet);
  EXPECT_NEAR(glm::distance(follow->transform().position(), shooter->CameraPosition->position()), 0.f, 1e-4f);
  EXPECT_FALSE(shooter->Is_ReadyShoot);

  // The change of mode marks the start of the chase. At that moment the bullet is cut loose from
  // the rifle and goes from speed 3 to 60.
  ASSERT_TRUE(RunUntil([&] { return follow->mMode == eCameraMode::CP3; }, 120));
  EXPECT_NEAR(now() - shotAt, 0.75, kDt + 1e-6);
  EXPECT_EQ(bullet->transform().parent(), nullptr);
  EXPECT_FLOAT_EQ(control->_speed, 60.f);
  EXPECT_FALSE(shooter->Is_ReadyShoot) << "the shot's own ready timer was cancelled";
  EXPECT_TRUE(person->hits.empty());

  // onHit marks the arrival. The hit on the person and the camera's step back must both have
  // happened by then.
  ASSERT_TRUE(RunUntil([&] { return control->onHit; }, 600));
  const double arrivedAt = now();
  EXPECT_EQ(person->hits.size(), 1u);
  EXPECT_EQ(follow->mMode, eCameraMode::StaticCamera);
  EXPECT_EQ(follow->target.get(), Part(person, "Body"));
  EXPECT_GT(glm::distance(follow->transform().position(), Part(person, "Body")->transform().position()), 14.f)
      << "stepped back to watch";
  EXPECT_TRUE(log.Contains("-- Bullet Destroyed--::Body"));
  EXPECT_TRUE(log.Contains("On Hit"));
  EXPECT_FALSE(control->isMoveBullet);

  // The wait runs from the arrival, not from the shot. When it ends the follow camera has been
  // switched off and has let go of its target.
  ASSERT_TRUE(RunUntil([&] { return shooter->Is_ReadyShoot; }, 400));
  EXPECT_NEAR(now() - arrivedAt, 3.0, kDt + 0.02 + 1e-6);
  EXPECT_FALSE(shooter->isBulletMoving);
  EXPECT_FALSE(followCamera->enabled());
  EXPECT_FALSE(follow->isCameraMovement);
  EXPECT_EQ(follow->target.get(), nullptr);
  const double readyAt = now();
  // Taken while the bullet still exists. The reference turns null when the object is destroyed,
  // whereas the raw pointer would dangle.
  eng::Ref<SceneObject> gone(bullet);
  ASSERT_TRUE(RunUntil([&] { return !gone; }, 60));
  EXPECT_NEAR(now() - readyAt, 0.1, kDt + 1e-6);
  EXPECT_FALSE(inGameUI->selfActive()) << "the HUD stays hidden";
}

TEST_F(HitResolution, BulletCameraFreezesWalkersAndStopsTheTarget) {
  eng::NavMeshGeometry floor;
  // A flat floor of 40 x 40 units, baked and loaded before any agent is added, so that the walker
  // has a surface to find its path on.
  floor.AddFloor(-20, -20, 20, 20, 0);
  eng::NavMeshBuildSettings settings;
  settings.cellSize = 0.2f;
  auto baked = eng::NavMeshBuilder::Build(floor, settings);
  ASSERT_TRUE(baked.has_value());
  ASSERT_TRUE(nav->Load(*baked));
  RecordingAI* person = Person("Target", 10.f);
  auto* targetAgent = person->sceneObject().AddComponent<eng::NavAgent>();
  SceneObject* walker = engine.CreateObject("Walker");
  walker->transform().SetPosition(Vec3(8.f, 0.f, 4.f));
  auto* walkerAgent = walker->AddComponent<eng::NavAgent>();
  Frames(2);
  // Sixteen units to walk, so after the five frames below it is still under way when the shot
  // falls.
  ASSERT_TRUE(walkerAgent->SetDestination(Vec3(-8.f, 0.f, 4.f)));
  Frames(5);
  AimAt(*Part(person, "Body"));
  Shoot();
  ASSERT_TRUE(BulletCameraRunning());
  // The two are halted differently: the target's agent is disabled, the walker's is stopped.
  EXPECT_FALSE(targetAgent->enabled());
  EXPECT_TRUE(walkerAgent->isStopped());
}

TEST_F(HitResolution, AimCommandTurnsTheViewAndTheRayFollowsItToAHeadOrABody) {
  // Has to come before the lookup of "aim" below.
  RegisterGameplayCommands();
  GameVar::GameControlles = GameVar::kMouseDrag;
  SceneObject* lookObj = engine.CreateObject("LookCamera");
  lookObj->transform().SetPosition(Vec3(0.f, kEye, 0.f));
  lookObj->AddComponent<eng::Camera>();
  auto* look = lookObj->AddComponent<CameraController>();
  // The ray rides on the view, from its centre, as in the city scenes.
  rigs[0]->transform().SetParent(&lookObj->transform());
  rigs[0]->transform().SetLocalPosition(Vec3(0.f));
  manager->mi_totalTargetToHit = 3;  // no bullet camera
  RecordingAI* person = Person("Target", 10.f);
  // Six across and ten ahead is a turn of about 31 degrees: more than the 20 asked for below, and
  // sin 31 = 0.51 just passes the check on the view's direction.
  person->transform().SetPosition(Vec3(6.f, 0.f, 10.f));
  Frames(1);
  const auto* aim = eng::ScriptCommands::Find("aim");
  ASSERT_NE(aim, nullptr);
  struct Case {
    std::vector<std::string> args;
    const char* part;  // null: the command fails with `error`
    const char* error;
  };
  // Without a part the command aims at the body. The last row lies straight behind, and a turn of
  // 180 is outside the -100 to 80 the look control allows.
  const Case cases[] = {
      {{"Target", "head"}, "Head", ""},
      {{"Target"}, "Body", ""},
      {{"Target", "body"}, "Body", ""},
      {{"Nobody"}, nullptr, "aim: no active object named 'Nobody'"},
      {{"Target", "knee"}, nullptr, "aim: expected NAME [head|body], got 'knee'"},
      {{"HUD", "head"}, nullptr, "aim: 'HUD' has no head collider"},
      {{"Behind"}, nullptr, "aim: 'Behind' lies beyond the look limits (turn 180.0, -3.4)"},
  };
  // Must exist before the loop reaches its row, or the command would report an unknown name
  // instead of the look limits.
  Person("Behind", -10.f);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
    // Hits add up over the cases, so the list is emptied for the count of one below.
    person->hits.clear();
    eng::CommandResult r = aim->handler(c.args);
    EXPECT_EQ(r.ok, c.part != nullptr);
    if (!c.part) {
      EXPECT_EQ(r.error, c.error);
      // A failed command fires no shot, so the failing rows use no cartridge and leave the last
      // hit as it was.
      continue;
    }
    EXPECT_GT(look->rotationX, 20.f) << "the view is asked to turn right";
    // The local rotation stays neutral because the turn comes from the parent, the look camera.
    EXPECT_EQ(rayObject->transform().localRotation(), eng::QuatIdentity()) << "nothing turns the ray itself";
    Frames(1);
    EXPECT_GT(lookObj->transform().forward().x, 0.5f) << "look control turned the view";
    Frames(14);  // the rifle is ready again
    Shoot();
    ASSERT_EQ(person->hits.size(), 1u);
    EXPECT_EQ(person->hits[0].part, c.part);
  }
  const nlohmann::json dump = eng::StateDump::Build();
  // "Body" comes from the third row, the last one to fire. Three rows fired one cartridge each, so
  // 17 left means the magazine started with 20.
  EXPECT_EQ(dump["raycastfire"]["lastHit"], "Body");
  EXPECT_EQ(dump["GameManager"]["mi_totalTargetToHit"], 3);
  EXPECT_EQ(dump["genericShooter"]["currentammo"], 17);
}

// What the bullet meets and in which state, then the health left and whether the bullet is gone.
struct EnemyBulletCase {
  eGameState state;
  const char* bodyName;
  bool withController;
  float healthAfter;
  bool bulletRemoved;
};

// During play a bullet disappears on any contact but takes 20 health only from a body named Player
// or PlayerBody. Outside play it neither hurts nor disappears.
TEST_F(HitResolution, EnemyBulletsHurtOnlyDuringPlay) {
  const EnemyBulletCase cases[] = {
      {eGameState::GamePlay, "Player", true, 80.f, true},
      {eGameState::GamePlay, "PlayerBody", true, 80.f, true},
      {eGameState::GamePlay, "Crate", true, 100.f, true},
      {eGameState::GamePlay, "Player", false, 100.f, true},
      {eGameState::None, "Player", true, 100.f, false},
      {eGameState::LevelFail, "Player", true, 100.f, false},
      {eGameState::LevelWin, "Player", true, 100.f, false},
  };
  float x = 0.f;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.bodyName) + " in state " + std::to_string(static_cast<int>(c.state)));
    // Each case gets its own place ten units along, since bodies and bullets left over from
    // earlier cases stay in the scene.
    x += 10.f;
    StaticVariables::mGameState = c.state;
    SceneObject* body = engine.CreateObject(c.bodyName);
    body->transform().SetPosition(Vec3(x, 0.f, -20.f));
    body->AddComponent<eng::CapsuleCollider>();
    playercontroller* pc = c.withController ? body->AddComponent<playercontroller>() : nullptr;
    SceneObject* bullet = engine.CreateObject("EnemyBullet");
    // Starts three units from the body and is moved onto it after a few frames, so the contact
    // begins while the bullet is already active.
    bullet->transform().SetPosition(Vec3(x, 0.f, -17.f));
    bullet->AddComponent<eng::SphereCollider>()->isTrigger = true;
    bullet->AddComponent<eng::RigidBody>()->isKinematic = true;
    bullet->AddComponent<EnemyBulletController>();
    // Tells afterwards whether the bullet was removed, without touching the raw pointer, which may
    // be dead by then.
    eng::Ref<SceneObject> alive(bullet);
    Frames(3);
    bullet->transform().SetPosition(Vec3(x, 0.f, -20.f));
    Frames(3);
    // The row without a controller has no health to read, so there its healthAfter is not used.
    if (pc) {
      EXPECT_FLOAT_EQ(pc->hitpoints, c.healthAfter);
    }
    EXPECT_EQ(!alive, c.bulletRemoved);
  }
}

}  // namespace
}  // namespace gameplay_test
