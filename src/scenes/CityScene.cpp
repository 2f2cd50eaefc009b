#include "scenes/CityScene.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "core/Engine.h"
#include "core/Log.h"
#include "core/SystemInfo.h"
#include "gameplay/CameraAspectRatioModifier.h"
#include "gameplay/CameraSmoothFollow.h"
#include "gameplay/GameManager.h"
#include "gameplay/LevelData.h"
#include "gameplay/BleedBehavior.h"
#include "menu/Watchvideoupgradescript.h"
#include "render/Camera.h"
#include "scenes/RifleData.h"
#include "scenes/SceneData.h"
#include "scenes/AspectFieldOfView.h"
#include "scenes/MenuPages.h"
#include "scenes/ScenePieces.h"
#include "state/StaticVariables.h"
#include "ui/Image.h"

namespace scenes {

using eng::SceneObject;

SceneObject* BuildFollowCamera() {
  SceneObject* go = eng::Engine::Get().CreateObject("FollowCamera");
  auto* cam = go->AddComponent<eng::Camera>();
  cam->fieldOfView = 40.f;
  cam->nearClipPlane = 0.05f;
  cam->depth = 2.f;  // over the look and weapon cameras while the bullet flies
  cam->SetEnabled(false);
  go->AddComponent<CameraSmoothFollow>();
  // The bullet camera is the mission's one view whose field of view no other part moves: it
  // takes the screen-shape view, so that the chase frames the same width on 16:9 and 21:9.
  go->AddComponent<CameraAspectRatioModifier>();
  go->AddComponent<AspectFieldOfView>();
  return go;
}

std::vector<eng::Engine::LoadStep> CityLoadSteps(const std::string& scene, std::shared_ptr<CityPreparation> prep) {
  *prep = {};
  return {
      [scene, prep] { prep->data = LoadSceneData(eng::Application::dataPath(), scene); },
      [prep] { prep->rifles = LoadRifles(eng::Application::dataPath() + "/rifles.json"); },
      [prep] { prep->navMeshReady = prep->data && LoadCityNavMesh(prep->data->city); },
  };
}

void BuildCityScene(const std::string& scene, CityPreparation* prep) {
  auto t0 = std::chrono::steady_clock::now();
  const std::string& data = eng::Application::dataPath();
  // What was prepared is used once.
  CityPreparation ready;
  if (prep) ready = std::exchange(*prep, CityPreparation{});
  SceneData d = ready.data ? std::move(*ready.data) : LoadSceneData(data, scene);
  std::vector<RifleSpec> rifles = ready.rifles ? std::move(*ready.rifles) : LoadRifles(data + "/rifles.json");

  // The rifle and the level the mission will switch on: the HUD and the view are set for them.
  const int gun = std::clamp(StaticVariables::iSelectedGun(), 1, StaticVariables::iTotalGuns);
  const int level = StaticVariables::iCurrentLevel();
  size_t index = size_t(StaticVariables::LevelIndexInScene(level));
  const LevelSpec* current = d.contents.empty() ? nullptr : &d.contents[std::min(index, d.contents.size() - 1)];

  BuildSun(scene);
  BuildCity(d.city);
  if (!ready.navMeshReady) LoadCityNavMesh(d.city);

  MissionHud hud = BuildMissionHud(rifles[size_t(gun - 1)].zoomSliderMax);
  // The rifle offer of the mission-complete page's "Next", over every other page of the mission.
  BuildWatchVideoUpgradePopup(*hud.canvas, int(Watchvideopopuptype::Levelcompeltebased));
  eng::Engine::Get().CreateObject("BloodOverlay")->AddComponent<BleedBehavior>();

  SceneObject* gmObj = eng::Engine::Get().CreateObject("GameManager");
  auto* gm = gmObj->AddComponent<GameManager>();
  RigLinks links;
  links.scope = hud.scope;
  links.lookPitch = current ? current->firingPoint.pitch : 0.f;
  links.zoomButtonImage = hud.zoomButton ? hud.zoomButton->transform().Find("Icon")->sceneObject().GetComponent<eng::ui::Image>() : nullptr;
  links.zoomBar = hud.zoomBar;
  for (const RifleSpec& r : rifles) {
    SceneObject* rig = BuildRifleRig(r, links);
    gm->mg_PlayerGunsParent.push_back(rig);
    eng::Transform* rifle = rig->transform().FindDeep(RifleName(r.number));
    gm->mg_PlayerGuns.push_back(rifle ? &rifle->sceneObject() : nullptr);
  }
  for (const LevelSpec& L : d.contents) gm->mg_Levels.push_back(BuildLevelContent(L));
  gm->mg_AICharacters = CharacterTemplates();
  gm->mg_AICars = VehicleTemplates();

  BuildFollowCamera();

  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  eng::Log::Timing("scene \"" + scene + "\" built in " + std::to_string(int(ms)) + " ms (" +
                 std::to_string(d.contents.size()) + " level contents, " + std::to_string(d.problems.size()) +
                 " data problems)");
}

}  // namespace scenes
