// The procedural templates with their meshes, and the people's dump section.
#include <gmock/gmock.h>

#include "core/ScriptCommands.h"
#include "gameplay/RegisterPeopleDump.h"
#include "gameplay/VehicleMovementHandler.h"
#include "gameplay/playercontroller.h"
#include "gameplay/people/PeopleFixture.h"
#include "render/MeshRenderer.h"

namespace {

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
  for (const char* accessory : {"Gun", "Hat", "Suitcase", "Headphone", "Bag", "SuicideBomb", "Arrow"}) {
    eng::Transform* t = person->transform().FindDeep(accessory);
    ASSERT_NE(t, nullptr) << accessory;
    EXPECT_FALSE(t->sceneObject().selfActive()) << accessory;
    EXPECT_NE(t->sceneObject().GetComponent<eng::MeshRenderer>(), nullptr) << accessory;
  }
}

TEST_F(TemplatesTest, AVehicleIsDrawnWithFourWheels) {
  people::VehicleOptions o;
  o.isTarget = true;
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
  Spawn(true, Wait());
  Spawn(false, Wait());
  engine.CreateObject("Player")->AddComponent<playercontroller>()->hitpoints = 60.f;
  BleedBehavior::BloodAmount = 0.6f;
  nlohmann::json j = eng::StateDump::Build()["people"];
  eng::StateDump::Unregister("people");
  ASSERT_EQ(j["persons"].size(), 2u);
  EXPECT_EQ(j["persons"][0]["tag"], "target");
  EXPECT_EQ(j["persons"][0]["_AIHealth"], 35);
  EXPECT_EQ(j["persons"][1]["tag"], "civilians");
  EXPECT_EQ(j["persons"][1]["isDead"], false);
  EXPECT_EQ(j["hitpoints"], 60.f);
  EXPECT_FLOAT_EQ(j["BloodAmount"].get<float>(), 0.6f);
}

}  // namespace
