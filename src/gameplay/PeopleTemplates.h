#pragma once
// Procedural people and vehicles for the city scenes: the person's animator controller, the body
// rig its clips move, and templates for characters (targets and civilians alike), police officers,
// vehicles and the blood burst of a hit.
//
// A person's tree (the animated object is the root):
//   root            NavAgent, AnimGraph, AIHandler, AIAnimationHandler (characters)
//     Model         pivot at the feet; the clips tilt it to fall
//       head neck body leftArm rightArm leftLeg rightLeg   one collider each; limbs pivot at the joint
//       rightArm/Gun (Muzzle), rightArm/Suitcase, head/Hat, head/Headphone, body/Bag, body/SuicideBomb
//     Arrow         the target marker, hidden until SetDataInStart shows it
//     HitBloodProjector  (characters) the blood decal, hidden until a hit places it; its two
//                   splats lie where it looks, one facing it and one facing away
// Collider objects are named so that hit resolution finds "head" and "neck".
#include <memory>

#include "anim/AnimGraph.h"
#include "core/Engine.h"
#include "core/SceneObject.h"
#include "scenes/models/People.h"
#include "scenes/models/Vehicles.h"
#include "waypoints/PathMover.h"

namespace people {

// Paths of the animated parts, below the person's root.
inline constexpr const char* kModel = "Model";
inline constexpr const char* kHead = "Model/head";
inline constexpr const char* kNeck = "Model/neck";
inline constexpr const char* kBody = "Model/body";
inline constexpr const char* kLeftArm = "Model/leftArm";
inline constexpr const char* kRightArm = "Model/rightArm";
inline constexpr const char* kLeftLeg = "Model/leftLeg";
inline constexpr const char* kRightLeg = "Model/rightLeg";

// States: Idle, IdleLook, IdleCarry, Walk, WalkCarry, WalkInjured, Run, RunInjured, DeadBack,
// DeadFront, DeadSide, ShootPlayer (its clip fires the event "ShootPlayer"), KneeDown, Stand.
// Entered from any state by the triggers "Idle", "Walk", "Run", "Dead", "ShootPlayer", "KneeDown"
// and "Stand"; the variant follows "AnimVal" (10: carrying, or injured when walking and running)
// and "Injury". Built once and shared.
eng::ControllerPtr PersonAnimatorController();

struct PersonBody {
  eng::SceneObject* model = nullptr;
  eng::SceneObject *head = nullptr, *neck = nullptr, *body = nullptr, *leftArm = nullptr, *rightArm = nullptr,
                  *leftLeg = nullptr, *rightLeg = nullptr;
  eng::SceneObject *gun = nullptr, *hat = nullptr, *suitcase = nullptr, *headphone = nullptr, *bag = nullptr,
                  *suicideBomb = nullptr;
  eng::Transform* muzzle = nullptr;
  eng::SceneObject* arrow = nullptr;
};

// The meshes of a person, built once per template and shared by its copies.
struct PersonModel {
  models::PersonMeshes parts;
  std::shared_ptr<eng::Mesh> gun, hat, suitcase, headphone, bag, suicideBomb, arrow;
  std::shared_ptr<eng::Mesh> bloodSplat;
  std::shared_ptr<eng::Material> bloodSplatMaterial;
  static std::shared_ptr<const PersonModel> Make(float height = 1.8f);
};

// Builds the rig under `root`. Without a model the parts are bare (colliders only), as tests use.
PersonBody BuildPersonBody(eng::SceneObject& root, const PersonModel* model = nullptr,
                           const models::PersonStyle& style = {});

struct CharacterOptions {
  models::PersonStyle style;
  bool meshes = true;
  eng::Template enemyBullet;  // the bullet a target shoots at the player (needs a RigidBody)
  eng::Template bloodBurst;   // empty: MakeBloodBurstTemplate()
};
// A character of GameManager::mg_AICharacters: everything AICreator needs.
eng::Template MakeCharacterTemplate(CharacterOptions options = {});

// A police officer placed in the scene: the rig with a PoliceController, tagged "civilians" so a
// shot reaches it.
void BuildPoliceOfficer(eng::SceneObject& root, bool isStand, const models::PersonStyle& style = {}, bool meshes = true);

// The set dressing's states (Idle, Sit, SittingOnPhone, TalkingOnPhone, Drive, Yelling, Dancing,
// Dead), entered from any state while their booleans hold ("Sitting" or "Sit", "TalkingOnPhone",
// "Drive", "Yelling", "Dancing", "Dead", "Idle"): the flags of CharacterAnimSelector and
// CharacterAnimator. Built once and shared.
eng::ControllerPtr BystanderAnimatorController();
// A person who is only part of the scenery: the rig with an AnimGraph on that controller, its
// colliders off. The caller adds the flag component that drives it.
void BuildBystander(eng::SceneObject& root, const PersonModel* model, const models::PersonStyle& style = {});

// A short blood burst that removes itself.
eng::Template MakeBloodBurstTemplate();

// The blood decal of a person's hits (AIHandler::obj_HitBloodProjector), hidden, under `root`. The
// handler puts it 1.5 m from a hit, looking at it: a splat lies 2 cm short of the hit, facing the
// projector, and another 2 cm beyond it, facing away, so a hit shows on the side of the body it
// entered whichever way the person faces. Without a model it has no splats, as tests use.
eng::SceneObject* BuildHitBloodProjector(eng::SceneObject& root, const PersonModel* model);

struct VehicleOptions {
  models::VehicleStyle style;
  bool isTarget = false;
  bool meshes = true;
  eng::PathLoop loopType = eng::PathLoop::None;
};
// A vehicle of GameManager::mg_AICars: a switched-off PathMover, a VehicleMovementHandler with its
// four wheels, a "carbody" collider, a "cartarget" collider on the cabin of a target vehicle
// (colliders tagged "target"), a hidden fire effect and, for a target, its arrow.
eng::Template MakeVehicleTemplate(VehicleOptions options = {});

}  // namespace people
