#pragma once
// The builders of a city scene, one per kind of object. Each creates its objects in the current
// engine (inside the scene's build batch) and returns the root it made.
#include <memory>
#include <string>
#include <vector>

#include "core/Engine.h"
#include "core/SceneObject.h"
#include "render/MeshFactory.h"
#include "scenes/CityLayout.h"
#include "scenes/LevelFile.h"
#include "scenes/RifleData.h"

namespace eng::ui {
class Image;
struct Sprite;
}

namespace scenes {

// --- The city (CityPieces.cpp)
eng::SceneObject* BuildGround(const CityLayout& city, eng::Transform* parent);
eng::SceneObject* BuildStreet(const CityLayout::StreetPiece& piece, eng::Transform* parent);
eng::SceneObject* BuildPavement(const Rect2& rect, float height, eng::Transform* parent, const std::string& name);
eng::SceneObject* BuildBuilding(const BuildingSpec& b, eng::Transform* parent);
eng::SceneObject* BuildProp(const PropSpec& p, float groundHeight, eng::Transform* parent);
eng::SceneObject* BuildCity(const CityLayout& city);  // all of the above under "City"
eng::SceneObject* BuildSun(const std::string& scene);
// Loads the baked navigation mesh of the city's walkable ground into the NavMeshSystem (from the
// cache in Application::cachePath(), baking it on the first run). False when there is no
// navigation service or the bake fails (logged).
bool LoadCityNavMesh(const CityLayout& city);

// --- People and vehicles (Characters.cpp)
// GameManager::mg_AICharacters: the people of the six looks (targets and civilians alike; spawning
// decides), each a full character with its agent, animator, AIHandler and accessories.
std::vector<eng::Template> CharacterTemplates();
// A level's own vehicle: a target car (with "cartarget" and its arrow), a police car, or another
// car; its route loops or not.
eng::Template LevelVehicleTemplate(int style, bool isTarget, bool isPolice, bool loop);
// GameManager::mg_AICars: ordinary looping traffic of the four looks.
std::vector<eng::Template> VehicleTemplates();
// The city's set dressing under "Bystanders": somebody sitting on each bench, driven by
// CharacterAnimator (sitting) or CharacterAnimSelector (sitting, on the phone) by turns; shots
// pass them by.
eng::SceneObject* BuildBystanders(const CityLayout& city, eng::Transform* parent);
// An officer standing (or not) at a place, tagged "civilians" so a shot reaches him.
eng::SceneObject* BuildPoliceOfficer(const std::string& name, const eng::Vec3& position, float yaw, bool isStand,
                                    eng::Transform* parent);

// The rifle's projectiles and what they leave (Characters.cpp).
// The bullet camera's bullet: its tip lies this far ahead of its origin, along its forward axis.
inline constexpr float kBulletLength = 0.18f;
eng::Template BulletTemplate();
eng::Template EnemyBulletTemplate();  // what a target that shoots back fires at the player
eng::Template ShellTemplate();
eng::Template BulletHoleTemplate();
eng::Template ImpactTemplate();

// --- Level contents (LevelContent.cpp)
// The content of one level, inactive: its LevelData and firing point, an AICreator per person
// (with its route waypoints), a VehicleCreator per vehicle (with its path and its own template), and the officers.
eng::SceneObject* BuildLevelContent(const LevelSpec& level);

// --- Rifles (RifleRig.cpp)
struct RigLinks {
  eng::SceneObject* scope = nullptr;  // the HUD's scope overlay (genericShooter::Scope)
  float lookPitch = 0.f;             // the level's starting pitch (positive looks down)
  eng::ui::Image* zoomButtonImage = nullptr;  // the HUD's zoom toggle picture (Btn_Zoom)
  eng::SceneObject* zoomBar = nullptr;        // the HUD's zoom bar
};
// Where the zoom toggle takes the look camera (before the zoom bar narrows it further).
inline constexpr float kLookZoomFieldOfView = 40.f;
// Rig "Rig_NN" (inactive): the player body "Player" with its character controller, the look camera
// "LookCamera" (CameraController, CameraRenderingScript), "weaponRoot", the weapon camera and the
// rifle "Rifle_NN" (inactive) with genericShooter and weaponSway; the ray object "rayfirer" on the
// look camera. Returns the rig; the rifle is rig->transform().FindDeep("Rifle_NN").
eng::SceneObject* BuildRifleRig(const RifleSpec& rifle, const RigLinks& links);
std::string RigName(int number);
std::string RifleName(int number);
// The rifle's model (receiver, barrel, scope, stock, magazine), made once per rifle number for the
// run: the mission's rig and the upgrade page show the same meshes.
std::vector<eng::MeshPart> RifleModelParts(const RifleSpec& rifle);

// --- The HUD (MissionHud.cpp)
struct MissionHud {
  eng::SceneObject* canvas = nullptr;  // "MissionCanvas", with the UIHandler and its pages
  eng::SceneObject* inGameUI = nullptr;  // the HUD page
  eng::SceneObject* scope = nullptr;
  eng::SceneObject* fireButton = nullptr;
  eng::SceneObject* zoomSlider = nullptr;
  eng::SceneObject* zoomButton = nullptr;  // the look zoom's toggle (CameraController::Btn_Zoom)
  eng::SceneObject* zoomBar = nullptr;     // its drag bar (ZoomScript), hidden until the zoom is on
};
// "MissionCanvas": the UIHandler with every page of the mission, "Scope" (hidden; its second child
// "AimIndicator"), and on the HUD page "FireButton", "ZoomSlider" (0..zoomSliderMax),
// "ZoomButton" (its picture in "ZoomButton/Icon") and "ZoomBar" (handle "ZoomBar/Handle").
MissionHud BuildMissionHud(float zoomSliderMax);
// The zoom button's pictures: zoom in (the toggle is off) and zoom out (it is on).
std::shared_ptr<eng::ui::Sprite> ZoomIcon(bool zoomIn);

// --- Cameras that are not part of a rig (CityScene.cpp)
eng::SceneObject* BuildFollowCamera();

}  // namespace scenes
