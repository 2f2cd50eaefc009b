#pragma once
// The builders of a city scene, one per kind of object. Each creates its objects in the current
// engine (inside the scene's build batch) and returns the root it made.
#include <string>
#include <vector>

#include "core/Engine.h"
#include "core/GameObject.h"
#include "scenes/CityLayout.h"
#include "scenes/LevelFile.h"
#include "scenes/RifleData.h"

namespace scenes {

// --- The city (CityPieces.cpp)
eng::GameObject* BuildGround(const CityLayout& city, eng::Transform* parent);
eng::GameObject* BuildStreet(const CityLayout::StreetPiece& piece, eng::Transform* parent);
eng::GameObject* BuildPavement(const Rect2& rect, float height, eng::Transform* parent, const std::string& name);
eng::GameObject* BuildBuilding(const BuildingSpec& b, eng::Transform* parent);
eng::GameObject* BuildProp(const PropSpec& p, float groundHeight, eng::Transform* parent);
eng::GameObject* BuildCity(const CityLayout& city);  // all of the above under "City"
eng::GameObject* BuildSun(const std::string& scene);
// Loads the baked navigation mesh of the city's walkable ground into the NavMeshSystem (from the
// cache in Application::cachePath(), baking it on the first run). False when there is no
// navigation service or the bake fails (logged).
bool LoadCityNavMesh(const CityLayout& city);

// --- People and vehicles (Characters.cpp)
// A person: the body parts with colliders named "head", "neck" and "body", the accessories
// (Gun with BulletCreatePos, Hat, Suitcase, Headphone, Bag, SuicideBomb, Phone; all hidden), the
// target "Arrow" and the "BloodProjector" (hidden). Tags are left "Untagged": spawning decides.
eng::Template PersonTemplate(int style);
// A police officer: a person in uniform with a PoliceController.
eng::Template PoliceOfficerTemplate();
// A vehicle: "carbody" and "cartarget" parts with box colliders, four wheels, the hidden
// "FireEffect" and "CarArrow", a PathMover (not started) and a VehicleMovementHandler.
eng::Template VehicleTemplate(int style);
std::vector<eng::Template> CharacterTemplates();  // GameManager::mg_AICharacters
std::vector<eng::Template> VehicleTemplates();    // GameManager::mg_AICars (the police car is not one)
eng::Template PoliceCarTemplate();
// Gives every collider of a spawned person or vehicle (and the root) its tag.
void TagBody(eng::GameObject& root, const std::string& tag);
// Shows the accessories a person wears.
void Dress(eng::GameObject& person, const WearableSet& w);

// The rifle's projectiles and what they leave (Characters.cpp).
eng::Template BulletTemplate();
eng::Template ShellTemplate();
eng::Template BulletHoleTemplate();
eng::Template ImpactTemplate();

// --- Level contents (LevelContent.cpp)
// The content of one level, inactive: its LevelData and firing point, one spawn point per person,
// vehicle and officer, and a still placeholder of each at its first waypoint.
eng::GameObject* BuildLevelContent(const LevelSpec& level);

// --- Rifles (RifleRig.cpp)
struct RigLinks {
  eng::GameObject* scope = nullptr;  // the HUD's scope overlay (genericShooter::Scope)
  float lookPitch = 0.f;             // the level's starting pitch (positive looks down)
};
// Rig "Rig_NN" (inactive): the player body "Player" with its character controller, the look camera
// "LookCamera" (CameraController, CameraRenderingScript), "weaponRoot", the weapon camera and the
// rifle "Rifle_NN" (inactive) with genericShooter and weaponSway; the ray object "rayfirer" on the
// look camera. Returns the rig; the rifle is rig->transform().FindDeep("Rifle_NN").
eng::GameObject* BuildRifleRig(const RifleSpec& rifle, const RigLinks& links);
std::string RigName(int number);
std::string RifleName(int number);

// --- The HUD (MissionHud.cpp)
struct MissionHud {
  eng::GameObject* canvas = nullptr;
  eng::GameObject* inGameUI = nullptr;
  eng::GameObject* scope = nullptr;
  eng::GameObject* fireButton = nullptr;
  eng::GameObject* zoomSlider = nullptr;
};
// "HUDCanvas": "Scope" (hidden; its second child "AimIndicator"), "InGameUI" with "FireButton",
// "ZoomSlider" (0..zoomSliderMax), "TargetText" and "MissionText".
MissionHud BuildMissionHud(float zoomSliderMax, const std::string& task, int level);

// --- Cameras that are not part of a rig (CityScene.cpp)
eng::GameObject* BuildFollowCamera();

}  // namespace scenes
