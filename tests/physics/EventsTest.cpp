// Trigger and contact pairs delivered after the step to the components of both sides.
#include <gmock/gmock.h>

#include "PhysicsFixture.h"

namespace physics_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Notes every trigger and contact hook it receives as "label kind other".
struct Recorder : Component {
  // Several recorders write to one log, so its order shows who heard first. It must be set before
  // a hook fires, because Note uses it unchecked.
  std::vector<std::string>* log = nullptr;
  std::string label;
  // Kept as a copy, so a test can look at the contact after delivery is over.
  Collision lastEnter;
  void Note(const char* kind, const std::string& other) { log->push_back(label + " " + kind + " " + other); }
  void OnTriggerEntered(Collider& o) override { Note("trigger+", o.sceneObject().name); }
  void OnTriggerLeft(Collider& o) override { Note("trigger-", o.sceneObject().name); }
  void OnContactBegan(const Collision& c) override {
    Note("contact+", c.sceneObject->name);
    lastEnter = c;
  }
  void OnContactEnded(const Collision& c) override { Note("contact-", c.sceneObject->name); }
};

class EventsTest : public PhysicsTest {
 protected:
  std::vector<std::string> log;
  // Attaches a recorder and connects it to the fixture's log before any frame runs.
  Recorder* Record(SceneObject* go, const std::string& label) {
    auto* r = go->AddComponent<Recorder>();
    r->log = &log;
    r->label = label;
    return r;
  }
};

// Each kind of mover is carried across a static trigger zone between frames.
TEST_F(EventsTest, TriggerPairsNeedABodyOrAControllerOnOneSide) {
  enum class Mover { KinematicBody, StaticCollider, Controller, StaticTriggerIntoZone };
  struct Case {
    const char* what;
    Mover mover;
    bool reported;
  };
  const Case cases[] = {
      {"kinematic rigidBody", Mover::KinematicBody, true},
      {"collider without a body", Mover::StaticCollider, false},
      {"character controller", Mover::Controller, true},
      {"trigger without a body", Mover::StaticTriggerIntoZone, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.clear();
    SceneObject* zone = Make("Zone", {0, 0, 0});
    Box(zone, {2, 2, 2})->isTrigger = true;
    Record(zone, "zone");
    SceneObject* m = Make("Mover", {-3, 0, 0});
    switch (c.mover) {
      case Mover::KinematicBody:
        Sphere(m, 0.25f);
        m->AddComponent<RigidBody>()->isKinematic = true;
        break;
      case Mover::StaticCollider: Sphere(m, 0.25f); break;
      case Mover::Controller: {
        // A height of twice the radius shrinks the capsule to a ball of 0.25, the same size as the
        // sphere movers, so one expected entry position serves all the cases.
        auto* cc = m->AddComponent<CharacterController>();
        cc->radius = 0.25f;
        cc->height = 0.5f;
        break;
      }
      case Mover::StaticTriggerIntoZone: Sphere(m, 0.25f)->isTrigger = true; break;
    }
    Record(m, "mover");
    // Holds at most one value: the mover's x when the log first grew.
    std::vector<float> enteredAt;
    // Goes from x = -3 to 3 in steps of 0.1, starting and ending clear of the zone at -1 to 1.
    for (int i = 0; i <= 60; ++i) {
      m->transform().SetPosition({-3.f + 0.1f * i, 0, 0});
      size_t before = log.size();
      Frames(2);  // at least one fixed step
      if (log.size() > before && enteredAt.empty()) enteredAt.push_back(-3.f + 0.1f * i);
    }
    if (c.reported) {
      // The overlap lasts for many steps, yet each side hears one entry and one exit. The zone was
      // made first and is told first.
      EXPECT_THAT(log, ElementsAre("zone trigger+ Mover", "mover trigger+ Zone", "zone trigger- Mover",
                                   "mover trigger- Zone"));
      ASSERT_FALSE(enteredAt.empty());
      // At -1.3 the ball still misses the zone and at -1.2 it overlaps. The tolerance is below one
      // step, so entering a position early or late fails.
      EXPECT_NEAR(enteredAt[0], -1.2f, 0.051f);  // first overlap past x = -1.25
    } else {
      EXPECT_THAT(log, IsEmpty());
    }
    Destroy(zone);
    Destroy(m);
    Frames(1);
  }
}

TEST_F(EventsTest, BodyObjectHearsWhatItsChildCollidersMeet) {
  SceneObject* zone = Make("Zone", {0, 0, 0});
  Box(zone, {2, 2, 2})->isTrigger = true;
  // The body sits on the root and the collider on its child, so the pair concerns two objects: the
  // collider's own is told first, then the body's.
  SceneObject* root = Make("Vehicle", {0, 5, 0});
  root->AddComponent<RigidBody>();
  SceneObject* probe = Make("Probe", {0, 5, 0}, root);
  Sphere(probe, 0.25f);
  Record(root, "root");
  Record(probe, "probe");
  // In 1.5 s of free fall it drops about 11 m, from y = 5 to well below the zone's bottom at -1.
  Frames(90);  // falls through the zone and out below
  EXPECT_THAT(log, ElementsAre("probe trigger+ Zone", "root trigger+ Zone", "probe trigger- Zone",
                               "root trigger- Zone"));
}

TEST_F(EventsTest, ContactsReportBothSidesWithNormalsTowardTheReceiver) {
  SceneObject* floor = Floor();
  Recorder* floorRec = Record(floor, "floor");
  SceneObject* ball = Make("Ball", {0, 2, 0});
  Sphere(ball, 0.5f);
  auto* rb = ball->AddComponent<RigidBody>();
  Recorder* ballRec = Record(ball, "ball");
  Frames(60);
  // The side made first hears first.
  EXPECT_THAT(log, ElementsAre("floor contact+ Ball", "ball contact+ Floor"));
  ASSERT_FALSE(ballRec->lastEnter.contacts.empty());
  // Each side gets the normal that points toward itself: up for the ball, down for the floor.
  EXPECT_GT(ballRec->lastEnter.contacts[0].normal.y, 0.99f);
  EXPECT_NEAR(ballRec->lastEnter.contacts[0].point.y, 0.f, 0.05f);
  EXPECT_EQ(ballRec->lastEnter.contacts[0].thisCollider, ball->GetComponent<SphereCollider>());
  EXPECT_LT(floorRec->lastEnter.contacts[0].normal.y, -0.99f);
  // The rigidBody in a collision is that of the other side. The floor has none, so the ball sees
  // null.
  EXPECT_EQ(floorRec->lastEnter.rigidBody, rb);
  EXPECT_EQ(ballRec->lastEnter.rigidBody, nullptr);
  // Falling about 1.5 m: it met the floor at some 5 m/s.
  EXPECT_NEAR(ballRec->lastEnter.relativeVelocity.y, 5.4f, 0.6f);
  EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.05f);

  log.clear();
  // Ten frames at about 6 m/s lift the ball well clear of the floor, which ends the contact.
  rb->SetVelocity({0, 6, 0});
  Frames(10);
  EXPECT_THAT(log, ElementsAre("floor contact- Ball", "ball contact- Floor"));
}

TEST_F(EventsTest, KinematicBodiesAndControllersDoNotReportContactsWithStaticColliders) {
  Record(Floor(), "floor");
  SceneObject* k = Make("Kinematic", {0, 0.4f, 0});
  Sphere(k, 0.5f);  // sunk into the floor
  // The ball really overlaps the floor by 0.1 m, so the silence comes from the kind of pair and
  // not from a lack of touch.
  k->AddComponent<RigidBody>()->isKinematic = true;
  Frames(10);
  EXPECT_THAT(log, IsEmpty());
}

// The bullet stops at z = 0.7, 2.7 and so on to 8.7 and 10.7. It touches the capsule only between
// 9.55 and 10.45, so testing the stops alone would miss it.
TEST_F(EventsTest, FastBulletTriggerHitsTheControllerItWouldSkipOver) {
  SceneObject* player = Make("Player", {0, 1, 10});
  player->AddComponent<CharacterController>()->radius = 0.4f;
  Record(player, "player");
  SceneObject* bullet = Make("EnemyBullet", {0, 1, 0.7f});  // never stops inside the capsule
  Sphere(bullet, 0.05f)->isTrigger = true;
  auto* rb = bullet->AddComponent<RigidBody>();
  // Without gravity it stays at the height of the capsule's centre for the whole flight.
  rb->useGravity = false;
  rb->AddForce({0, 0, 100}, ForceMode::Impulse);  // 2 m per step, wider than the capsule
  Frames(30);
  EXPECT_THAT(log, ElementsAre("player trigger+ EnemyBullet", "player trigger- EnemyBullet"));
  // The trigger reports the hit but does not stop the bullet.
  EXPECT_GT(bullet->transform().position().z, 20.f);
}

TEST_F(EventsTest, ReceiversMayDisableAndDestroyDuringDelivery) {
  // The zone switches itself off and destroys the first visitor; the second visitor, entering
  // in the same step, still hears of it and nothing reads freed memory.
  struct Killer : Component {
    int calls = 0;
    void OnTriggerEntered(Collider& other) override {
      ++calls;
      // Takes the zone out of the world in the middle of delivery, while the pair with the second
      // visitor is still waiting to be told.
      GetComponent<BoxCollider>()->SetEnabled(false);
      Destroy(&other.sceneObject());
    }
  };
  SceneObject* zone = Make("Zone", {0, 0, 0});
  Box(zone, {2, 2, 2})->isTrigger = true;
  auto* killer = zone->AddComponent<Killer>();
  SceneObject* a = Make("A", {0, 0, 0});
  Sphere(a, 0.2f);
  a->AddComponent<RigidBody>()->isKinematic = true;
  SceneObject* b = Make("B", {0.5f, 0, 0});
  Sphere(b, 0.2f);
  b->AddComponent<RigidBody>()->isKinematic = true;
  Record(b, "b");
  // A Ref turns empty once its object is gone, so the fate of both can be checked without touching
  // the raw pointers.
  Ref<SceneObject> aRef(a), bRef(b);
  Frames(3);
  // Both entries were found in the same step, so the second is delivered although the first call
  // disabled the zone.
  EXPECT_EQ(killer->calls, 2);
  // The zone hears first and destroys b, yet b still gets its own hook: destruction waits until
  // delivery is over.
  EXPECT_THAT(log, ElementsAre("b trigger+ Zone"));
  EXPECT_FALSE(aRef);
  EXPECT_FALSE(bRef);
  EXPECT_EQ(world->stats().pairs, 0u);
}

TEST_F(EventsTest, DisabledComponentsHearNothing) {
  SceneObject* zone = Make("Zone", {0, 0, 0});
  Box(zone, {2, 2, 2})->isTrigger = true;
  Record(zone, "zone")->SetEnabled(false);
  SceneObject* m = Make("Mover", {0, 0, 0});
  Sphere(m, 0.2f);
  m->AddComponent<RigidBody>()->isKinematic = true;
  Frames(3);
  EXPECT_THAT(log, IsEmpty());
  // The pair is still tracked. Switching off the recorder silences the hooks, not the overlap.
  EXPECT_EQ(world->stats().pairs, 1u);
}

}  // namespace
}  // namespace physics_test
