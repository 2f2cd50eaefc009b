// The city scenes as the program builds them: the mission's objects, where they stand, and that
// each level's targets can be seen and shot from its firing point.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

#include "SceneFixture.h"
#include "gameplay/CameraController.h"
#include "gameplay/GameplayCommands.h"
#include "gameplay/LevelData.h"
#include "gameplay/ZoomSlider.h"
#include "gameplay/genericShooter.h"
#include "gameplay/raycastfire.h"
#include "physics/Collider.h"
#include "render/Camera.h"
#include "render/MeshRenderer.h"
#include "scenes/RifleData.h"
#include "scenes/SceneAssets.h"
#include "scenes/SceneData.h"
#include "scenes/ScenePieces.h"
#include "scenes/SpawnPoints.h"
#include "state/GameVar.h"
#include "state/SoundsHandler.h"
#include "waypoints/PathContainer.h"
#include "ui/Slider.h"

using eng::GameObject;
using eng::Vec3;
using namespace scenes;

namespace {

struct SceneCase {
  const char* scene;
  int level;  // the stored level while the scene loads
  size_t contents;
};

const SceneCase kScenes[] = {
    {"City01_Baking", 9, 7}, {"City02_Final", 2, 6}, {"City01_Baking 1", 20, 7}, {"City04_Final", 1, 7}};

std::string CaseName(const ::testing::TestParamInfo<SceneCase>& info) {
  std::string n = info.param.scene;
  for (char& c : n) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return n;
}

float YawDifference(float a, float b) { return std::abs(eng::WrapAngle(a - b)); }

class CitySceneTest : public SceneFixture, public ::testing::WithParamInterface<SceneCase> {};

TEST_P(CitySceneTest, BuildsTheMissionWithTheSelectedRifleAtTheFiringPoint) {
  const SceneCase& c = GetParam();
  Play(c.level, 7, c.scene);
  GameManager& gm = manager();
  ASSERT_EQ(gm.mg_PlayerGuns.size(), 30u);
  ASSERT_EQ(gm.mg_PlayerGunsParent.size(), 30u);
  ASSERT_EQ(gm.mg_Levels.size(), c.contents);
  EXPECT_EQ(gm.mg_AICharacters.size(), size_t(assets::kPersonStyles));
  EXPECT_FALSE(gm.mg_AICars.empty());
  for (int n = 1; n <= 30; ++n) {
    GameObject* rig = gm.mg_PlayerGunsParent[size_t(n - 1)];
    GameObject* gun = gm.mg_PlayerGuns[size_t(n - 1)];
    ASSERT_TRUE(rig && gun);
    EXPECT_EQ(rig->name, RigName(n));
    EXPECT_EQ(gun->name, RifleName(n));
    EXPECT_TRUE(gun->transform().IsChildOf(&rig->transform())) << gun->name;
    EXPECT_NE(gun->GetComponent<genericShooter>(), nullptr);
    EXPECT_EQ(rig->activeSelf(), n == 7) << rig->name;
  }

  // Exactly the stored level's content is on, and its rig stands upright at the firing point.
  const size_t index = size_t(StaticVariables::LevelIndexInScene(c.level));
  for (size_t i = 0; i < gm.mg_Levels.size(); ++i) EXPECT_EQ(gm.mg_Levels[i]->activeSelf(), i == index) << i;
  ASSERT_NE(LevelData::Instance, nullptr);
  EXPECT_EQ(&LevelData::Instance->gameObject(), gm.mg_Levels[index]);
  const eng::Transform& point = *LevelData::Instance->_playerPoint;
  const eng::Transform& rig = gm.mg_PlayerGunsParent[6]->transform();
  EXPECT_LT(eng::Distance(rig.position(), point.position()), 1e-3f);
  EXPECT_LT(YawDifference(rig.eulerAngles().y, point.eulerAngles().y), 0.01f);
  EXPECT_LT(eng::Angle(rig.rotation(), eng::Euler(0.f, point.eulerAngles().y, 0.f)), 0.01f);

  // The rifle in use, the view and the mission state.
  ASSERT_NE(genericShooter::myScript, nullptr);
  EXPECT_EQ(&genericShooter::myScript->gameObject(), gm.mg_PlayerGuns[6]);
  ASSERT_NE(eng::Camera::main(), nullptr);
  EXPECT_TRUE(eng::Camera::main()->transform().IsChildOf(&rig));
  EXPECT_EQ(CameraController::myScript, eng::Camera::main()->gameObject().GetComponent<CameraController>());
  EXPECT_EQ(StaticVariables::mGameState, eGameState::GamePlay);
  EXPECT_EQ(gm.mi_totalTargetToHit, LevelData::Instance->iTotalTarget);
  EXPECT_NE(raycastfire::_instance, nullptr);
}

TEST_P(CitySceneTest, NothingIsUnderTheGround) {
  const SceneCase& c = GetParam();
  Play(c.level, 1, c.scene);
  size_t checked = 0;
  for (auto& go : engine.objects())
    for (auto* r : go->GetComponents<eng::MeshRenderer>()) {
      if (!r->mesh) continue;
      ++checked;
      // Crossings are slabs half sunk; nothing else reaches below the surface.
      EXPECT_GE(r->worldBounds().min.y, -0.025f) << go->name << " under " << go->transform().parent()->gameObject().name;
    }
  EXPECT_GT(checked, 100u);
}

TEST_P(CitySceneTest, PlaceholdersStandAtTheirFirstWaypointsWithNamedColliders) {
  const SceneCase& c = GetParam();
  Play(c.level, 1, c.scene);
  for (auto* sp : engine.FindObjectsOfType<PersonSpawnPoint>(true)) {
    ASSERT_NE(sp->placeholder, nullptr);
    GameObject& body = *sp->placeholder;
    EXPECT_LT(eng::Distance(body.transform().position(), sp->spawn.start()), 1e-3f) << sp->spawn.name;
    const std::string tag = sp->spawn.isTarget ? "target" : "civilians";
    std::set<std::string> names;
    for (auto* col : body.GetComponentsInChildren<eng::Collider>(true)) {
      names.insert(col->gameObject().name);
      EXPECT_EQ(col->gameObject().tag, tag) << sp->spawn.name;
    }
    EXPECT_EQ(names, (std::set<std::string>{"head", "neck", "body"})) << sp->spawn.name;
    ASSERT_EQ(sp->route.size(), sp->spawn.route.size());
  }
  for (auto* sp : engine.FindObjectsOfType<VehicleSpawnPoint>(true)) {
    ASSERT_NE(sp->placeholder, nullptr);
    EXPECT_LT(eng::Distance(sp->placeholder->transform().position(), sp->spawn.route.front()), 1e-3f);
    std::set<std::string> names;
    for (auto* col : sp->placeholder->GetComponentsInChildren<eng::Collider>(true)) names.insert(col->gameObject().name);
    EXPECT_EQ(names, (std::set<std::string>{"carbody", "cartarget"})) << sp->spawn.name;
    ASSERT_NE(sp->path, nullptr);
    EXPECT_EQ(sp->path->transform().childCount(), sp->spawn.route.size());
  }
}

TEST_P(CitySceneTest, PeopleRoutesLieOnTheNavigationMesh) {
  const SceneCase& c = GetParam();
  Play(c.level, 1, c.scene);
  ASSERT_TRUE(nav->loaded());
  for (auto* sp : engine.FindObjectsOfType<PersonSpawnPoint>(true)) {
    const auto& route = sp->spawn.route;
    Vec3 prev = sp->spawn.start();
    for (size_t k = 0; k < route.size(); ++k) {
      if (!route[k].hasPoint) continue;
      eng::NavMeshHit hit;
      ASSERT_TRUE(nav->SamplePosition(route[k].point, hit, 1.f)) << sp->spawn.name << " point " << k;
      EXPECT_LT(hit.distance, 0.8f) << sp->spawn.name << " point " << k;
      eng::NavMeshPath path;
      ASSERT_TRUE(nav->CalculatePath(prev, route[k].point, path)) << sp->spawn.name << " to point " << k;
      EXPECT_EQ(path.status, eng::NavMeshPathStatus::PathComplete) << sp->spawn.name << " to point " << k;
      prev = route[k].point;
    }
  }
}

TEST_P(CitySceneTest, FiringPointsAreWithinSniperDistanceOfTheirTargets) {
  const SceneCase& c = GetParam();
  Play(c.level, 1, c.scene);
  for (auto* content : manager().mg_Levels) {
    auto* data = content->GetComponent<LevelData>();
    ASSERT_NE(data, nullptr);
    const Vec3 fp = data->_playerPoint->position();
    for (auto* sp : content->GetComponentsInChildren<PersonSpawnPoint>(true)) {
      if (!sp->spawn.isTarget) continue;
      const float d = eng::Distance(fp, sp->placeholder->transform().position());
      EXPECT_GE(d, 30.f) << content->name << " " << sp->spawn.name;
      EXPECT_LE(d, 120.f) << content->name << " " << sp->spawn.name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scenes, CitySceneTest, ::testing::ValuesIn(kScenes), CaseName);

// ------------------------------------------------------------------ every level, shot by shot

class EveryLevelTest : public SceneFixture, public ::testing::WithParamInterface<int> {};

TEST_P(EveryLevelTest, EachTargetCanBeAimedAtWithinTheLookLimitsAndShotInTheHead) {
  const int level = GetParam();
  Play(level);
  raycastfire* ray = raycastfire::_instance;
  ASSERT_NE(ray, nullptr);
  genericShooter* rifle = genericShooter::myScript;
  ASSERT_NE(rifle, nullptr);
  rifle->ammo = 1000;
  int targets = 0;
  for (auto* sp : LevelData::Instance->gameObject().GetComponentsInChildren<PersonSpawnPoint>()) {
    if (!sp->spawn.isTarget) continue;
    ++targets;
    std::string error;
    ASSERT_TRUE(AimRifleAt(sp->gameObject(), true, &error)) << error;
    const CameraController& look = *CameraController::myScript;
    EXPECT_GE(look.rotationX, look._minXAngle) << sp->spawn.name;
    EXPECT_LE(look.rotationX, look._maxXAngle) << sp->spawn.name;
    EXPECT_GE(look.rotationY, look._minYAngle) << sp->spawn.name;
    EXPECT_LE(look.rotationY, look._maxYAngle) << sp->spawn.name;
    ray->inaccuracy = 0.f;  // the test is about the line of sight, not the rifle's spread
    for (int i = 0; i < 200 && !rifle->Is_ReadyShoot; ++i) Frames(1);
    if (rifle->currentammo <= 0) rifle->currentammo = 5;
    const int before = rifle->currentammo;
    PressFire();
    GameObject* hit = ray->hitObject();
    ASSERT_NE(hit, nullptr) << sp->spawn.name << ": the shot hit nothing";
    EXPECT_TRUE(hit->transform().IsChildOf(&sp->placeholder->transform()))
        << "level " << level << ": the shot at " << sp->spawn.name << " hit " << hit->name << " of "
        << hit->transform().root()->gameObject().name;
    EXPECT_TRUE(raycastfire::IsHeadName(hit->name)) << sp->spawn.name << " was hit in the " << hit->name;
  }
  // Levels 6 and 13 have only target vehicles.
  if (level != 6 && level != 13) {
    EXPECT_GT(targets, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, EveryLevelTest, ::testing::Range(1, 21));

// ------------------------------------------------------------------ the HUD

TEST_F(SceneFixture, ZoomSliderReportsItsPressAndSpansTheRiflesZoom) {
  Play(3, 30);
  std::string why;
  GameObject* go = eng::ui::FindControl("HUDCanvas/InGameUI/ZoomSlider", &why);
  ASSERT_NE(go, nullptr) << why;
  auto* slider = go->GetComponent<eng::ui::Slider>();
  ASSERT_NE(slider, nullptr);
  auto rifles = LoadRifles(SNIPER_DATA_DIR "/rifles.json");
  EXPECT_FLOAT_EQ(slider->minValue(), 0.f);
  EXPECT_FLOAT_EQ(slider->maxValue(), rifles[29].zoomSliderMax);
  ASSERT_NE(ZoomSlider::myScript, nullptr);
  EXPECT_EQ(ZoomSlider::myScript->MySlider, slider);

  // Pressing at the top of the slider zooms fully and holds the look control; releasing lets go.
  eng::Vec2 top = slider->ScreenPointForValue(slider->maxValue());
  ui->PointerDown(eng::ui::kDriverPointer, top);
  Frames(1);
  EXPECT_TRUE(ZoomSlider::myScript->Is_AtSlider);
  EXPECT_NEAR(slider->value(), slider->maxValue(), 0.05f);
  EXPECT_NEAR(genericShooter::myScript->aimFOV, 45.f - slider->value() * rifles[29].ZoomMiltiplier, 1e-3f);
  ui->PointerUp(eng::ui::kDriverPointer, top);
  Frames(1);
  EXPECT_FALSE(ZoomSlider::myScript->Is_AtSlider);
}

TEST_F(SceneFixture, FireButtonHeldDownFiresAgainWhenTheRifleIsReady) {
  Play(1, 1);
  genericShooter* rifle = genericShooter::myScript;
  ASSERT_NE(rifle, nullptr);
  const int loaded = rifle->currentammo;
  std::string why;
  GameObject* fire = eng::ui::FindControl("HUDCanvas/InGameUI/FireButton", &why);
  ASSERT_NE(fire, nullptr) << why;
  eng::Vec2 at;
  ASSERT_EQ(eng::ui::WhyNotPressable(*fire, &at), "");
  ui->PointerDown(eng::ui::kDriverPointer, at);
  Frames(1);
  EXPECT_EQ(rifle->currentammo, loaded - 1);
  Frames(int(std::ceil(rifle->DelayForShoot / kDt)) + 2);
  EXPECT_EQ(rifle->currentammo, loaded - 2);
  ui->PointerUp(eng::ui::kDriverPointer, at);
  Frames(int(std::ceil(rifle->DelayForShoot / kDt)) + 2);
  EXPECT_EQ(rifle->currentammo, loaded - 2);
  EXPECT_FALSE(rifle->Is_Fire);
}

// ------------------------------------------------------------------ start-up and fallbacks

TEST_F(SceneFixture, StartUpKeepsItsServicesAndHandsOverToTheStoredLevelsCity) {
  StaticVariables::iCurrentLevel(6);
  ASSERT_TRUE(engine.LoadScene("StartUp"));
  Frames(3);
  EXPECT_EQ(engine.activeScene().name, "City01_Baking 1");
  GameVar* vars = GameVar::myScript;
  ASSERT_NE(vars, nullptr);
  EXPECT_TRUE(vars->gameObject().keptAlive());
  EXPECT_NE(SoundsHandler::Instance, nullptr);
  EXPECT_EQ(LevelData::Instance->gameObject().name, "Level_06");

  // Coming back through the start-up scene makes no second set.
  ASSERT_TRUE(engine.LoadScene("StartUp"));
  Frames(3);
  EXPECT_EQ(GameVar::myScript, vars);
  size_t services = 0;
  for (auto& go : engine.objects()) services += go->name == "GameServices";
  EXPECT_EQ(services, 1u);
}

TEST_F(SceneFixture, ScenesAreRegisteredByNameAndBuildIndex) {
  const std::pair<const char*, int> expected[] = {{"StartUp", 0},       {"MenuScene", 1},       {"LoadingScene", 2},
                                                  {"City01_Baking", 3}, {"City02_Final", 4},    {"City01_Baking 1", 5},
                                                  {"City04_Final", 6}};
  for (auto [name, index] : expected) EXPECT_EQ(engine.SceneIndex(name), index) << name;
}

TEST_F(SceneFixture, LoadingSceneLoadsTheSceneToLoad) {
  StaticVariables::iCurrentLevel(4);
  StaticVariables::str_SceneToLoad = "City02_Final";
  ASSERT_TRUE(engine.LoadScene("LoadingScene"));
  for (int i = 0; i < 120 && engine.activeScene().name != "City02_Final"; ++i) Frames(1);
  EXPECT_EQ(engine.activeScene().name, "City02_Final");
}

TEST_F(SceneFixture, BrokenDataStillBuildsAPlayableSceneAndNamesTheFiles) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(SNIPER_BINARY_DIR) / "tests/scenes/broken-data";
  fs::remove_all(dir);
  fs::create_directories(dir / "cities");
  std::ofstream(dir / "cities/City02_Final.json") << "{ \"scene\": \"City02_Final\", \"ground\": ";
  const std::string data = eng::Application::dataPath();
  eng::Application::SetDataPath(dir.string());
  eng::Log::Capture log;
  Play(2, 1, "City02_Final");
  eng::Application::SetDataPath(data);

  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "cities/City02_Final.json: not valid JSON"));
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "rifles.json: cannot read"));
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "level_02.json: cannot read"));
  GameManager& gm = manager();
  EXPECT_EQ(gm.mg_PlayerGuns.size(), 30u);
  EXPECT_EQ(gm.mg_Levels.size(), 6u);
  // The plain layout's own firing point, on its one tower.
  const Vec3 fp = LevelData::Instance->_playerPoint->position();
  EXPECT_LT(eng::Distance(fp, FallbackCityLayout("City02_Final").defaultFiringPoint.position), 1e-3f);
  EXPECT_LT(eng::Distance(gm.mg_PlayerGunsParent[0]->transform().position(), fp), 1e-3f);
  fs::remove_all(dir);
}

}  // namespace
