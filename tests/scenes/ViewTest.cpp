// What the player sees from the rig: the field of view each way of looking settles on, the zoom
// toggle and its drag bar on screen, and the bullet camera's bullet.
#include <gtest/gtest.h>

#include <cmath>

#include "SceneFixture.h"
#include "gameplay/BulletControl.h"
#include "gameplay/CameraController.h"
#include "gameplay/CameraSmoothFollow.h"
#include "gameplay/GameplayCommands.h"
#include "gameplay/LevelData.h"
#include "gameplay/ZoomScript.h"
#include "gameplay/ZoomSlider.h"
#include "gameplay/genericShooter.h"
#include "input/Input.h"
#include "render/Camera.h"
#include "render/NullRenderer.h"
#include "scenes/RifleData.h"
#include "scenes/SceneAssets.h"
#include "scenes/ScenePieces.h"
#include "scenes/ZoomView.h"
#include "ui/Image.h"
#include "ui/Slider.h"

using eng::SceneObject;
using eng::Vec2;
using eng::Vec3;
using namespace scenes;

namespace {

class ViewTest : public SceneFixture {
 protected:
  void Seconds(double s) { Frames(int(s / kDt + 0.5)); }
  ZoomView& view() {
    ZoomView* v = eng::FindFirst<ZoomView>();
    EXPECT_NE(v, nullptr);
    return *v;
  }
  eng::InputSystem& input() { return *eng::InputSystem::Get(); }
  SceneObject* Control(const std::string& path) {
    std::string why;
    SceneObject* go = eng::ui::FindControl("MissionCanvas/HUD/" + path, &why);
    EXPECT_NE(go, nullptr) << why;
    return go;
  }
  // A press and release of a control with the mouse, as a player would.
  void Click(const std::string& path) {
    SceneObject* go = Control(path);
    ASSERT_NE(go, nullptr);
    Vec2 at;
    ASSERT_EQ(eng::ui::WhyNotPressable(*go, &at), "") << path;
    input().MouseDown(at.x, at.y);
    Frames(1);
    input().MouseUp(at.x, at.y);
    Frames(1);
  }
  // The scope slider pressed at `value` and let go, as a drag to there would end.
  void Scope(float value) {
    auto* slider = Control("ZoomSlider")->GetComponent<eng::ui::Slider>();
    const Vec2 at = slider->ScreenPointForValue(value);
    input().MouseDown(at.x, at.y);
    Frames(1);
    input().MouseUp(at.x, at.y);
    Frames(1);
  }
  float ShownFieldOfView() { return view().shown()->fieldOfView; }
};

TEST_F(ViewTest, EachWayOfLookingSettlesOnItsOwnFieldOfView) {
  Play(2, 1);
  BeginMission();
  const RifleSpec rifle = LoadRifles(SNIPER_DATA_DIR "/rifles.json")[0];
  eng::Camera* main = eng::Camera::main();
  ASSERT_NE(main, nullptr);
  const float aimFov = 45.f - rifle.zoomSliderMax * rifle.ZoomMiltiplier;

  struct Step {
    const char* what;
    float scope;   // slider value pressed and let go; < 0: left alone
    bool zKey;
    bool lookShown;
    float fov;
  };
  const Step steps[] = {
      {"at the hip", -1.f, false, false, rifle.normalFOV},
      {"in the scope", rifle.zoomSliderMax, false, false, aimFov},
      {"back at the hip", 0.f, false, false, rifle.normalFOV},
      {"the zoom toggle", -1.f, true, true, kLookZoomFieldOfView},
      {"the scope over the zoom", rifle.zoomSliderMax, false, false, aimFov},
      {"the zoom again under the scope", 0.f, false, true, kLookZoomFieldOfView},
      {"the toggle off", -1.f, true, false, rifle.normalFOV},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.scope >= 0.f) Scope(s.scope);
    if (s.zKey) {
      input().KeyPress(eng::KeyId::Z);
      Frames(1);
    }
    Seconds(4);
    EXPECT_EQ(view().lookShown(), s.lookShown);
    EXPECT_NEAR(ShownFieldOfView(), s.fov, 0.05f);
    // Each camera keeps its own owner's value, shown or not.
    EXPECT_NEAR(main->fieldOfView, genericShooter::myScript->nextField, 0.05f);
    EXPECT_NEAR(CameraController::myScript->_targetCamera->fieldOfView, CameraController::_targetFieldOfView, 1.f);
  }
  // Only the shown camera draws the world.
  EXPECT_EQ(main->cullingMask, ~(1u << kWeaponLayer));
  EXPECT_EQ(CameraController::myScript->_targetCamera->cullingMask, 0u);
}

TEST_F(ViewTest, TheSmoothedTurnStartsAtZeroAndSettlesOnTheFiringPointsPitch) {
  Play(2, 1);
  CameraController& look = *CameraController::myScript;
  const float pitch = LevelData::Instance->_playerPoint->eulerAngles().x;
  ASSERT_GT(std::abs(eng::WrapAngle(pitch)), 5.f) << "level 2 looks down on its square";
  // The task pop-up holds the clock: the requested turn is the firing point's, the smoothed one 0.
  EXPECT_FLOAT_EQ(look.rotationY, -eng::WrapAngle(pitch));
  EXPECT_EQ(look.FinalRotWithLerp, Vec3(0.f));
  BeginMission();
  Seconds(5);
  EXPECT_NEAR(look.FinalRotWithLerp.y, look.rotationY, 0.01f);
  EXPECT_NEAR(eng::WrapAngle(look.transform().localEulerAngles().x), eng::WrapAngle(pitch), 0.05f);
}

TEST_F(ViewTest, TheZoomButtonTogglesAndItsBarNarrowsTheZoomWithoutTurningTheView) {
  Play(2, 1);
  BeginMission();
  CameraController& look = *CameraController::myScript;
  SceneObject* bar = Control("ZoomButton") ? eng::Engine::Get().FindByName("MissionCanvas/HUD/ZoomBar", true) : nullptr;
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(bar->activeInTree()) << "hidden until the zoom is on";
  ASSERT_NE(look.Btn_Zoom, nullptr);
  EXPECT_EQ(look.Btn_Zoom->sprite, ZoomIcon(true));

  Click("ZoomButton");
  EXPECT_TRUE(look.zoomMode);
  EXPECT_FLOAT_EQ(CameraController::_targetFieldOfView, kLookZoomFieldOfView);
  EXPECT_EQ(look.Btn_Zoom->sprite, ZoomIcon(false));
  EXPECT_TRUE(bar->activeInTree());
  EXPECT_TRUE(view().lookShown());

  // Drag the bar's handle from its foot to its top: the zoom narrows by whole steps, and the
  // drag, though it runs right of the left sixth, leaves the view where it was.
  const float turnX = look.rotationX, turnY = look.rotationY;
  const eng::ui::Rect r = eng::ui::RectOf(*bar).screenRect();
  const float x = r.center().x;
  input().MouseDown(x, r.y + 1.f);
  Frames(1);
  ASSERT_NE(ZoomScript::myScript, nullptr);
  EXPECT_TRUE(ZoomScript::myScript->Touch_Enable);
  for (float y = r.y + 1.f; y <= r.y + r.height; y += 20.f) {
    input().MouseMove(x, y);
    Frames(1);
  }
  input().MouseMove(x, r.y + r.height - 1.f);
  Frames(2);
  const int steps = ZoomScript::myScript->ZoomValue;
  EXPECT_GE(steps, 9);
  EXPECT_FLOAT_EQ(CameraController::_targetFieldOfView, kLookZoomFieldOfView - float(steps));
  input().MouseUp(x, r.y + r.height - 1.f);
  Frames(1);
  EXPECT_FALSE(ZoomScript::myScript->Touch_Enable);
  EXPECT_FLOAT_EQ(look.rotationX, turnX);
  EXPECT_FLOAT_EQ(look.rotationY, turnY);
  Seconds(3);
  EXPECT_NEAR(ShownFieldOfView(), kLookZoomFieldOfView - float(steps), 0.05f);

  // The button again: the zoom is off (look control's field of view goes to 40) and the hip
  // view is back.
  Click("ZoomButton");
  EXPECT_FALSE(look.zoomMode);
  EXPECT_FLOAT_EQ(CameraController::_targetFieldOfView, 40.f);
  EXPECT_EQ(look.Btn_Zoom->sprite, ZoomIcon(true));
  EXPECT_FALSE(bar->activeInTree());
  EXPECT_FALSE(view().lookShown());
}

TEST_F(ViewTest, TheZoomButtonsPressRestartsTheFingersDrag) {
  Play(2, 1);
  BeginMission();
  GameVar::GameControlles = GameVar::kTouchDrag;
  CameraController& look = *CameraController::myScript;
  SceneObject* button = Control("ZoomButton");
  ASSERT_NE(button, nullptr);
  const Vec2 at = eng::ui::RectOf(*button).screenCenter();
  look.rotationX = 12.f;
  Seconds(0.5);
  input().TouchDown(0, at.x, at.y);
  Frames(1);
  EXPECT_TRUE(look.zoomMode);
  EXPECT_EQ(look.firstPoint, at);
  EXPECT_FLOAT_EQ(look.xTemp, 12.f);
  EXPECT_NEAR(look.downTime, eng::GameTime::now(), 1e-4);
  input().TouchUp(0, at.x, at.y);
  Frames(1);
}

TEST_F(ViewTest, TheBulletLeavesTheMuzzleNoseFirstAndKeepsItsNoseOnTheTarget) {
  Play(1, 1);
  BeginMission();
  Scope(2.f);  // the aimed spread keeps the shot on him
  Seconds(1);
  genericShooter& rifle = *genericShooter::myScript;
  SceneObject* informant = eng::Engine::Get().FindByName("AI_Informant");
  ASSERT_NE(informant, nullptr);
  std::string error;
  ASSERT_TRUE(AimRifleAt(*informant, false, &error)) << error;
  Frames(1);
  // The bullet's place lies one bullet length behind the muzzle, inside the barrel.
  ASSERT_NE(rifle.muzzle, nullptr);
  ASSERT_NE(rifle.BulletPosition, nullptr);
  const Vec3 bulletPlace = rifle.BulletPosition->position();
  EXPECT_LT(eng::Distance(bulletPlace + rifle.transform().forward() * kBulletLength, rifle.muzzle->position()), 1e-3f);
  PressFire();
  ASSERT_TRUE(rifle.isBulletMoving);
  SceneObject* bullet = rifle.obj_BullettoFollow.get();
  ASSERT_NE(bullet, nullptr);
  auto* control = bullet->GetComponent<BulletControl>();
  ASSERT_NE(control, nullptr);
  eng::Transform* shape = bullet->transform().FindDeep("Shape");
  ASSERT_NE(shape, nullptr);
  const Vec3 target = control->_posToMove;

  // It starts there, nose first.
  const Vec3 start = bullet->transform().position();
  EXPECT_LT(eng::Distance(start, bulletPlace), 0.02f);

  // The shape's tip (its forward axis) points at the target all the way, spinning about it.
  for (int i = 0; i < 90 && !control->onHit; ++i) {
    const Vec3 toTarget = eng::Normalized(target - bullet->transform().position());
    EXPECT_GT(glm::dot(shape->forward(), toTarget), 0.999f) << "frame " << i;
    Frames(1);
  }
  EXPECT_GT(eng::Distance(bullet->transform().position(), start), 0.5f) << "it flew";
}

TEST_F(ViewTest, TheBulletCamerasViewKeepsItsWidthFromSixteenNinthsToTwentyOneNinths) {
  Play(1, 1);
  auto* renderer = dynamic_cast<eng::NullRenderer*>(eng::RenderSystem::Current());
  ASSERT_NE(renderer, nullptr);
  SceneObject* follow = eng::Engine::Get().FindByName("FollowCamera");
  ASSERT_NE(follow, nullptr);
  auto* cam = follow->GetComponent<eng::Camera>();
  struct Case {
    int width, height;
    float fov;  // 2 x 30 x (1.71, or 1.62 below an aspect of 1.4) / aspect
  };
  const Case cases[] = {
      {1280, 720, 57.713f},   // 16:9
      {1920, 1080, 57.713f},  // 16:9, larger
      {2160, 1080, 51.3f},    // 18:9
      {2340, 1080, 47.354f},  // 19.5:9
      {2400, 1080, 46.17f},   // 20:9
      {2520, 1080, 43.971f},  // 21:9
      {1024, 768, 72.9f},     // 4:3, the narrower rule
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    renderer->SetScreenSize(c.width, c.height);
    Frames(1);
    EXPECT_NEAR(cam->fieldOfView, c.fov, 2e-3f);
    // The width it frames, tan(fov / 2) x aspect, stays within 4% on every wide screen (the rule is
    // linear in the angle, not in its tangent).
    const float aspect = float(c.width) / float(c.height);
    if (aspect >= 1.4f) {
      EXPECT_NEAR(std::tan(cam->fieldOfView * 0.5f * eng::kDeg2Rad) * aspect, 0.96f, 0.025f);
    }
  }
  renderer->SetScreenSize(1280, 720);
}

}  // namespace
