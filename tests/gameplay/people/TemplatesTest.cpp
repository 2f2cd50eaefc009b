// The procedural templates with their meshes, and the people's dump section.
#include <gmock/gmock.h>

#include "core/ScriptCommands.h"
#include "gameplay/RegisterPeopleDump.h"
#include "gameplay/AIHandler.h"
#include "gameplay/ShotFeedback.h"
#include "gameplay/VehicleMovementHandler.h"
#include "physics/Collider.h"
#include "gameplay/playercontroller.h"
#include "gameplay/people/PeopleFixture.h"
#include "render/MeshRenderer.h"

namespace {

// Spawns the procedural person and vehicle templates through the fixture's engine and checks the
// object trees that come out: named parts, meshes, colliders and what starts hidden. Two of the
// tests go further and feed hand-built ray hits to a spawned AIHandler, then look at the blood
// decal and at the ShotFeedback marker. The last one fills the world with known people and a
// player and reads them back from the state dump. Health is set through StaticVariables before a
// person is spawned.
class TemplatesTest : public PeopleFixture {};

TEST_F(TemplatesTest, ACharacterIsDrawnPartByPartWithItsAccessoriesHidden) {
  eng::SceneObject* person = eng::SpawnTemplate(people::MakeCharacterTemplate(), {0, 0, 0});
  for (const char* part : {people::kHead, people::kNeck, people::kBody, people::kLeftArm, people::kRightArm,
                           people::kLeftLeg, people::kRightLeg}) {
    eng::Transform* t = person->transform().Find(part);
    ASSERT_NE(t, nullptr) << part;
    EXPECT_NE(t->sceneObject().GetComponent<eng::MeshRenderer>(), nullptr) << part;
    EXPECT_NE(t->sceneObject().GetComponent<eng::Collider>(), nullptr) << part;
  }
  // The accessories are looked up with FindDeep, since they may hang below a body part, while the
  // parts above must be direct finds from the root. Each one has to exist with its mesh even
  // though it starts inactive.
  for (const char* accessory : {"Gun", "Hat", "Suitcase", "Headphone", "Bag", "SuicideBomb", "Arrow"}) {
    eng::Transform* t = person->transform().FindDeep(accessory);
    ASSERT_NE(t, nullptr) << accessory;
    EXPECT_FALSE(t->sceneObject().selfActive()) << accessory;
    EXPECT_NE(t->sceneObject().GetComponent<eng::MeshRenderer>(), nullptr) << accessory;
  }
}

TEST_F(TemplatesTest, AHitLeavesTheBloodDecalOnTheSideOfTheBodyItEntered) {
  StaticVariables::i_EnemyHealth = 110;
  people::CharacterOptions o;
  o.enemyBullet = bullet;
  gm->mg_AICharacters = {people::MakeCharacterTemplate(o)};
  AIHandler* ai = Spawn(true, Wait());
  ASSERT_NE(ai, nullptr);
  eng::SceneObject* projector = ai->obj_HitBloodProjector.get();
  ASSERT_NE(projector, nullptr);
  EXPECT_EQ(projector->name, "HitBloodProjector");
  EXPECT_FALSE(projector->selfActive());

  // From in front of the person and from behind it: the splat that faces the shooter lies on the
  // hit, the other one inside the body.
  auto* body = ai->transform().Find(people::kBody)->sceneObject().GetComponent<eng::Collider>();
  // The normal is the person's forward axis times the side, so 1 puts the shooter in front and -1
  // behind. The same projector serves both hits, which also shows that a second hit moves it.
  for (float side : {1.f, -1.f}) {
    SCOPED_TRACE(side > 0 ? "from the front" : "from behind");
    eng::RayHit hit;
    hit.collider = body;
    hit.transform = &body->transform();
    hit.normal = ai->transform().forward() * side;
    // The offset of 0.12 is added in world space after TransformPoint, so the hit lies off the
    // body's middle toward the shooter on either side.
    hit.point = body->transform().TransformPoint({0.f, 0.3f, 0.f}) + hit.normal * 0.12f;
    ai->OnBulletHit(hit, false);
    ASSERT_TRUE(projector->activeInTree());
    int facing = 0;
    for (const char* name : {"Splat", "SplatBeyond"}) {
      eng::Transform* splat = projector->transform().Find(name);
      ASSERT_NE(splat, nullptr) << name;
      EXPECT_TRUE(splat->sceneObject().GetComponent<eng::MeshRenderer>()->enabledAndActive()) << name;
      EXPECT_NEAR(eng::Distance(splat->position(), hit.point), 0.02f, 1e-3f) << name;
      // The quad's face looks along its -Z.
      const eng::Vec3 face = -splat->forward();
      // The two quads face opposite ways, so just one may pass this test for each hit. Its
      // distance of 0.02 must then be measured outward along the normal, or the body would cover
      // it.
      if (glm::dot(face, hit.normal) > 0.99f) {
        ++facing;
        EXPECT_GT(glm::dot(splat->position() - hit.point, hit.normal), 0.f) << name << " lies outside the body";
      }
    }
    EXPECT_EQ(facing, 1);
  }
}

TEST_F(TemplatesTest, TheHitMarkerTellsAKillFromAWound) {
  StaticVariables::i_EnemyHealth = 30;  // rifle 1 does 20 a body hit
  auto* feedback = engine.CreateObject("Feedback")->AddComponent<ShotFeedback>();
  AIHandler* ai = Spawn(true, Wait());
  ASSERT_NE(ai, nullptr);
  auto* body = ai->transform().Find(people::kBody)->sceneObject().GetComponent<eng::Collider>();
  eng::RayHit hit;
  hit.collider = body;
  hit.transform = &body->transform();
  hit.point = body->transform().position();
  // The same hit is sent twice: 30 - 20 leaves 10, a wound, and the next 20 takes the person below
  // zero, a kill. ShowHit comes after OnBulletHit because the marker judges the state the bullet
  // has left behind.
  for (bool kills : {false, true}) {
    ai->OnBulletHit(hit, false);
    feedback->ShowHit(body->sceneObject());
    EXPECT_EQ(feedback->markerKill(), kills);
    EXPECT_GT(feedback->markerLeft(), 0.f);
  }
}

TEST_F(TemplatesTest, AVehicleIsDrawnWithFourWheels) {
  people::VehicleOptions o;
  o.isTarget = true;
  // The car is spawned directly and not by a VehicleCreator, so its PathMover is seen as the
  // template leaves it.
  eng::SceneObject* car = eng::SpawnTemplate(people::MakeVehicleTemplate(o), {0, 0, 0});
  auto* handler = car->GetComponent<VehicleMovementHandler>();
  ASSERT_EQ(handler->_Wheels.size(), 4u);
  for (eng::Transform* w : handler->_Wheels) EXPECT_NE(w->sceneObject().GetComponent<eng::MeshRenderer>(), nullptr);
  EXPECT_NE(car->transform().Find("carbody")->sceneObject().GetComponent<eng::MeshRenderer>(), nullptr);
  EXPECT_FALSE(car->GetComponent<eng::PathMover>()->enabled());  // its spawn point switches it on
  EXPECT_EQ(car->GetComponent<eng::PathMover>()->endMessage, "VehicleReachedendPoint");
}

TEST_F(TemplatesTest, TheDumpListsThePeopleAndThePlayer) {
  RegisterPeopleDump();
  StaticVariables::i_EnemyHealth = 35;
  // The target is spawned first and the civilian second; the checks on persons[0] and persons[1]
  // rely on that order.
  Spawn(true, Wait());
  Spawn(false, Wait());
  engine.CreateObject("Player")->AddComponent<playercontroller>()->hitpoints = 60.f;
  BleedBehavior::BloodAmount = 0.6f;
  nlohmann::json j = eng::StateDump::Build()["people"];
  // Unregistered before the first assertion, because a failing ASSERT returns at once and would
  // leave the section registered for later tests.
  eng::StateDump::Unregister("people");
  ASSERT_EQ(j["persons"].size(), 2u);
  EXPECT_EQ(j["persons"][0]["tag"], "target");
  EXPECT_EQ(j["persons"][0]["_AIHealth"], 35);
  EXPECT_EQ(j["persons"][1]["tag"], "civilians");
  EXPECT_EQ(j["persons"][1]["isDead"], false);
  EXPECT_EQ(j["hitpoints"], 60.f);
  // The value is read back as a float, since JSON holds it as a double and 0.6f is not the double
  // 0.6.
  EXPECT_FLOAT_EQ(j["BloodAmount"].get<float>(), 0.6f);
}

}  // namespace
