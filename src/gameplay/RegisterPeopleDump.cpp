/*
 * Builds a JSON snapshot of the people, vehicles and player in the scene and registers it as a
 * dump section. DumpPeople searches the scene afresh on each call and keeps no state between
 * calls, so objects may come and go from one dump to the next.
 */
#include "gameplay/RegisterPeopleDump.h"

#include <nlohmann/json.hpp>

#include "core/Engine.h"
#include "core/SceneObject.h"
#include "core/ScriptCommands.h"
#include "gameplay/AIAnimationHandler.h"
#include "gameplay/AIHandler.h"
#include "gameplay/BleedBehavior.h"
#include "gameplay/PoliceController.h"
#include "gameplay/VehicleMovementHandler.h"
#include "gameplay/playercontroller.h"
#include "waypoints/PathMover.h"

namespace {

nlohmann::json Position(const eng::Transform& t) {
  eng::Vec3 p = t.position();
  return {p.x, p.y, p.z};
}

nlohmann::json DumpPeople() {
  nlohmann::json j;
  j["BloodAmount"] = BleedBehavior::BloodAmount;
  // Starts as an explicit array, since a default nlohmann value is null: a scene with nobody in it
  // gives [] and not null.
  nlohmann::json people = nlohmann::json::array();
  for (AIHandler* ai : eng::FindAll<AIHandler>()) {
    nlohmann::json p;
    p["name"] = ai->name();
    p["tag"] = ai->sceneObject().tag;
    p["isTarget"] = ai->isTarget;
    p["_AIHealth"] = ai->_AIHealth;
    p["isDead"] = ai->isDead;
    p["isMoving"] = ai->isMoving;
    p["isAttacking"] = ai->isAttacking;
    p["currentPoint"] = ai->currentPoint;
    p["points"] = ai->_AiMovementProperties.size();
    // Without scr_CharacterAnim both animation keys are absent, not null.
    if (ai->scr_CharacterAnim) {
      p["mAnimState"] = std::string(eANIMATIONSTATEName(ai->scr_CharacterAnim->mAnimState));
      p["isInjured"] = ai->scr_CharacterAnim->isInjured;
    }
    p["position"] = Position(ai->transform());
    eng::SceneObject* decal = ai->obj_HitBloodProjector.get();
    // A reference that yields no decal object reads as false, the same as a hidden decal.
    p["bloodDecal"] = decal && decal->activeInTree();
    people.push_back(std::move(p));
  }
  j["persons"] = std::move(people);
  nlohmann::json cars = nlohmann::json::array();
  for (VehicleMovementHandler* v : eng::FindAll<VehicleMovementHandler>()) {
    nlohmann::json c;
    c["name"] = v->name();
    c["isTarget"] = v->isTarget;
    auto* mover = v->GetComponent<eng::PathMover>();
    // A vehicle with no PathMover counts as standing still.
    c["moving"] = mover && mover->isMoving();
    c["onFire"] = v->obj_FireEffct && v->obj_FireEffct->selfActive();
    c["position"] = Position(v->transform());
    cars.push_back(std::move(c));
  }
  j["vehicles"] = std::move(cars);
  j["police"] = eng::FindAll<PoliceController>().size();
  // With no playercontroller in the scene the key is left out, so a missing player differs from
  // one at 0.
  if (auto* body = eng::FindFirst<playercontroller>()) j["hitpoints"] = body->hitpoints;
  return j;
}

}  // namespace

void RegisterPeopleDump() { eng::StateDump::Register("people", DumpPeople); }
