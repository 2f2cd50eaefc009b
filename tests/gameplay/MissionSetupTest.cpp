// Mission set-up: targets' health and level content by level, the rifle placed at the firing
// point, the instance fields, the fire button, and the count of targets that completes a mission.
#include "MissionFixture.h"

namespace gameplay_test {
namespace {

class MissionSetup : public MissionFixture {};

TEST_F(MissionSetup, LevelGivesEnemyHealthAndContentIndex) {
  // The expected health is 10 plus 5 for each level: level 1 gives 15, level 5 gives 35 and level
  // 20 gives 110.
  struct Case {
    int level;
    int health;
    int content;
  };
  // Level 20 is the seventh content of "City01_Baking 1"; 16 the sixth; 2 the first of its scene.
  const Case cases[] = {{1, 15, 0}, {2, 20, 0}, {5, 35, 1}, {16, 90, 5}, {19, 105, 6}, {20, 110, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    StaticVariables::iCurrentLevel(c.level);
    SceneObject* contents[7];
    GameManager* gm;
    {
      // The batch holds back the manager's creation call until its content list is filled; the
      // check at the end of the block shows that it has not run yet.
      eng::Engine::Batch batch(engine);
      for (auto*& g : contents) {
        g = engine.CreateObject("content");
        g->SetActive(false);
        g->AddComponent<LevelData>();
      }
      gm = engine.CreateObject("gm")->AddComponent<GameManager>();
      gm->mg_Levels.assign(std::begin(contents), std::end(contents));
      EXPECT_EQ(GameManager::_instance, nullptr) << "set only when created";
    }
    // No frame has run since the batch ended, so health, instance and active content all come from
    // creation and not from the start.
    EXPECT_EQ(StaticVariables::i_EnemyHealth, c.health);
    EXPECT_EQ(GameManager::_instance, gm);
    EXPECT_EQ(gm->getLevelNo(), c.content);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(contents[i]->selfActive(), i == c.content) << i;
    ASSERT_NE(LevelData::Instance, nullptr);
    EXPECT_EQ(&LevelData::Instance->sceneObject(), contents[c.content]);
    // Every case uses the same engine, so the old scene is destroyed, a frame lets that take
    // effect, and the instance fields are cleared; otherwise the next case would find the
    // manager's instance already set.
    for (auto* g : contents) engine.Destroy(g);
    engine.Destroy(&gm->sceneObject());
    Frames(1);
    ResetGameplayStatics();
  }
}

TEST_F(MissionSetup, LevelInNoListPlaysTheFirstContent) {
  StaticVariables::iCurrentLevel(42);
  // Made outside the engine, so it gets no creation call; getLevelNo needs only the current level.
  GameManager gmProbe;
  EXPECT_EQ(gmProbe.getLevelNo(), 0);
}

TEST_F(MissionSetup, SelectedRifleAndRigStandUprightAtTheFiringPointHeading) {
  StaticVariables::iCurrentLevel(3);
  StaticVariables::iSelectedGun(4);
  SceneObject* content;
  SceneObject* point;
  std::vector<SceneObject*> gunList, rigList;
  {
    eng::Engine::Batch batch(engine);
    content = engine.CreateObject("content");
    content->SetActive(false);
    point = engine.CreateObject("point", &content->transform());
    point->transform().SetPosition(Vec3(12.f, 7.f, -3.f));
    // A pitch of 30 and a yaw of 90: the rig must take over only the yaw, which turns its forward
    // from +Z to +X and leaves its up vertical.
    point->transform().SetEulerAngles(Vec3(30.f, 90.f, 0.f));
    content->AddComponent<LevelData>()->_playerPoint = &point->transform();
    for (int n = 1; n <= 30; ++n) {
      SceneObject* rig = engine.CreateObject("rig");
      rig->SetActive(false);
      SceneObject* g = engine.CreateObject("gun", &rig->transform());
      g->SetActive(false);
      rigList.push_back(rig);
      gunList.push_back(g);
    }
    auto* gm = engine.CreateObject("gm")->AddComponent<GameManager>();
    gm->mg_Levels = {content};
    gm->mg_PlayerGuns = gunList;
    gm->mg_PlayerGunsParent = rigList;
  }
  // The batch has ended, so the manager is created but not yet started; the frame below starts it.
  EXPECT_FALSE(rigList[3]->selfActive()) << "the rifle is switched on when started, not when created";
  Frames(1);
  // Rifle 4 is entry 3 of both lists, the only one to be switched on.
  EXPECT_EQ(GameManager::_instance->mi_SelectedGun, 4);
  for (int i = 0; i < 30; ++i) {
    EXPECT_EQ(rigList[i]->selfActive(), i == 3) << i;
    EXPECT_EQ(gunList[i]->selfActive(), i == 3) << i;
  }
  const eng::Transform& rig = rigList[3]->transform();
  EXPECT_NEAR(glm::distance(rig.position(), Vec3(12.f, 7.f, -3.f)), 0.f, 1e-4f);
  EXPECT_NEAR(glm::dot(rig.up(), eng::vec3::up), 1.f, 1e-5f) << "pitch dropped";
  EXPECT_NEAR(glm::dot(rig.forward(), eng::vec3::right), 1.f, 1e-5f) << "facing yaw 90";
}

TEST_F(MissionSetup, InstanceFieldsFollowEnableAndDisable) {
  // Creation takes the instance even when another holds it, while enabling takes it only when it
  // is empty. So b replaces a, switching b off leaves null although a is still enabled, and a gets
  // it back only by being enabled again.
  auto* a = engine.CreateObject("a")->AddComponent<LevelData>();
  EXPECT_EQ(LevelData::Instance, a);
  auto* b = engine.CreateObject("b")->AddComponent<LevelData>();
  EXPECT_EQ(LevelData::Instance, b) << "the latest created";
  b->sceneObject().SetActive(false);
  EXPECT_EQ(LevelData::Instance, nullptr);
  a->SetEnabled(false);
  a->SetEnabled(true);
  EXPECT_EQ(LevelData::Instance, a) << "taken on enable when empty";
  b->sceneObject().SetActive(true);
  EXPECT_EQ(LevelData::Instance, a) << "not taken when set";

  // The manager's field is likewise cleared on disable and taken again on enable.
  auto* gm = engine.CreateObject("gm")->AddComponent<GameManager>();
  EXPECT_EQ(GameManager::_instance, gm);
  gm->SetEnabled(false);
  EXPECT_EQ(GameManager::_instance, nullptr);
  gm->SetEnabled(true);
  EXPECT_EQ(GameManager::_instance, gm);
}

TEST_F(MissionSetup, FireButtonReachesTheRifleInUse) {
  BuildMission(1, 7);
  EXPECT_EQ(genericShooter::myScript, shooter);
  // The manager passes the press on within the call: the flag is read with no frame between.
  manager->CheckFire(true);
  EXPECT_TRUE(shooter->Is_Fire);
  manager->CheckFire(false);
  EXPECT_FALSE(shooter->Is_Fire);
}

TEST_F(MissionSetup, MissingContentOrRifleIsLoggedAndTheSceneGoesOn) {
  // Opened before the scene is built, so that an error logged during creation is caught as well as
  // one from the frames.
  eng::Log::Capture log;
  StaticVariables::iCurrentLevel(20);  // content index 6
  StaticVariables::iSelectedGun(30);
  GameManager* gm;
  {
    eng::Engine::Batch batch(engine);
    gm = engine.CreateObject("gm")->AddComponent<GameManager>();
    // One content and no rifles: level 20 asks for entry 6 of a list of 1, and rifle 30 for entry
    // 29 of an empty one.
    gm->mg_Levels = {engine.CreateObject("only")};
  }
  Frames(2);
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "GameManager: mg_Levels has no entry 6 (it holds 1)"));
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "GameManager: mg_PlayerGuns has no entry 29 (it holds 0)"));
  gm->CheckFire(true);  // no rifle: logged, nothing else
}

// Target vehicles count down the targets like people do: with two to hit, the first stop does
// not complete the mission, the second does 4 s later. The last one is hit on its body, which
// applies at once (the bullet camera is only for its target part).
TEST_F(MissionSetup, TwoTargetsCompleteOnlyAfterTheSecondAndFourSeconds) {
  StaticVariables::iCurrentLevel(1);
  BuildMission(1, 1, 1);
  // BuildMission has already copied the content's count to the manager, so both are raised to 2.
  LevelData::Instance->iTotalTarget = 2;
  manager->mi_totalTargetToHit = LevelData::Instance->iTotalTarget;
  Vehicle first = Car("first", 20.f, true, -3.f);
  Vehicle second = Car("second", 20.f, true, 3.f);
  Frames(1);

  // The target part is as high as the ray, so the shot runs level, over the body whose top is at
  // 1.
  AimAt(*first.targetPart);
  Shoot();
  EXPECT_FALSE(BulletCameraRunning()) << "not the last target";
  EXPECT_EQ(manager->mi_totalTargetToHit, 1);
  // 10 s, well past the 4 s delay, so a completion wrongly started by the first stop would have
  // shown by now.
  Frames(600);
  EXPECT_TRUE(ui->completeAt.empty());

  Frames(30);  // the rifle is ready again
  // The ray falls from 1.5 toward the body's centre at 0.5 and meets its front, 18 ahead, at a
  // height of 0.6, below the target part.
  AimAt(*second.bodyPart);
  Shoot();
  // Taken after the frame in which the shot landed, so the delay is measured from the hit.
  const double hitAt = now();
  EXPECT_FALSE(BulletCameraRunning());
  EXPECT_EQ(manager->mi_totalTargetToHit, 0);
  ASSERT_TRUE(RunUntil([&] { return !ui->completeAt.empty(); }, 400));
  // The page can come only on a step, so the delay may be off by one frame, plus a little for
  // rounding.
  EXPECT_NEAR(ui->completeAt[0] - hitAt, 4.0, kDt + 1e-6);
  EXPECT_TRUE(ui->failAt.empty());
}

}  // namespace
}  // namespace gameplay_test
