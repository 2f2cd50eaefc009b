// The city scenes as the program builds them: the mission's objects, where they stand, and that
// each level's targets can be seen and shot from its firing point.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

#include "SceneFixture.h"
#include "gameplay/AICreator.h"
#include "gameplay/AIHandler.h"
#include "gameplay/CharacterAnimSelector.h"
#include "gameplay/CharacterAnimator.h"
#include "gameplay/CameraController.h"
#include "gameplay/PoliceController.h"
#include "gameplay/VehicleCreator.h"
#include "gameplay/VehicleMovementHandler.h"
#include "physics/Physics.h"
#include "waypoints/PathMover.h"
#include "gameplay/GameplayCommands.h"
#include "gameplay/LevelData.h"
#include "ads/AdManager.h"
#include "menu/CommonUIHandler.h"
#include "web/Network.h"
#include "menu/MenuHandler.h"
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

using eng::SceneObject;
using eng::Vec3;
using namespace scenes;

namespace {

// One row of the table that drives the CitySceneTest cases: each test plays `scene` with `level`
// stored, so that level's content is the one expected to be switched on.
struct SceneCase {
  const char* scene;
  int level;  // the stored level while the scene loads
  // How many level contents the built scene must hold, active or not; compared with the size of
  // `mg_Levels`.
  size_t contents;
};

// The stored level must belong to the scene in its row, because the first test looks up its
// content with LevelIndexInScene. The counts add up to 27, more than the 20 campaign levels: some
// contents are empty places in a scene's level list.
const SceneCase kScenes[] = {
    {"City01_Baking", 9, 7}, {"City02_Final", 2, 6}, {"City01_Baking 1", 20, 7}, {"City04_Final", 1, 7}};

// Turns the scene name into a test name. GoogleTest accepts letters, digits and underscores there,
// so "City01_Baking 1" becomes "City01_Baking_1". Two rows must not end up with the same name, or
// the suite cannot be registered.
std::string CaseName(const ::testing::TestParamInfo<SceneCase>& info) {
  std::string n = info.param.scene;
  // The cast matters because std::isalnum is undefined for negative values, which a plain char may
  // hold.
  for (char& c : n) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return n;
}

// Compares headings by their wrapped difference, so that 359.999 and 0.001 degrees count as
// neighbours and not as nearly a full turn apart.
float YawDifference(float a, float b) { return std::abs(eng::WrapAngle(a - b)); }

class CitySceneTest : public SceneFixture, public ::testing::WithParamInterface<SceneCase> {};

// Plays with rifle 7 selected. Rifles are numbered from 1 but stored from 0, which is why the
// checks further down look at index 6.
TEST_P(CitySceneTest, BuildsTheMissionWithTheSelectedRifleAtTheFiringPoint) {
  const SceneCase& c = GetParam();
  Play(c.level, 7, c.scene);
  GameManager& gm = manager();
  // These three are ASSERTs because the loops and lookups below index the lists; going on after a
  // wrong size could read past the end.
  ASSERT_EQ(gm.mg_PlayerGuns.size(), 30u);
  ASSERT_EQ(gm.mg_PlayerGunsParent.size(), 30u);
  ASSERT_EQ(gm.mg_Levels.size(), c.contents);
  EXPECT_EQ(gm.mg_AICharacters.size(), size_t(assets::kPersonStyles));
  EXPECT_FALSE(gm.mg_AICars.empty());
  for (int n = 1; n <= 30; ++n) {
    SceneObject* rig = gm.mg_PlayerGunsParent[size_t(n - 1)];
    SceneObject* gun = gm.mg_PlayerGuns[size_t(n - 1)];
    // Stops the test on a null entry, since the next lines dereference both pointers.
    ASSERT_TRUE(rig && gun);
    EXPECT_EQ(rig->name, RigName(n));
    EXPECT_EQ(gun->name, RifleName(n));
    // The rifle has to hang below its rig, as the rig is what gets switched on and off to select a
    // rifle.
    EXPECT_TRUE(gun->transform().IsChildOf(&rig->transform())) << gun->name;
    EXPECT_NE(gun->GetComponent<genericShooter>(), nullptr);
    EXPECT_EQ(rig->selfActive(), n == 7) << rig->name;
  }

  // Exactly the stored level's content is on, and its rig stands upright at the firing point.
  const size_t index = size_t(StaticVariables::LevelIndexInScene(c.level));
  // Compares each content with the expected index, so a second content left on fails just as a
  // missing one does.
  for (size_t i = 0; i < gm.mg_Levels.size(); ++i) EXPECT_EQ(gm.mg_Levels[i]->selfActive(), i == index) << i;
  ASSERT_NE(LevelData::Instance, nullptr);
  // The static instance must come from the active content; otherwise the firing point and target
  // count read below would belong to another level.
  EXPECT_EQ(&LevelData::Instance->sceneObject(), gm.mg_Levels[index]);
  const eng::Transform& point = *LevelData::Instance->_playerPoint;
  const eng::Transform& rig = gm.mg_PlayerGunsParent[6]->transform();
  EXPECT_LT(eng::Distance(rig.position(), point.position()), 1e-3f);
  EXPECT_LT(YawDifference(rig.eulerAngles().y, point.eulerAngles().y), 0.01f);
  // The expected rotation is built from the point's yaw alone. A rig that also copied the point's
  // pitch would pass the yaw check above but fail here, because it would lean.
  EXPECT_LT(eng::Angle(rig.rotation(), eng::Euler(0.f, point.eulerAngles().y, 0.f)), 0.01f);

  // The rifle in use, the view and the mission state.
  ASSERT_NE(genericShooter::myScript, nullptr);
  EXPECT_EQ(&genericShooter::myScript->sceneObject(), gm.mg_PlayerGuns[6]);
  ASSERT_NE(eng::Camera::main(), nullptr);
  EXPECT_TRUE(eng::Camera::main()->transform().IsChildOf(&rig));
  // The rifle's main camera sees from the look control's eye, so both views share their centre.
  ASSERT_NE(CameraController::myScript, nullptr);
  EXPECT_EQ(eng::Camera::main()->transform().parent(), &CameraController::myScript->transform());
  // Compared exactly, without a tolerance: any offset from the look control would move the centre
  // of the rifle's view away from the look control's view.
  EXPECT_EQ(eng::Camera::main()->transform().localPosition(), Vec3(0.f));
  // The look control drives a camera of its own, so two different cameras have to exist here.
  EXPECT_NE(CameraController::myScript->_targetCamera, eng::Camera::main());
  EXPECT_EQ(StaticVariables::mGameState, eGameState::GamePlay);
  // The mission's count of targets to hit is taken over from the active level's data.
  EXPECT_EQ(gm.mi_totalTargetToHit, LevelData::Instance->iTotalTarget);
  EXPECT_NE(raycastfire::_instance, nullptr);
}

// Walks through the scene's mesh renderers and finds the lowest drawn point of each by moving its
// vertices into world space.
TEST_P(CitySceneTest, NothingIsUnderTheGround) {
  const SceneCase& c = GetParam();
  Play(c.level, 1, c.scene);
  // Counts the meshes really measured. Without the check at the end, a scene that built no meshes
  // would pass with nothing examined.
  size_t checked = 0;
  for (auto& go : engine.objects())
    for (auto* r : go->GetComponents<eng::MeshRenderer>()) {
      // A renderer may have no mesh, and then there is nothing to measure.
      if (!r->mesh) continue;
      ++checked;
      // The lowest vertex where it is drawn (bounds would make a turning wheel dip into the road).
      const eng::Mat4 m = go->transform().localToWorldMatrix();
      // Starts far above the scene so that the first vertex replaces it; a mesh without vertices
      // keeps this value and passes.
      float lowest = 1e9f;
      for (const Vec3& v : r->mesh->positions) lowest = std::min(lowest, (m * eng::Vec4(v, 1.f)).y);
      // Crossings are slabs half sunk; nothing else reaches below the surface.
      EXPECT_GE(lowest, -0.021f) << go->name << " under " << go->transform().parent()->sceneObject().name;
    }
  EXPECT_GT(checked, 100u);
}

// Collects the names of the colliders below `root`. Being a set, it shows which names occur but
// not how often, so two colliders with one name look like one.
std::set<std::string> ColliderNames(const SceneObject& root) {
  std::set<std::string> names;
  for (auto* col : root.GetComponentsInChildren<eng::Collider>(true)) names.insert(col->sceneObject().name);
  return names;
}

// Steps the mission frame by frame and checks each person and vehicle in the first frame in which
// its creator reports it, before it can move far from its first waypoint.
TEST_P(CitySceneTest, PeopleAndVehiclesAppearAtTheirFirstWaypointsAfterTheirDelays) {
  const SceneCase& c = GetParam();
  Play(c.level, 1, c.scene);
  BeginMission();
  auto people = LevelData::Instance->sceneObject().GetComponentsInChildren<PersonSpawnPoint>();
  auto vehicles = LevelData::Instance->sceneObject().GetComponentsInChildren<VehicleSpawnPoint>();
  float last = 0.f;
  // The longest delay over both people and vehicles decides how long the loop below has to run.
  for (auto* sp : people) last = std::max(last, sp->spawn.delay);
  for (auto* sp : vehicles) last = std::max(last, sp->spawn.delay);
  // Holds the spawn points already checked. The key is an untyped pointer so that people and
  // vehicles can share one set and one total.
  std::set<const void*> seen;
  // Delays are measured from here, after BeginMission, and not from the loading of the scene.
  const double start = engine.time();
  // Allows one second beyond the longest delay: with a delay of 4 s, up to 5 s of frames are run.
  // The loop ends earlier once everything has appeared.
  for (int i = 0; i < int((last + 1.f) / kDt) && seen.size() < people.size() + vehicles.size(); ++i) {
    Frames(1);
    for (auto* sp : people) {
      AIHandler* ai = sp->creator->createdAI();
      // The order of the two conditions matters: a point whose person does not exist yet must not
      // enter `seen`, or it would be skipped when the person appears. After that, the insert
      // succeeds just once per point.
      if (!ai || !seen.insert(sp).second) continue;
      // Just created, at the first waypoint (on the walkable surface), not before its time.
      const Vec3 at = ai->transform().position(), want = sp->spawn.start();
      // Height is left out, since the person stands on the walkable surface, which need not match
      // the file's height exactly. The half unit leaves room for a first step.
      EXPECT_LT(std::hypot(at.x - want.x, at.z - want.z), 0.5f) << sp->spawn.name;
      // The small allowance covers the mission clock and the frame steps not lining up exactly
      // with the delay.
      EXPECT_GE(engine.time() - start, sp->spawn.delay - 0.05) << sp->spawn.name;
      EXPECT_EQ(ai->sceneObject().tag, sp->spawn.isTarget ? "target" : "civilians") << sp->spawn.name;
      EXPECT_EQ(ai->isTarget, sp->spawn.isTarget);
      // The whole set is compared, so an additional collider name fails as well as a missing one.
      EXPECT_EQ(ColliderNames(ai->sceneObject()), (std::set<std::string>{"head", "neck", "body", "leftArm", "rightArm",
                                                                          "leftLeg", "rightLeg"}))
          << sp->spawn.name;
    }
    for (auto* sp : vehicles) {
      SceneObject* car = sp->creator->createdVehicle();
      if (!car || !seen.insert(sp).second) continue;
      EXPECT_LT(eng::Distance(car->transform().position(), sp->spawn.route.front()), 0.5f) << sp->spawn.name;
      auto names = ColliderNames(*car);
      EXPECT_TRUE(names.count("carbody")) << sp->spawn.name;
      // Counting in a set gives 0 or 1, so this demands the part on target vehicles and forbids it
      // on others.
      EXPECT_EQ(names.count("cartarget"), sp->spawn.isTarget ? 1u : 0u) << sp->spawn.name;
      auto* h = car->GetComponent<VehicleMovementHandler>();
      ASSERT_NE(h, nullptr);
      EXPECT_EQ(h->isTarget, sp->spawn.isTarget);
      EXPECT_TRUE(car->GetComponent<eng::PathMover>()->isMoving()) << sp->spawn.name;
    }
  }
  // The checks in the loop run only for what appeared; this comparison is what catches a spawn
  // point that created nothing in time.
  EXPECT_EQ(seen.size(), people.size() + vehicles.size());
  // Officers are looked at once, after the loop, because the check does not wait for a delay: the
  // spawn point must already hold its officer.
  for (auto* sp : LevelData::Instance->sceneObject().GetComponentsInChildren<PoliceSpawnPoint>()) {
    ASSERT_NE(sp->officer, nullptr);
    auto* pc = sp->officer->GetComponent<PoliceController>();
    ASSERT_NE(pc, nullptr);
    EXPECT_EQ(pc->isStand, sp->spawn.isStand);
    // Officers carry the same tag as people who are not targets.
    EXPECT_EQ(sp->officer->tag, "civilians");
  }
}

// Checks two things per route: that the waypoint built in the scene matches the file, and that a
// person can walk from one waypoint to the next on the navigation mesh.
TEST_P(CitySceneTest, PeopleRoutesLieOnTheNavigationMeshWhereTheFileSays) {
  const SceneCase& c = GetParam();
  Play(c.level, 1, c.scene);
  ASSERT_TRUE(nav->loaded());
  for (auto* sp : engine.FindAll<PersonSpawnPoint>(true)) {
    const auto& route = sp->spawn.route;
    // Both lists are indexed with `k` below, so they must have the same length first.
    ASSERT_EQ(sp->route.size(), route.size());
    // Start of the leg being checked. It moves on only at points that have a place, so a pause
    // without one does not break the chain: the next leg begins at the last real place.
    Vec3 prev = sp->spawn.start();
    for (size_t k = 0; k < route.size(); ++k) {
      // The scene keeps a null entry for a route point without a place, which keeps the indexes of
      // the two lists in step.
      ASSERT_EQ(sp->route[k] != nullptr, route[k].hasPoint) << sp->spawn.name << " point " << k;
      if (!sp->route[k]) continue;
      // The waypoint the person walks to, as the scene holds it.
      const Vec3 at = sp->route[k]->position();
      EXPECT_LT(eng::Distance(at, route[k].point), 1e-3f) << sp->spawn.name << " point " << k;
      eng::NavMeshHit hit;
      ASSERT_TRUE(nav->SamplePosition(at, hit, 1.f)) << sp->spawn.name << " point " << k;
      // The search reaches 1 unit, but a nearest surface 0.8 or more away already fails.
      EXPECT_LT(hit.distance, 0.8f) << sp->spawn.name << " point " << k;
      eng::NavMeshPath path;
      ASSERT_TRUE(nav->CalculatePath(prev, at, path)) << sp->spawn.name << " to point " << k;
      // Finding a path is not enough, because it may stop short of the point; only the complete
      // status shows that the leg can be walked to its end.
      EXPECT_EQ(path.status, eng::NavPathStatus::PathComplete) << sp->spawn.name << " to point " << k;
      prev = at;
    }
  }
  // Vehicle waypoints are compared with the file alone; they are not tested against the navigation
  // mesh that people use.
  for (auto* sp : engine.FindAll<VehicleSpawnPoint>(true)) {
    std::vector<Vec3> points = sp->path->Points();
    ASSERT_EQ(points.size(), sp->spawn.route.size());
    for (size_t k = 0; k < points.size(); ++k)
      EXPECT_LT(eng::Distance(points[k], sp->spawn.route[k]), 1e-3f) << sp->spawn.name << " waypoint " << k;
  }
}

// Covers the contents of the whole scene and not just the active one. Contents without target
// people add no distance checks.
TEST_P(CitySceneTest, FiringPointsAreWithinSniperDistanceOfTheirTargets) {
  const SceneCase& c = GetParam();
  Play(c.level, 1, c.scene);
  for (auto* content : manager().mg_Levels) {
    auto* data = content->GetComponent<LevelData>();
    ASSERT_NE(data, nullptr);
    const Vec3 fp = data->_playerPoint->position();
    for (auto* sp : content->GetComponentsInChildren<PersonSpawnPoint>(true)) {
      if (!sp->spawn.isTarget) continue;
      const float d = eng::Distance(fp, sp->spawn.start());
      EXPECT_GE(d, 30.f) << content->name << " " << sp->spawn.name;
      EXPECT_LE(d, 120.f) << content->name << " " << sp->spawn.name;
    }
  }
}

// Counts the benches in the city's data file and expects as many active bystanders in the scene
// built from it.
TEST_P(CitySceneTest, SomebodySitsOnEachBenchAndShotsPassThemBy) {
  const SceneCase& c = GetParam();
  Play(c.level, 1, c.scene);
  CityLayout city = LoadCityLayout(SNIPER_DATA_DIR "/cities/" + std::string(c.scene) + ".json", c.scene);
  size_t benches = 0;
  // The comparison yields 0 or 1, so the sum is the number of benches.
  for (const PropSpec& p : city.props) benches += p.kind == PropKind::Bench;
  // The animation states are read below, so the scene runs for a few frames first.
  Frames(3);
  std::vector<SceneObject*> sitters;
  for (auto& go : engine.objects())
    if (go->name.rfind("Bystander_", 0) == 0 && go->activeInTree()) sitters.push_back(go.get());
  ASSERT_EQ(sitters.size(), benches);
  // The index decides which kind of sitter is expected: even ones use one component, odd ones the
  // other. The test therefore depends on the sitters being stored in the order in which the kinds
  // alternate.
  for (size_t i = 0; i < sitters.size(); ++i) {
    SceneObject& s = *sitters[i];
    SCOPED_TRACE(s.name);
    auto* animator = s.GetComponent<eng::AnimGraph>();
    ASSERT_NE(animator, nullptr);
    // By turns: sitting (CharacterAnimator), sitting on the phone (CharacterAnimSelector).
    EXPECT_EQ(s.GetComponent<CharacterAnimator>() != nullptr, i % 2 == 0);
    EXPECT_EQ(s.GetComponent<CharacterAnimSelector>() != nullptr, i % 2 == 1);
    EXPECT_EQ(animator->currentState(), i % 2 == 0 ? "Sit" : "SittingOnPhone");
    // A ray at the sitter's chest from in front goes through to what lies behind.
    const Vec3 chest = s.transform().position() + Vec3(0.f, 1.f, 0.f);
    const Vec3 from = chest + s.transform().forward() * 5.f;
    eng::RayHit hit;
    // The ray starts 5 units in front and may travel 6, so it reaches 1 unit past the chest and
    // would meet a collider on the sitter. Hitting nothing at all is also accepted.
    if (eng::Physics::CastRay(from, chest - from, 6.f, &hit)) {
      EXPECT_FALSE(hit.collider->transform().IsChildOf(&s.transform())) << "hit " << hit.collider->sceneObject().name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scenes, CitySceneTest, ::testing::ValuesIn(kScenes), CaseName);

// ------------------------------------------------------------------ every level, shot by shot

class EveryLevelTest : public SceneFixture, public ::testing::WithParamInterface<int> {};

// Lets the people appear, stops them, then aims at each target in turn and casts the ray the rifle
// would shoot along, to see what it meets first.
TEST_P(EveryLevelTest, EachTargetCanBeAimedAtWithinTheLookLimitsAndShotInTheHead) {
  const int level = GetParam();
  Play(level);
  BeginMission();
  raycastfire* ray = raycastfire::_instance;
  ASSERT_NE(ray, nullptr);
  // Everyone is stopped where they appear: the level's first waypoints are what is checked.
  auto spawns = LevelData::Instance->sceneObject().GetComponentsInChildren<PersonSpawnPoint>();
  float last = 0.f;
  for (auto* sp : spawns) last = std::max(last, sp->spawn.delay);
  // Remembers who has been stopped, so that StopMovement is called once per person although the
  // loop looks at everyone in each frame.
  std::set<AIHandler*> frozen;
  // Runs for half a second and two frames beyond the longest delay, so that the last person has
  // appeared before aiming starts.
  for (int i = 0; i < int((last + 0.5f) / kDt) + 2; ++i) {
    Frames(1);
    for (auto* sp : spawns)
      if (AIHandler* ai = sp->creator->createdAI(); ai && frozen.insert(ai).second) ai->StopMovement(false);
  }
  int targets = 0;
  for (auto* sp : spawns) {
    if (!sp->spawn.isTarget) continue;
    ++targets;
    AIHandler* ai = sp->creator->createdAI();
    ASSERT_NE(ai, nullptr) << sp->spawn.name << " never appeared";
    std::string error;
    ASSERT_TRUE(AimRifleAt(ai->sceneObject(), true, &error)) << error;
    Frames(1);  // look control turns the view; the ray rides on it
    const CameraController& look = *CameraController::myScript;
    // A target could be in plain sight and still be out of reach, because the player cannot turn
    // the view past these limits.
    EXPECT_GE(look.rotationX, look._minXAngle) << sp->spawn.name;
    EXPECT_LE(look.rotationX, look._maxXAngle) << sp->spawn.name;
    EXPECT_GE(look.rotationY, look._minYAngle) << sp->spawn.name;
    EXPECT_LE(look.rotationY, look._maxYAngle) << sp->spawn.name;
    eng::RayHit hit;
    // Uses the position, direction and range of the rifle's own ray component, so a target beyond
    // the range or behind a wall fails here.
    ASSERT_TRUE(eng::Physics::CastRay(ray->transform().position(), ray->transform().forward(), ray->range, &hit))
        << sp->spawn.name << ": the shot would hit nothing";
    // The first thing hit may be a wall or another person; the next check tells by its place in
    // the object tree whether it belongs to the target.
    SceneObject& part = hit.collider->sceneObject();
    EXPECT_TRUE(part.transform().IsChildOf(&ai->transform()))
        << "level " << level << ": the shot at " << sp->spawn.name << " would hit " << part.name << " of "
        << part.transform().root()->sceneObject().name;
    EXPECT_TRUE(raycastfire::IsHeadName(part.name)) << sp->spawn.name << " would be hit in the " << part.name;
  }
  // Levels 6 and 13 have only target vehicles.
  if (level != 6 && level != 13) {
    // Without this, a level whose targets were missing would pass, since the loop above would have
    // checked nobody.
    EXPECT_GT(targets, 0);
  }
}

// The end of a GoogleTest range is left out, so this runs levels 1 to 20.
INSTANTIATE_TEST_SUITE_P(Levels, EveryLevelTest, ::testing::Range(1, 21));

// ------------------------------------------------------------------ the HUD

TEST_F(SceneFixture, ZoomSliderReportsItsPressAndSpansTheRiflesZoom) {
  // Selects rifle 30, whose data is at index 29 of the loaded list.
  Play(3, 30);
  BeginMission();
  std::string why;
  SceneObject* go = eng::ui::FindControl("MissionCanvas/HUD/ZoomSlider", &why);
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
  // The zoom narrows a 45 degree view: with a multiplier of 10, a slider at 3 gives 45 - 30 = 15.
  // The slider's own value is used because the press may land slightly off the maximum.
  EXPECT_NEAR(genericShooter::myScript->aimFOV, 45.f - slider->value() * rifles[29].ZoomMiltiplier, 1e-3f);
  ui->PointerUp(eng::ui::kDriverPointer, top);
  Frames(1);
  EXPECT_FALSE(ZoomSlider::myScript->Is_AtSlider);
}

TEST_F(SceneFixture, TheScopeHidesTheHudsAimPointerThatWouldCoverTheTarget) {
  Play(1, 1);
  BeginMission();
  std::string why;
  SceneObject* pointer = eng::ui::FindControl("MissionCanvas/HUD/AimPointer", &why);
  ASSERT_NE(pointer, nullptr) << why;
  ASSERT_NE(ZoomSlider::myScript, nullptr);
  SceneObject* scope = eng::ui::FindControl("MissionCanvas/Scope", &why);
  ASSERT_NE(scope, nullptr) << why;
  EXPECT_TRUE(pointer->selfActive());
  // A value of 2 lies above the aiming threshold of 1, so the scope should open. The frames after
  // it leave time for the change.
  ZoomSlider::myScript->MySlider->SetValue(2.f);
  Frames(30);
  EXPECT_TRUE(scope->selfActive());
  EXPECT_FALSE(pointer->selfActive());
  // Going back to zero must restore both objects, not just hide the scope.
  ZoomSlider::myScript->MySlider->SetValue(0.f);
  Frames(30);
  EXPECT_FALSE(scope->selfActive());
  EXPECT_TRUE(pointer->selfActive());
}

TEST_F(SceneFixture, TheTaskTextStaysClearOfTheHealthBar) {
  Play(1, 1);
  BeginMission();
  std::string why;
  SceneObject* text = eng::ui::FindControl("MissionCanvas/HUD/TargetText", &why);
  ASSERT_NE(text, nullptr) << why;
  SceneObject* bar = eng::ui::FindControl("MissionCanvas/HUD/HealthBar", &why);
  ASSERT_NE(bar, nullptr) << why;
  const eng::ui::Rect t = eng::ui::RectOf(*text).screenRect();
  const eng::ui::Rect b = eng::ui::RectOf(*bar).screenRect();
  // Both rectangles are in screen space, so they can be compared whatever their parents. The text
  // must end to the left of where the bar begins.
  EXPECT_LT(t.max().x, b.min().x);
}

TEST_F(SceneFixture, FireButtonHeldDownFiresAgainWhenTheRifleIsReady) {
  Play(1, 1);
  BeginMission();
  genericShooter* rifle = genericShooter::myScript;
  ASSERT_NE(rifle, nullptr);
  const int loaded = rifle->currentammo;
  std::string why;
  SceneObject* fire = eng::ui::FindControl("MissionCanvas/HUD/FireButton", &why);
  ASSERT_NE(fire, nullptr) << why;
  eng::Vec2 at;
  // Besides explaining a control that cannot be pressed, the call fills in the point at which the
  // pointer is put down and lifted.
  ASSERT_EQ(eng::ui::WhyNotPressable(*fire, &at), "");
  ui->PointerDown(eng::ui::kDriverPointer, at);
  Frames(1);
  EXPECT_EQ(rifle->currentammo, loaded - 1);
  // Rounds the delay between shots up to whole frames and adds two: a 1 s delay with 0.25 s frames
  // would give 4 + 2 = 6. That must be enough for exactly one more shot.
  Frames(int(std::ceil(rifle->DelayForShoot / kDt)) + 2);
  EXPECT_EQ(rifle->currentammo, loaded - 2);
  ui->PointerUp(eng::ui::kDriverPointer, at);
  // Waits just as long after the release, when a button still counted as held would have fired a
  // third shot.
  Frames(int(std::ceil(rifle->DelayForShoot / kDt)) + 2);
  EXPECT_EQ(rifle->currentammo, loaded - 2);
  EXPECT_FALSE(rifle->Is_Fire);
}

// ------------------------------------------------------------------ start-up and fallbacks

TEST_F(SceneFixture, StartUpKeepsItsServicesAndHandsOverToTheMenu) {
  StaticVariables::iCurrentLevel(6);
  eng::Preferences::SetString(AdManager::kWelcomeGiftKey, "true");
  // Keeps the test independent of a network connection and makes the start-up flow run its full
  // wait.
  eng::web::Network::SetOffline(true);
  ASSERT_TRUE(engine.LoadScene("StartUp"));
  Frames(2);
  EXPECT_EQ(engine.activeScene().name, "StartUp");
  ASSERT_NE(CommonUIHandler::Instance, nullptr);
  EXPECT_FLOAT_EQ(CommonUIHandler::Instance->alphaVal, 1.f);  // the screen stays covered until a page shows
  EXPECT_EQ(CommonUIHandler::Instance->_levelDetails.size(), 20u);
  EXPECT_EQ(CommonUIHandler::Instance->_gunDetails.size(), 30u);
  // The splash movie, then the start-up flow's full wait: offline, no configuration comes.
  for (int i = 0; i < 15 * 60 && engine.activeScene().name != "MenuScene"; ++i) Frames(1);
  // The loop also ends after 900 frames without a change of scene, so the result has to be checked
  // separately.
  EXPECT_EQ(engine.activeScene().name, "MenuScene");
  GameVar* vars = GameVar::myScript;
  ASSERT_NE(vars, nullptr);
  // Both objects must outlive the change of scene, as the second start-up below expects to find
  // the same ones.
  EXPECT_TRUE(vars->sceneObject().keptAlive());
  EXPECT_TRUE(CommonUIHandler::Instance->sceneObject().keptAlive());
  EXPECT_NE(SoundsHandler::Instance, nullptr);
  EXPECT_NE(MenuHandler::Instance, nullptr);

  // Coming back through the start-up scene makes no second set.
  CommonUIHandler* overlay = CommonUIHandler::Instance;
  ASSERT_TRUE(engine.LoadScene("StartUp"));
  Frames(3);
  EXPECT_EQ(GameVar::myScript, vars);
  EXPECT_EQ(CommonUIHandler::Instance, overlay);
  // Counting by name finds a duplicate that the static pointers would hide: a second object can
  // exist without having replaced the first as the instance.
  size_t services = 0, overlays = 0, popUps = 0, loaders = 0;
  for (auto& go : engine.objects()) {
    services += go->name == "GameServices";
    overlays += go->name == "CommonUI";
    popUps += go->name == "PopUpCanvas";
    loaders += go->name == "XMLLoadHandler";
  }
  EXPECT_EQ(services, 1u);
  EXPECT_EQ(overlays, 1u);
  EXPECT_EQ(popUps, 1u);
  EXPECT_EQ(loaders, 1u);
}

TEST_F(SceneFixture, ScenesAreRegisteredByNameAndBuildIndex) {
  const std::pair<const char*, int> expected[] = {{"StartUp", 0},       {"MenuScene", 1},       {"LoadingScene", 2},
                                                  {"City01_Baking", 3}, {"City02_Final", 4},    {"City01_Baking 1", 5},
                                                  {"City04_Final", 6}};
  for (auto [name, index] : expected) EXPECT_EQ(engine.SceneIndex(name), index) << name;
}

TEST_F(SceneFixture, LoadingSceneLoadsTheSceneToLoad) {
  StaticVariables::iCurrentLevel(4);
  // The loading scene takes its destination from this static, so it must be set before the scene
  // is loaded.
  StaticVariables::str_SceneToLoad = "City02_Final";
  ASSERT_TRUE(engine.LoadScene("LoadingScene"));
  // Allows up to 240 frames, but stops as soon as the city is active.
  for (int i = 0; i < 240 && engine.activeScene().name != "City02_Final"; ++i) Frames(1);
  EXPECT_EQ(engine.activeScene().name, "City02_Final");
}

TEST_F(SceneFixture, BrokenDataStillBuildsAPlayableSceneAndNamesTheFiles) {
  namespace fs = std::filesystem;
  // Lies in the build directory, so the shipped data stays untouched.
  const fs::path dir = fs::path(SNIPER_BINARY_DIR) / "tests/scenes/broken-data";
  // Clears what an interrupted earlier run may have left, so that the folder holds nothing but the
  // file written below.
  fs::remove_all(dir);
  fs::create_directories(dir / "cities");
  // The JSON breaks off after "ground". The stream is a temporary, so it is closed and its text
  // written by the end of this statement, before the scene reads it. The rifle and level files are
  // left out on purpose.
  std::ofstream(dir / "cities/City02_Final.json") << "{ \"scene\": \"City02_Final\", \"ground\": ";
  eng::Application::SetDataPath(dir.string());  // this test's engine only
  // Must exist before Play, because the errors are reported while the scene loads.
  eng::Log::Capture log;
  Play(2, 1, "City02_Final");

  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "cities/City02_Final.json: not valid JSON"));
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "rifles.json: cannot read"));
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "level_02.json: cannot read"));
  GameManager& gm = manager();
  // The full number of rifles and contents is still expected, so code that indexes these lists
  // works without the files.
  EXPECT_EQ(gm.mg_PlayerGuns.size(), 30u);
  EXPECT_EQ(gm.mg_Levels.size(), 6u);
  // The plain layout's own firing point, on its one tower.
  const Vec3 fp = LevelData::Instance->_playerPoint->position();
  EXPECT_LT(eng::Distance(fp, FallbackCityLayout("City02_Final").defaultFiringPoint.position), 1e-3f);
  EXPECT_LT(eng::Distance(gm.mg_PlayerGunsParent[0]->transform().position(), fp), 1e-3f);
  fs::remove_all(dir);
}

}  // namespace
