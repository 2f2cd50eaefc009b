// Hits on people: damage by rifle and head shot, deaths and their counting, alerts, head-shots-only
// levels, civilians, blood, and targets that shoot back.
#include <gmock/gmock.h>

#include "anim/AnimGraph.h"
#include "gameplay/AIAnimationHandler.h"
#include "gameplay/CameraController.h"
#include "gameplay/people/PeopleFixture.h"
#include "physics/Collider.h"
#include "physics/RigidBody.h"

namespace {

using eng::Vec3;

// Shoots people by handing OnBulletHit a ray hit made by hand, so no rifle or ray is involved, and
// checks health, death, the target count and the calls the HUD receives. Health, level and creator
// flags must be set before the person is spawned, because it takes them on then. Results that come
// after a delay are checked shortly before and shortly after they are due. AttackTest adds a
// player and a bullet for targets that shoot back.
class HitTest : public PeopleFixture {
 protected:
  // Gives null when the person has no such part or the part has no collider; HitOn uses the result
  // unchecked, so it needs a body with both parts.
  static eng::Collider* Part(AIHandler* ai, const std::string& name) {
    eng::Transform* t = ai->transform().FindDeep(name);
    return t ? t->sceneObject().GetComponent<eng::Collider>() : nullptr;
  }
  static eng::RayHit HitOn(AIHandler* ai, bool head) {
    eng::RayHit h;
    h.collider = Part(ai, head ? "head" : "body");
    h.transform = &h.collider->transform();
    h.point = h.collider->transform().position();
    return h;
  }
  // The head flag both picks the collider and is passed on with the hit, so the two always agree.
  static void Shoot(AIHandler* ai, bool head, int times = 1) {
    for (int i = 0; i < times; ++i) ai->OnBulletHit(HitOn(ai, head), head);
  }
  size_t Count(const std::string& name) const {
    size_t n = 0;
    // Destroyed objects can still be in the engine's list, so they are left out of the count.
    for (auto& o : engine.objects()) n += !o->isDestroyed() && o->name == name;
    return n;
  }
};

struct DamageCase {
  const char* name;
  int level;
  int rifle;
  bool head;
  int hits;
  int health;  // left after the hits
};

TEST_F(HitTest, DamageIsTheRiflesValueAndHalfAgainForTheHead) {
  // Health here is 10 plus 5 per level: 15 at level 1, 110 at level 20. Rifle 1 takes 20, or 30
  // from the head, so three heads leave 110 - 90 = 20. Damage is set per rifle, not in steps of
  // 20: rifle 12 takes 250.
  const DamageCase cases[] = {
      {"level 1, rifle 1, body", 1, 1, false, 1, -5},
      {"level 20, rifle 1, three heads", 20, 1, true, 3, 20},
      {"level 20, rifle 1, four heads", 20, 1, true, 4, -10},
      {"level 20, rifle 1, five bodies", 20, 1, false, 5, 10},
      {"level 20, rifle 1, six bodies", 20, 1, false, 6, -10},
      {"level 5, rifle 1, head", 5, 1, true, 1, 5},
      {"level 20, rifle 2, two heads", 20, 2, true, 2, -10},
      {"level 20, rifle 12, body", 20, 12, false, 1, -140},
      {"level 10, rifle 3, head (90)", 10, 3, true, 1, -30},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    StaticVariables::iCurrentLevel(c.level);
    // Must follow the level and come before Spawn, since it works out the health the new person
    // starts with.
    gm->EnemyHealthCalculation();
    StaticVariables::iSelectedGun(c.rifle);
    gm->mi_totalTargetToHit = 5;
    hud->headShots = 0;
    AIHandler* ai = Spawn(true, Wait());
    Shoot(ai, c.head, c.hits);
    EXPECT_EQ(ai->_AIHealth, c.health);
    bool dead = c.health <= 0;
    EXPECT_EQ(ai->isDead, dead);
    EXPECT_EQ(gm->mi_totalTargetToHit, dead ? 4 : 5);
    // Only a head shot that kills is counted: three heads at level 20 leave the target alive and
    // count nothing.
    EXPECT_EQ(hud->headShots, dead && c.head ? 1 : 0);
    // Injury comes from a hit that is survived. A target killed by its first hit goes straight to
    // dead, while the rows with several hits all survive the first.
    EXPECT_EQ(ai->scr_CharacterAnim->isInjured, c.hits > 1 || !dead);
  }
}

TEST_F(HitTest, ADeadTargetIsOutOfPlay) {
  // The half-second wait leaves a route step pending, so that there is something for the death to
  // cancel.
  AIHandler* ai = Spawn(true, Wait(0.5f));
  gm->mi_totalTargetToHit = 3;
  Shoot(ai, false);
  ASSERT_TRUE(ai->isDead);
  for (auto& c : ai->_colliders) EXPECT_FALSE(c->enabled()) << c->sceneObject().name;
  EXPECT_FALSE(ai->obj_Arrow->selfActive());
  EXPECT_FALSE(ai->HasPendingCall("ChangeAIFuntionAfterPointReach"));
  EXPECT_FALSE(ai->_agent->enabled());
  EXPECT_EQ(ai->scr_CharacterAnim->mAnimState, eANIMATIONSTATE::Dead);
  // Later hits change nothing.
  Shoot(ai, true);
  EXPECT_EQ(gm->mi_totalTargetToHit, 2);
  EXPECT_EQ(hud->headShots, 0);
  // Ten times the route wait: a step that had not been cancelled would have moved currentPoint on
  // by now.
  Seconds(5);
  EXPECT_EQ(ai->currentPoint, 0);
  EXPECT_TRUE(hud->calls.empty());
}

TEST_F(HitTest, TheLastTargetsDeathCompletesTheMissionFourSecondsLater) {
  gm->mi_totalTargetToHit = 2;
  AIHandler* first = Spawn(true, Wait());
  AIHandler* second = Spawn(true, Wait());
  Shoot(first, false);
  // Longer than the four-second delay, so a countdown wrongly started by the first death would
  // show here.
  Seconds(5);
  EXPECT_EQ(hud->Count("complete"), 0);
  Shoot(second, false);
  double death = engine.time();
  EXPECT_EQ(gm->mi_totalTargetToHit, 0);
  RunTo(death + 3.95);
  EXPECT_EQ(hud->Count("complete"), 0);
  RunTo(death + 4.05);
  ASSERT_EQ(hud->Count("complete"), 1);
  EXPECT_NEAR(hud->First("complete")->time, death + 4, kDt);
}

TEST_F(HitTest, AnAlertedTargetFailsTheMissionAfterAQuarterSecond) {
  // Enough health to outlive a body hit, as only a surviving target raises the alert.
  StaticVariables::i_EnemyHealth = 110;
  AICreator* creator = Creator(true, Wait(0.5f));
  creator->isAlertLevelFail = true;
  Frames(2);
  AIHandler* ai = creator->createdAI();
  Shoot(ai, false);
  double hit = engine.time();
  // The reason is stored at the moment of the hit and handed over with the failure a quarter of a
  // second later.
  EXPECT_EQ(StaticVariables::str_DeathReason, "Enemy got Alerted..!!");
  EXPECT_FALSE(ai->HasPendingCall("ChangeAIFuntionAfterPointReach"));
  EXPECT_EQ(Count("Blood"), 0u);  // the alert stops the hit before the blood
  RunTo(hit + 0.2);
  EXPECT_EQ(hud->Count("fail"), 0);
  RunTo(hit + 0.3);
  ASSERT_EQ(hud->Count("fail"), 1);
  EXPECT_NEAR(hud->First("fail")->time, hit + 0.25, kDt);
  EXPECT_EQ(hud->First("fail")->reason, "Enemy got Alerted..!!");
}

TEST_F(HitTest, AnAlertedTargetKilledOutrightRaisesNoAlert) {
  AICreator* creator = Creator(true, Wait());
  creator->isAlertLevelFail = true;
  Frames(2);
  Shoot(creator->createdAI(), false);
  // Well past the quarter second an alert takes, so one raised by mistake would have failed the
  // mission.
  Seconds(1);
  EXPECT_EQ(hud->Count("fail"), 0);
  EXPECT_EQ(StaticVariables::str_DeathReason, "");
}

struct HeadOnlyCase {
  const char* name;
  bool head;
  int health;
  bool fails;
};

TEST_F(HitTest, InAHeadShotsOnlyLevelABodyHitFailsWhetherOrNotItKills) {
  // 110 outlives one hit and 15 does not. The outcome depends only on where the hit lands, not on
  // whether it kills.
  const HeadOnlyCase cases[] = {
      {"body, survives", false, 110, true},
      {"body, kills", false, 15, true},
      {"head, survives", true, 110, false},
      {"head, kills", true, 15, false},
  };
  level->isOnlyHeadSot = true;
  for (const HeadOnlyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows share one HUD, so the failure and reason of an earlier row would otherwise be
    // counted again.
    hud->calls.clear();
    StaticVariables::str_DeathReason.clear();
    StaticVariables::i_EnemyHealth = c.health;
    gm->mi_totalTargetToHit = 5;
    AIHandler* ai = Spawn(true, Wait());
    Shoot(ai, c.head);
    double hit = engine.time();
    RunTo(hit + 0.2);
    EXPECT_EQ(hud->Count("fail"), 0);
    RunTo(hit + 0.3);
    EXPECT_EQ(hud->Count("fail"), c.fails ? 1 : 0);
    if (c.fails) {
      EXPECT_EQ(hud->First("fail")->reason, "Shoot Enemy With Only Headshots..!!");
    }
  }
}

TEST_F(HitTest, ShootingACivilianKillsItAndFailsTheMissionASecondLater) {
  StaticVariables::iSelectedGun(1);
  // With a single target left, counting the civilian as one would bring this to 0, which the check
  // below would catch.
  gm->mi_totalTargetToHit = 1;
  AIHandler* ai = Spawn(false, Wait(0.5f));
  eng::Log::Capture log;
  Shoot(ai, false);
  double hit = engine.time();
  EXPECT_TRUE(ai->isDead);
  EXPECT_TRUE(log.Contains("hit On CIVILIANS"));
  EXPECT_EQ(log.Count("LF"), 1u);
  EXPECT_EQ(gm->mi_totalTargetToHit, 1);
  EXPECT_FALSE(ai->HasPendingCall("ChangeAIFuntionAfterPointReach"));
  for (auto& c : ai->_colliders) EXPECT_FALSE(c->enabled());
  RunTo(hit + 0.95);
  EXPECT_EQ(hud->Count("fail"), 0);
  RunTo(hit + 1.05);
  ASSERT_EQ(hud->Count("fail"), 1);
  EXPECT_NEAR(hud->First("fail")->time, hit + 1, kDt);
  EXPECT_EQ(hud->First("fail")->reason, "You Killed Civilians..!!");
  EXPECT_EQ(hud->Count("complete"), 0);
}

TEST_F(HitTest, AHitBleedsWhereItLanded) {
  StaticVariables::i_EnemyHealth = 110;
  AIHandler* ai = Spawn(true, Wait());
  eng::SceneObject* projector = engine.CreateObject("Projector");
  // Starts switched off, so finding it active later proves that the hit turned it on.
  projector->SetActive(false);
  ai->obj_HitBloodProjector = projector;
  eng::RayHit hit = HitOn(ai, false);
  // Moved away from the collider's origin, so blood placed at the part's centre instead of the hit
  // point would fail.
  hit.point += Vec3(0.1f, 0.2f, 0.1f);
  ai->OnBulletHit(hit, false);
  ASSERT_EQ(Count("Blood"), 1u);
  // The blood hangs under the part that was hit, so it moves with the body.
  eng::Transform* blood = hit.collider->transform().Find("Blood");
  ASSERT_NE(blood, nullptr);
  EXPECT_LT(eng::Distance(blood->position(), hit.point), 1e-4f);
  EXPECT_TRUE(projector->selfActive());
  EXPECT_EQ(projector->transform().parent(), &hit.collider->transform());
  // The projector stands 1.5 in front of the hit point, along the way the person faces, and looks
  // back at the wound.
  Vec3 expected = hit.point + ai->transform().forward() * 1.5f;
  EXPECT_LT(eng::Distance(projector->transform().position(), expected), 1e-4f);
  EXPECT_GT(glm::dot(projector->transform().forward(), eng::Normalized(hit.point - expected)), 0.999f);
}

// Adds a raised camera object, which the attackers take as the player, and a bullet without
// gravity, so that its direction and speed stay those of the shot. Health is 110 so that a body
// hit provokes the target instead of killing it.
class AttackTest : public HitTest {
 protected:
  AttackTest() {
    eng::SceneObject* look = engine.CreateObject("LookCamera");
    look->transform().SetPosition({0, 12, 20});
    look->AddComponent<CameraController>();
    player = look;
    bullet = [](eng::SceneObject& root) {
      auto* rb = root.AddComponent<eng::RigidBody>();
      rb->useGravity = false;
      auto* c = root.AddComponent<eng::SphereCollider>();
      c->radius = 0.05f;
      c->isTrigger = true;
    };
    StaticVariables::i_EnemyHealth = 110;
  }
  AIHandler* Attacker() {
    AICreator* creator = Creator(true, Wait());
    // Set before the frames in which the creator makes the person, which takes the flag over.
    creator->isAttackOnAlert = true;
    Frames(2);
    return creator->createdAI();
  }
  eng::SceneObject* player = nullptr;
};

TEST_F(AttackTest, AHitTargetThatAttacksTurnsOnThePlayerAndStopsWalking) {
  AIHandler* ai = Attacker();
  eng::Log::Capture log;
  Shoot(ai, false);
  EXPECT_TRUE(ai->isAttacking);
  EXPECT_TRUE(log.Contains("Is Attack On Player"));
  EXPECT_EQ(ai->_Player.get(), player);
  EXPECT_EQ(ai->scr_CharacterAnim->mAnimState, eANIMATIONSTATE::ShootPlayer);
  EXPECT_FALSE(ai->_agent->enabled());
  EXPECT_FALSE(ai->HasPendingCall("ChangeAIFuntionAfterPointReach"));
  // Takes in the difference in height, so the person must tilt towards the raised player, not just
  // turn on the spot.
  Vec3 toPlayer = eng::Normalized(player->transform().position() - ai->transform().position());
  EXPECT_GT(glm::dot(ai->transform().forward(), toPlayer), 0.999f);
}

TEST_F(AttackTest, EveryOtherShootingCallFiresABulletAtThePlayer) {
  AIHandler* ai = Attacker();
  ai->StartAttackingPlayer();
  // Each call flips isShoot and a bullet leaves only on every second one, so the first call never
  // fires.
  const bool fires[] = {false, true, false, true};
  for (bool fire : fires) {
    size_t before = Count("EnemyBullet");
    ai->ShootPlayer();
    EXPECT_EQ(Count("EnemyBullet"), before + (fire ? 1 : 0));
  }
  // These references turn null when their objects are destroyed, which the last check relies on
  // after the bullets' 15 seconds.
  std::vector<eng::Ref<eng::SceneObject>> shots;
  for (auto& o : engine.objects())
    if (o->name == "EnemyBullet") shots.emplace_back(o.get());
  ASSERT_EQ(shots.size(), 2u);
  Frames(2);  // the impulse applies at the next physics step
  for (auto& shot : shots) {
    Vec3 v = shot->GetComponent<eng::RigidBody>()->velocity();
    EXPECT_NEAR(eng::Magnitude(v), 100.f, 0.5f);
    // Measured from where the bullets are made, not from the person's position, since the aim is
    // taken from there.
    Vec3 aimed = eng::Normalized(player->transform().position() - ai->_bulletCreatePos->position());
    EXPECT_GT(glm::dot(eng::Normalized(v), aimed), 0.99f);
  }
  Seconds(15.1);
  for (auto& shot : shots) EXPECT_EQ(shot.get(), nullptr);
}

TEST_F(AttackTest, NoShotOutsideGamePlay) {
  AIHandler* ai = Attacker();
  ai->StartAttackingPlayer();
  StaticVariables::mGameState = eGameState::None;
  for (int i = 0; i < 4; ++i) ai->ShootPlayer();
  EXPECT_EQ(Count("EnemyBullet"), 0u);
  EXPECT_FALSE(ai->isShoot);  // still alternated four times
}

TEST_F(AttackTest, TheShootingAnimationFiresTheShots) {
  AIHandler* ai = Attacker();
  Shoot(ai, false);
  // The clip loops every 0.8 s with its event at 0.4 s; every other event fires.
  Seconds(3.1);
  // In 3.1 s the event comes at 0.4, 1.2, 2.0 and 2.8 s; the second and fourth fire, which makes
  // two bullets.
  EXPECT_EQ(Count("EnemyBullet"), 2u);
}

TEST_F(AttackTest, StopMovementFreezesAndReleasesThePerson) {
  AIHandler* ai = Attacker();
  auto* animator = ai->GetComponent<eng::AnimGraph>();
  // The argument says whether the person may move: false switches off both the animator and the
  // agent, true brings both back.
  ai->StopMovement(false);
  EXPECT_FALSE(animator->enabled());
  EXPECT_FALSE(ai->_agent->enabled());
  ai->StopMovement(true);
  EXPECT_TRUE(animator->enabled());
  EXPECT_TRUE(ai->_agent->enabled());
}

}  // namespace
