// Spawning and the route: order of the points, waiting, walking on the mesh, escape, accessories.
#include <gmock/gmock.h>

#include "gameplay/AIAnimationHandler.h"
#include "gameplay/people/PeopleFixture.h"

namespace {

using eng::Vec3;
using S = eANIMATIONSTATE;

class RouteTest : public PeopleFixture {};

// Points that only wait, each in its own state, so the state after a step tells which point ran.
constexpr S kMarks[] = {S::Idle, S::KneeDown, S::ShootPlayer};

// One route layout, with the point indices that successive steps must run.
struct OrderCase {
  const char* name;
  bool loop;
  int points;
  std::vector<int> visits;
};

// The steps are called directly, so their order is tested without waiting. Each case runs a single
// frame, four in all, which is too few for the timed first step of anyone spawned here to come due
// and advance a route unasked.
TEST_F(RouteTest, StepsVisitThePointsInRouteOrder) {
  const OrderCase cases[] = {
      {"one way", false, 3, {0, 1, 2}},
      {"looping uses each end twice", true, 3, {0, 1, 2, 2, 1, 0, 0, 1, 2, 2}},
      {"looping pair", true, 2, {0, 1, 1, 0, 0, 1}},
      {"looping single point", true, 1, {0, 0, 0}},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<AIPointProperties> route;
    for (int i = 0; i < c.points; ++i) route.push_back({nullptr, kMarks[i], 100.f, false});
    AICreator* creator = Creator(false, route);
    creator->isLoopable = c.loop;
    Frames(1);
    AIHandler* ai = creator->createdAI();
    ASSERT_NE(ai, nullptr);
    std::vector<int> visits;
    for (size_t i = 0; i < c.visits.size(); ++i) {
      ai->ChangeAIFuntionAfterPointReach();
      S s = ai->scr_CharacterAnim->mAnimState;
      // The state is turned back into its index in kMarks. A state that is not listed gives 3,
      // which matches no expected visit.
      visits.push_back(static_cast<int>(std::find(std::begin(kMarks), std::end(kMarks), s) - std::begin(kMarks)));
    }
    EXPECT_EQ(visits, c.visits);
    EXPECT_EQ(hud->Count("fail"), 0);
  }
}

// The route has one point, so the first step runs it and the second goes past the end. The failure
// comes within that call, and a civilian gives the same reason text as a target.
TEST_F(RouteTest, WalkingPastTheLastPointOfAOneWayRouteFailsAtOnce) {
  for (bool isTarget : {true, false}) {
    SCOPED_TRACE(isTarget ? "target" : "civilian");
    // First returns the earliest call, so the target's failure must be cleared before the
    // civilian's turn.
    hud->calls.clear();
    AIHandler* ai = Spawn(isTarget, Wait());
    ai->ChangeAIFuntionAfterPointReach();
    EXPECT_EQ(hud->Count("fail"), 0);
    double now = engine.time();
    ai->ChangeAIFuntionAfterPointReach();
    auto fail = hud->First("fail");
    ASSERT_TRUE(fail);
    EXPECT_EQ(fail->time, now);
    EXPECT_EQ(fail->reason, "Enemy Escaped..!!");
  }
}

// A point counts as walked to only if it has both a place and a moving state; each case lacks one
// of the two.
struct HoldCase {
  const char* name;
  bool hasPoint;
  S state;
};

// The hold is measured through the failure that ends it. The route has one point, so the step
// after the hold goes past the end: first step at 0.1 s after Spawn, failure at 0.1 + 1.5 = 1.6 s.
TEST_F(RouteTest, APointThatIsNotWalkedToHoldsThePersonForItsIdleTime) {
  const HoldCase cases[] = {
      {"no point to reach, walking", false, S::Walk},
      {"a point, idling", true, S::Idle},
      {"a point, kneeling", true, S::KneeDown},
  };
  for (const HoldCase& c : cases) {
    SCOPED_TRACE(c.name);
    hud->calls.clear();
    eng::Transform* p = c.hasPoint ? Point({3, 0, 0}) : nullptr;
    AIHandler* ai = Spawn(true, {{p, c.state, 1.5f, false}});
    double firstStep = engine.time() + AIHandler::kFirstStepDelay;
    RunTo(firstStep + 1.5 - 0.05);
    EXPECT_EQ(hud->Count("fail"), 0);
    EXPECT_FALSE(ai->isMoving);
    RunTo(firstStep + 1.5 + 0.05);
    ASSERT_EQ(hud->Count("fail"), 1);
    // The clock moves in whole frames, so the failure may fall slightly off the exact time; one
    // and a half frames are allowed.
    EXPECT_NEAR(hud->First("fail")->time, firstStep + 1.5, 1.5 * kDt);
  }
}

TEST_F(RouteTest, ThePersonWalksAndRunsToItsPointsOnTheMesh) {
  eng::Transform* a = Point({6, 0, 0}, "A");
  eng::Transform* b = Point({6, 0, 6}, "B");
  AIHandler* ai = Spawn(true, {{a, S::Walk, 0.f, false}, {b, S::Run, 0.f, false}});
  // RunTo takes a clock time, not a duration. Spawning used two frames and the first step came 0.1
  // s later, so at 0.5 s the person is on its way to A.
  RunTo(0.5);
  ASSERT_TRUE(ai->isMoving);
  // The index already names the next point while the person walks to the current one, so 1 here
  // means heading for A and 2 below means heading for B.
  EXPECT_EQ(ai->currentPoint, 1);
  // Walking speed is not one fixed number: it lies between 2.6 and 2.8, and the run below between
  // 6.8 and 7.3.
  EXPECT_GE(ai->_agent->speed, 2.5f + 0.1f);
  EXPECT_LE(ai->_agent->speed, 2.5f + 0.3f);

  // Arrival at A starts the run to B.
  bool running = false;
  // The limit of 600 frames, or 10 s, keeps a stuck person from hanging the test. A is 6 m away,
  // under 3 s at walking speed.
  for (int i = 0; i < 60 * 10 && !running; ++i) {
    Frames(1);
    running = ai->currentPoint == 2;
  }
  ASSERT_TRUE(running);
  EXPECT_LT(eng::Distance(ai->transform().position(), a->position()), 0.5f);
  EXPECT_GE(ai->_agent->speed, 7.f - 0.2f);
  EXPECT_LE(ai->_agent->speed, 7.f + 0.3f);

  // Arrival at B, the end of a one-way route: the target has escaped.
  for (int i = 0; i < 60 * 10 && hud->Count("fail") == 0; ++i) Frames(1);
  ASSERT_EQ(hud->Count("fail"), 1);
  EXPECT_EQ(hud->First("fail")->reason, "Enemy Escaped..!!");
  EXPECT_LT(eng::Distance(ai->transform().position(), b->position()), 0.5f);
}

// The state changes before the first step is due at 0.1 s, so not even point 0 is run. In play
// this route would have gone past its end and failed about 0.3 s after the spawn.
TEST_F(RouteTest, OutsideGamePlayTheRouteStandsStill) {
  AIHandler* ai = Spawn(false, Wait(0.2f));
  StaticVariables::mGameState = eGameState::Pause;
  Seconds(2);
  EXPECT_EQ(ai->currentPoint, 0);
  EXPECT_EQ(hud->Count("fail"), 0);
  // Nothing was scheduled meanwhile, so the person stays put after play resumes too.
  StaticVariables::mGameState = eGameState::GamePlay;
  Seconds(1);
  EXPECT_EQ(ai->currentPoint, 0);
}

// The flag on a point flips the suitcase and does not set it. Point 0 gives it, point 1 leaves it
// alone, point 2 takes it away, and the second visit to point 2 at the turn gives it back.
TEST_F(RouteTest, SuitcaseTogglesFlipTheSuitcaseAtTheirPoints) {
  std::vector<AIPointProperties> route = {
      {nullptr, S::Idle, 100.f, true}, {nullptr, S::Idle, 100.f, false}, {nullptr, S::Idle, 100.f, true}};
  AICreator* creator = Creator(true, route);
  creator->isLoopable = true;
  Frames(2);
  AIHandler* ai = creator->createdAI();
  AIAnimationHandler* anim = ai->scr_CharacterAnim;
  const bool expected[] = {true, true, false, true, true, false};  // points 0 1 2 2 1 0
  for (bool carries : expected) {
    ai->ChangeAIFuntionAfterPointReach();
    // The wearable flag, the visible object and the animator's bool have to agree after each step.
    EXPECT_EQ(anim->_wearablesRef.Suitcase, carries);
    EXPECT_EQ(anim->obj_Suitcase->selfActive(), carries);
    EXPECT_EQ(anim->_animator->GetBool("Suitcase"), carries);
  }
}

// The delay is bracketed by 0.05 s on each side: nobody at 1.95 s, somebody at 2.05 s.
TEST_F(RouteTest, ASpawnPointCreatesItsPersonAfterItsDelay) {
  AICreator* creator = Creator(true, Wait(), 2.f);
  RunTo(1.95);
  EXPECT_EQ(creator->createdAI(), nullptr);
  RunTo(2.05);
  EXPECT_NE(creator->createdAI(), nullptr);
}

TEST_F(RouteTest, ThePersonTakesItsSpawnPointsSettings) {
  // Health is read when the person is created, so it is set before the spawn points exist. Only
  // targets receive it; civilians start at 0.
  StaticVariables::i_EnemyHealth = 60;
  for (bool isTarget : {true, false}) {
    SCOPED_TRACE(isTarget ? "target" : "civilian");
    // The capture is new for each pass, so the target's health line cannot be found again in the
    // civilian's check.
    eng::Log::Capture log;
    AICreator* creator = Creator(isTarget, Wait());
    creator->isLoopable = true;
    creator->isAttackOnAlert = true;
    creator->_Wearbles.Gun = true;
    creator->_Wearbles.Hat = true;
    Frames(2);
    AIHandler* ai = creator->createdAI();
    ASSERT_NE(ai, nullptr);
    const std::string tag = isTarget ? "target" : "civilians";
    EXPECT_EQ(ai->sceneObject().tag, tag);
    ASSERT_EQ(ai->_colliders.size(), 7u);
    // The tag is put on the object of each collider as well as on the root, so a part that is hit
    // carries it too.
    for (auto& c : ai->_colliders) EXPECT_EQ(c->sceneObject().tag, tag) << c->sceneObject().name;
    EXPECT_EQ(ai->_AIHealth, isTarget ? 60 : 0);
    EXPECT_EQ(log.Contains("HEALTH VAL 60"), isTarget);
    EXPECT_EQ(ai->obj_Arrow->selfActive(), isTarget);
    EXPECT_TRUE(ai->isLoopMovement);
    EXPECT_TRUE(ai->isAttack);
    EXPECT_FALSE(ai->isAlertLevelFail);
    // Accessories come from the spawn point, not from the template.
    AIAnimationHandler* anim = ai->scr_CharacterAnim;
    EXPECT_TRUE(anim->obj_Gun->selfActive());
    EXPECT_TRUE(anim->obj_Hat->selfActive());
    EXPECT_FALSE(anim->obj_Suitcase->selfActive());
    EXPECT_TRUE(anim->_animator->GetBool("Gun"));
    EXPECT_TRUE(log.Contains("GUN::True"));
  }
}

// One frame is enough because the scale is already applied when the person is created.
TEST_F(RouteTest, LargePeopleAreMadeALargerSize) {
  AICreator* creator = Creator(false, Wait());
  creator->isScalePlayer = true;
  Frames(1);
  EXPECT_EQ(creator->createdAI()->transform().localScale(), Vec3(1.25f));
}

// A spawn point made in the fixture's own world keeps normal size; one made while the scene
// registered with number 3 loads turns large without being told to.
TEST_F(RouteTest, InAThirdSceneEverySpawnPointMakesLargePeople) {
  EXPECT_FALSE(Creator(false, Wait())->isScalePlayer);
  AICreator* inScene = nullptr;
  engine.RegisterScene("City 3", 3, [&] {
    inScene = engine.CreateObject("Spawn")->AddComponent<AICreator>();
    // With a delay of 100 s nobody is created during the single frame, so only the spawn point's
    // own setting is tested.
    inScene->_fDelayToCreate = 100.f;
  });
  engine.LoadScene("City 3");
  Frames(1);
  // This also shows that the scene's builder ran, since the pointer is filled in only there.
  ASSERT_NE(inScene, nullptr);
  EXPECT_TRUE(inScene->isScalePlayer);
}

}  // namespace
