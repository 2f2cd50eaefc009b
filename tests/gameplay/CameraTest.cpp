// Look control (drag arithmetic, the left sixth, fingers, the zoom toggle, when it is frozen), the
// follow camera's modes, the aspect field of view, layer distances, the zoom bar and rifle sway.
#include <gtest/gtest.h>

#include "core/Engine.h"
#include "core/SceneObject.h"
#include "gameplay/CameraAspectRatioModifier.h"
#include "gameplay/CameraController.h"
#include "gameplay/CameraRenderingScript.h"
#include "gameplay/CameraSmoothFollow.h"
#include "gameplay/GameplayStatics.h"
#include "gameplay/ZoomScript.h"
#include "gameplay/ZoomSlider.h"
#include "gameplay/genericShooter.h"
#include "gameplay/weaponSway.h"
#include "input/Input.h"
#include "prefs/Preferences.h"
#include "render/Camera.h"
#include "runtime/StandardServices.h"
#include "state/GameStatics.h"
#include "state/GameVar.h"
#include "state/StaticVariables.h"

namespace gameplay_test {
namespace {

using eng::SceneObject;
using eng::Vec2;
using eng::Vec3;

// Shared ground for the tests that need running frames. Much of the camera code keeps its state in
// statics, which outlive a test, so they are reset on both sides of each one.
class CameraFixture : public ::testing::Test {
 protected:
  // Preferences and statics are prepared before the services and any component exist, so nothing
  // starts up on values left by an earlier test.
  CameraFixture() {
    eng::Preferences::OpenInMemory();
    ResetStatics();
    ResetGameplayStatics();
    input = eng::AddStandardServices(engine).input;
  }
  ~CameraFixture() override {
    // Undoes the constructor in reverse. The engine is a member, so it and its objects are
    // destroyed after this body has run.
    ResetGameplayStatics();
    ResetStatics();
    eng::Preferences::Close();
  }
  // Simulated time: a step is always a sixtieth of a second, so Frames(60) is one second however
  // fast the test runs.
  void Frames(int n = 1) {
    for (int i = 0; i < n; ++i) engine.Step(1.0 / 60);
  }
  // A look camera in play with the given scheme.
  CameraController* Look(int scheme) {
    // Scheme and state are set before the controller exists, so its first frame already sees them.
    GameVar::GameControlles = scheme;
    StaticVariables::mGameState = eGameState::GamePlay;
    SceneObject* go = engine.CreateObject("LookCamera");
    // Tests later use look->_targetCamera without ever setting it, so the tagged camera has to be
    // in place before the controller is added.
    go->tag = "MainCamera";
    go->AddComponent<eng::Camera>();
    auto* c = go->AddComponent<CameraController>();
    // One frame passes before the controller is handed out, so a test's first input comes after
    // its start-up.
    Frames(1);
    return c;
  }

  eng::Engine engine;
  // Borrowed from the services added to the engine; the fixture never deletes it.
  eng::InputSystem* input = nullptr;
};

// The turn is the dragged share of the screen times 180 degrees across or 90 up, times k = field
// of view / b. With k = 60 / 40 = 1.5, 128 of 1280 pixels give 18 x 1.5 = 27 and 72 of 720 give 9
// x 1.5 = 13.5. The limits, -100 to 80 across and -45 to 25 up, shift by k: the whole width would
// give 270 and stops at 80 + 1.5 = 81.5.
TEST(DragArithmetic, TurnIsScaledByFieldOfViewOverSensitivityAndClamped) {
  eng::Engine engine;
  struct Case {
    const char* what;
    // b divides the field of view, so a larger b makes the same drag turn less.
    float fov, b;
    Vec2 from, to;
    float x, y;
  };
  // Default screen 1280 x 720: a full width is 180 degrees before k, a full height 90.
  const Case cases[] = {
      {"touch, k 1.5", 60, 40, {400, 300}, {528, 372}, 27.f, 13.5f},
      {"whole width clamps at max + k", 60, 40, {0, 300}, {1280, 300}, 81.5f, 0.f},
      {"far left clamps at min + k", 60, 40, {1280, 300}, {0, 300}, -98.5f, 0.f},
      {"far down clamps at min + k", 60, 40, {400, 720}, {400, 0}, 0.f, -43.5f},
      {"far up clamps at max + k", 60, 40, {400, 0}, {400, 720}, 0.f, 26.5f},
      {"zoomed touch, k 0.4", 40, 100, {300, 300}, {940, 300}, 36.f, 0.f},
      {"mouse, k 3", 60, 20, {400, 300}, {528, 300}, 54.f, 0.f},
      {"zoomed mouse, k 0.2", 60, 300, {400, 300}, {1040, 660}, 18.f, 9.f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh controller for each case starts from a turn of zero. It belongs to no scene object,
    // so ApplyDrag can be called without any frame running.
    CameraController look;
    // A static shared by all controllers, so it has to be set again for each case.
    CameraController::_targetFieldOfView = c.fov;
    look.firstPoint = c.from;
    look.secondPoint = c.to;
    look.ApplyDrag(c.b);
    EXPECT_NEAR(look.rotationX, c.x, 1e-4f);
    EXPECT_NEAR(look.rotationY, c.y, 1e-4f);
  }
  // This test runs without the fixture, so it has to clear the static field of view itself or the
  // next test would inherit it.
  ResetGameplayStatics();
}

// The turn at the start of a drag is the base the drag adds to: 128 pixels give 27 degrees, and
// the same distance in a second drag gives 27 + 27 = 54.
TEST_F(CameraFixture, TouchDragTurnsFromWhereTheLastDragLeftOff) {
  CameraController* look = Look(GameVar::kTouchDrag);
  input->TouchDown(0, 400, 300);
  Frames(1);
  input->TouchMove(0, 528, 300);
  Frames(1);
  EXPECT_NEAR(look->rotationX, 27.f, 1e-4f);
  input->TouchUp(0, 528, 300);
  Frames(2);
  // Another finger id on purpose: the turn carries over whichever finger draws next.
  input->TouchDown(3, 600, 300);
  Frames(1);
  input->TouchMove(3, 728, 372);
  Frames(1);
  EXPECT_NEAR(look->rotationX, 54.f, 1e-4f) << "a new drag continues from the current turn";
  EXPECT_NEAR(look->rotationY, 13.5f, 1e-4f);
  // rotationX is the turn asked for and changes at once, while the transform follows over time.
  // Ten simulated seconds let it settle.
  Frames(600);
  // Angles may come back as 0 to 360, so they are wrapped to signed values. Pitch has the opposite
  // sign of rotationY: looking up by 13.5 is -13.5 about x.
  const Vec3 e = look->transform().localEulerAngles();
  EXPECT_NEAR(eng::WrapAngle(e.y), 54.f, 0.1f) << "dragging right turns right";
  EXPECT_NEAR(eng::WrapAngle(e.x), -13.5f, 0.1f) << "dragging up looks up";
}

// Where the touch begins decides, not where it goes: the finger leaves the left sixth and crosses
// nearly the whole screen without effect.
TEST_F(CameraFixture, TouchStartingInTheLeftSixthNeverTurns) {
  CameraController* look = Look(GameVar::kTouchDrag);
  // An earlier drag with the same finger id must not be picked up again.
  input->TouchDown(0, 400, 300);
  Frames(1);
  input->TouchUp(0, 400, 300);
  Frames(2);
  input->TouchDown(0, 200, 300);  // 1280 / 6 = 213
  Frames(1);
  for (float x = 300; x <= 1200; x += 100) {
    input->TouchMove(0, x, 300);
    Frames(1);
  }
  // Compared exactly, as no drag at all may have been applied.
  EXPECT_EQ(look->rotationX, 0.f);
}

TEST_F(CameraFixture, SecondFingerDoesNotDisturbTheFirstFingersDrag) {
  CameraController* look = Look(GameVar::kTouchDrag);
  input->TouchDown(1, 400, 300);
  Frames(1);
  input->TouchDown(2, 800, 300);
  Frames(1);
  // If this finger counted, its 400 pixels would turn the view by over 80 degrees.
  input->TouchMove(2, 1200, 100);
  Frames(1);
  EXPECT_EQ(look->rotationX, 0.f);
  // Both fingers move within one frame. Only the 128 pixels of the first may show, as 27 degrees;
  // the second's vertical travel would show up in rotationY.
  input->TouchMove(1, 528, 300);
  input->TouchMove(2, 1000, 600);
  Frames(1);
  EXPECT_NEAR(look->rotationX, 27.f, 1e-4f);
  EXPECT_NEAR(look->rotationY, 0.f, 1e-4f);
  input->TouchUp(1, 528, 300);
  Frames(2);
  input->TouchMove(2, 200, 300);  // now the only finger, but not the one that started the drag
  Frames(1);
  EXPECT_NEAR(look->rotationX, 27.f, 1e-4f);
}

// The mouse uses b = 20, so k = 60 / 20 = 3 and 128 pixels turn by 18 x 3 = 54 degrees.
TEST_F(CameraFixture, MouseDragTurnsOnEveryHeldFrameRightOfTheLeftSixth) {
  CameraController* look = Look(GameVar::kMouseDrag);
  // An earlier drag leaves its start behind; the next press must not pick it up.
  input->MouseDown(400, 300);
  Frames(1);
  input->MouseMove(528, 300);
  Frames(1);
  ASSERT_NEAR(look->rotationX, 54.f, 1e-4f);
  input->MouseUp(528, 300);
  Frames(2);
  // Pressed in the left sixth (1280 / 6 = 213): nothing while it stays there...
  input->MouseDown(100, 300);
  Frames(1);
  input->MouseMove(200, 300);
  Frames(1);
  EXPECT_NEAR(look->rotationX, 54.f, 1e-4f);
  // ...then the drag counts from where the pointer came out of it.
  input->MouseMove(600, 300);
  Frames(1);
  EXPECT_NEAR(look->rotationX, 54.f, 1e-4f) << "no jump as the pointer leaves the left sixth";
  // 64 pixels from the new start at 600 are 9 x 3 = 27 degrees: 54 + 27 = 81, still below the
  // limit of 80 + 3.
  input->MouseMove(664, 300);
  Frames(1);
  EXPECT_NEAR(look->rotationX, 81.f, 1e-4f);
  // Back in the left sixth the held drag pauses, and goes on from its start when it comes out.
  input->MouseMove(150, 300);
  Frames(1);
  EXPECT_NEAR(look->rotationX, 81.f, 1e-4f);
  // Still measured from the start at 600 and the turn of 54 held there: 64 pixels to the left give
  // 54 - 27 = 27, not 81 - 27.
  input->MouseMove(536, 300);
  Frames(1);
  EXPECT_NEAR(look->rotationX, 27.f, 1e-4f);
  input->MouseUp(536, 300);
  Frames(2);
  // Back to zero so that the next numbers stand for one drag alone.
  look->rotationX = 0.f;
  input->MouseDown(400, 300);
  Frames(1);
  input->MouseMove(528, 300);
  Frames(1);
  EXPECT_NEAR(look->rotationX, 54.f, 1e-4f);
  genericShooter rifle;
  rifle.isCameraZoomed = true;
  genericShooter::myScript = &rifle;
  // The whole drag is worked out again with the zoomed b: 640 pixels are half the width, 90 x 60 /
  // 300 = 18. The 54 degrees reached before zooming are not kept.
  input->MouseMove(400 + 640, 300);
  Frames(1);
  EXPECT_NEAR(look->rotationX, 18.f, 1e-4f) << "zoomed: b 300";
  // The static must let go of the rifle before this local goes out of scope, or it would point at
  // a dead object.
  genericShooter::myScript = nullptr;
}

// Zooming in aims for _targetZoomVal less the zoom bar's steps, 30 - 4 = 26. Zooming out goes to
// 40, not back to the 60 it started from.
TEST_F(CameraFixture, ZKeyTogglesZoomAndTwiceGivesForty) {
  CameraController* look = Look(GameVar::kMouseDrag);
  look->_targetZoomVal = 30.f;
  SceneObject* bar = engine.CreateObject("ZoomBar");
  auto* zoom = bar->AddComponent<ZoomScript>();
  zoom->ZoomValue = 4;
  EXPECT_FLOAT_EQ(CameraController::_targetFieldOfView, 60.f);
  input->KeyPress(eng::KeyId::Z);
  Frames(1);
  EXPECT_TRUE(look->zoomMode);
  EXPECT_FLOAT_EQ(CameraController::_targetFieldOfView, 26.f);
  // Frames between the two presses keep them apart as separate key presses.
  Frames(2);
  input->KeyPress(eng::KeyId::Z);
  Frames(1);
  EXPECT_FALSE(look->zoomMode);
  EXPECT_FLOAT_EQ(CameraController::_targetFieldOfView, 40.f);
}

// The view moves 20 degrees a second, a third of a degree each frame: 30 frames bring 60 to 50,
// and 58 bring it to 40.667. That is less than one degree from the target, so frame 59 lands on 40
// instead of 40.333.
TEST_F(CameraFixture, FieldOfViewMovesAtSpeedAndSnapsWithinOneDegree) {
  CameraController* look = Look(GameVar::kMouseDrag);
  eng::Camera* cam = look->_targetCamera;
  cam->fieldOfView = 60.f;
  CameraController::_targetFieldOfView = 40.f;
  Frames(30);
  EXPECT_NEAR(cam->fieldOfView, 50.f, 0.01f);
  Frames(28);
  EXPECT_NEAR(cam->fieldOfView, 40.6667f, 0.01f);
  Frames(1);
  EXPECT_FLOAT_EQ(cam->fieldOfView, 40.f);
}

TEST_F(CameraFixture, FrozenOutsidePlayDuringReloadAndWhileTheSliderIsHeld) {
  CameraController* look = Look(GameVar::kTouchDrag);
  genericShooter rifle;
  SceneObject* sliderObj = engine.CreateObject("slider");
  auto* slider = sliderObj->AddComponent<ZoomSlider>();
  struct Case {
    const char* what;
    eGameState state;
    bool reloading, atSlider;
    bool turns;
  };
  const Case cases[] = {{"play", eGameState::GamePlay, false, false, true},
                        {"pre-fail page", eGameState::None, false, false, false},
                        {"result page", eGameState::LevelWin, false, false, false},
                        {"reloading", eGameState::GamePlay, true, false, false},
                        {"slider held", eGameState::GamePlay, false, true, false}};
  int finger = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    look->rotationX = 0.f;
    // Each touch goes down during normal play and the case's condition is set afterwards, so the
    // test shows that a drag already under way freezes.
    StaticVariables::mGameState = eGameState::GamePlay;
    input->TouchDown(finger, 400, 300);
    Frames(1);
    StaticVariables::mGameState = c.state;
    rifle.isreloading = c.reloading;
    // Set in every case, the turning one included, which shows that a rifle being present does not
    // freeze the view by itself.
    genericShooter::myScript = &rifle;
    slider->Is_AtSlider = c.atSlider;
    input->TouchMove(finger, 528, 300);
    Frames(1);
    EXPECT_EQ(look->rotationX != 0.f, c.turns);
    // Lift the finger and undo the condition before the next case, which also takes a new finger
    // id so that it cannot continue this drag.
    input->TouchUp(finger, 528, 300);
    genericShooter::myScript = nullptr;
    slider->Is_AtSlider = false;
    Frames(2);
    ++finger;
  }
}

TEST(AspectFieldOfView, FromTheScreenShape) {
  struct Case {
    float aspect;
    float fov;
  };
  // The results fit 30 x 1.62 / aspect below 1.4 and 30 x 1.71 / aspect from 1.4 on: 48.6 / 1.39 =
  // 34.964, but 51.3 / 1.4 = 36.643. The two middle rows sit on either side of that step.
  const Case cases[] = {{16.f / 9.f, 28.856f}, {4.f / 3.f, 36.45f}, {1.39f, 34.964f}, {1.4f, 36.643f}, {2.f, 25.65f}};
  for (const auto& c : cases)
    EXPECT_NEAR(CameraAspectRatioModifier::FieldOfViewForAspect(30.f, c.aspect), c.fov, 1e-3f) << c.aspect;
}

TEST_F(CameraFixture, AspectFieldOfViewOnTheMenuCameraAndTwiceElsewhere) {
  struct Case {
    float viewportWidth;  // of a 1280 x 720 screen
    float menuFov;
  };
  // The shape is that of the camera's viewport, not of the screen: a width of 0.75 gives 960 x
  // 720, which is 4:3.
  const Case cases[] = {{1.f, 28.856f}, {0.75f, 36.45f}};
  for (const auto& c : cases) {
    SceneObject* go = engine.CreateObject("menuCamera");
    auto* cam = go->AddComponent<eng::Camera>();
    cam->rect.width = c.viewportWidth;
    auto* m = go->AddComponent<CameraAspectRatioModifier>();
    Frames(1);
    m->ChangeFieldOfView(true);
    EXPECT_NEAR(cam->fieldOfView, c.menuFov, 1e-3f);
    m->ChangeFieldOfView(false);
    EXPECT_NEAR(cam->fieldOfView, 2.f * c.menuFov, 2e-3f);
  }
}

TEST_F(CameraFixture, LayerDistancesCloseForTheTopLayersFarPlaneForTheRest) {
  SceneObject* go = engine.CreateObject("cam");
  auto* cam = go->AddComponent<eng::Camera>();
  // Filled with a value that is not expected anywhere, so the zeros below prove that the script
  // wrote them.
  cam->layerCullDistances.fill(5.f);
  go->AddComponent<CameraRenderingScript>();
  Frames(1);
  const float expected[] = {10, 15, 20, 40, 50, 75, 100};
  for (int layer = 0; layer < 32; ++layer)
    EXPECT_FLOAT_EQ(cam->layerCullDistances[layer], layer < 25 ? 0.f : expected[layer - 25]) << layer;
  // A distance of 0 stands for no limit of its own, and the layer falls back to the far plane.
  EXPECT_FLOAT_EQ(cam->CullDistanceFor(3), cam->farClipPlane);
}

// One camera is taken through its modes in turn, so each step starts from the position the one
// before it left.
TEST_F(CameraFixture, FollowCameraModes) {
  SceneObject* go = engine.CreateObject("follow");
  auto* cam = go->AddComponent<eng::Camera>();
  auto* follow = go->AddComponent<CameraSmoothFollow>();
  // Checked before any frame: the instance is registered as soon as the component is added.
  EXPECT_EQ(CameraSmoothFollow::_instance, follow);
  EXPECT_FLOAT_EQ(follow->_RightLeftMovementVal, -0.25f);
  SceneObject* target = engine.CreateObject("bullet");
  target->transform().SetPosition(Vec3(0.f, 0.f, 20.f));

  follow->SetCameraMovementStatus(true, &target->transform(), eCameraMode::MoveCamera);
  EXPECT_TRUE(cam->enabled());
  EXPECT_FLOAT_EQ(follow->_RightLeftMovementVal, -0.15f);
  Frames(3);
  EXPECT_NEAR(glm::dot(go->transform().forward(), eng::vec3::forward), 1.f, 1e-4f) << "looks at the target";
  EXPECT_EQ(go->transform().position(), Vec3(0.f)) << "looking only";

  follow->SetCameraMovementStatus(true, &target->transform(), eCameraMode::CP3);
  Frames(120);
  // Just behind the target, slid toward the other side.
  const Vec3 p = go->transform().position();
  // The target stands at z = 20 and the camera ends 0.2 behind it.
  EXPECT_NEAR(p.z, 19.8f, 0.05f);
  EXPECT_GT(follow->_RightLeftMovementVal, -0.15f);
  EXPECT_LT(follow->_RightLeftMovementVal, 0.15f);

  const Vec3 before = go->transform().position();
  const Vec3 ahead = go->transform().forward();
  // This mode steps back 15 units along the view within the call itself, so no frame runs before
  // the check.
  follow->SetCameraMovementStatus(true, &target->transform(), eCameraMode::StaticCamera);
  EXPECT_NEAR(glm::distance(go->transform().position(), before - ahead * 15.f), 0.f, 1e-4f);

  // A null target is allowed when movement is switched off; the camera must then stay where it is.
  follow->SetCameraMovementStatus(false, nullptr, eCameraMode::CP3);
  EXPECT_FALSE(cam->enabled());
  const Vec3 still = go->transform().position();
  Frames(10);
  EXPECT_EQ(go->transform().position(), still);
}

TEST_F(CameraFixture, ZoomBarGivesWholeStepsWhileDraggedWithinItsRange) {
  CameraController* look = Look(GameVar::kTouchDrag);
  look->_targetZoomVal = 50.f;
  SceneObject* handle = engine.CreateObject("handle");
  // Ten units in front of the camera, a depth the handle has to keep while it follows the finger.
  handle->transform().SetPosition(Vec3(0.f, 0.f, 10.f));
  eng::Camera* cam = look->_targetCamera;
  SceneObject* bar = engine.CreateObject("bar");
  auto* zoom = bar->AddComponent<ZoomScript>();
  zoom->SliderObj = &handle->transform();
  zoom->Height_Min = 0.2f;
  zoom->Height_Max = 0.8f;
  Frames(1);
  EXPECT_FLOAT_EQ(zoom->Height_Total, 0.6f);
  EXPECT_TRUE(eng::Input::multiTouchEnabled());
  struct Case {
    float handle;
    int steps;
  };
  // (h - 0.2) / 0.6 x 0.8 x 20
  for (const Case& c : {Case{0.2f, 0}, Case{0.5f, 8}, Case{0.8f, 16}})
    EXPECT_EQ(zoom->ZoomStepsFor(c.handle), c.steps) << c.handle;

  // x = 100 also lies in the left sixth of the screen, where a touch does not turn the view.
  input->TouchDown(0, 100, 360);  // 0.5 of the height
  zoom->Touch_Enable = true;
  Frames(1);
  EXPECT_NEAR(cam->WorldToViewportPoint(handle->transform().position()).y, 0.5f, 1e-4f)
      << "the handle follows the finger";
  EXPECT_NEAR(cam->WorldToViewportPoint(handle->transform().position()).z, 10.f, 1e-4f);
  input->TouchMove(0, 100, 576);  // 0.8
  Frames(1);
  // The steps come from the handle's place before this move, 0.5 of the height and so 8 steps, not
  // the 16 for 0.8. The field of view follows as 50 - 8 = 42.
  EXPECT_EQ(zoom->ZoomValue, 8) << "from where the handle was";
  EXPECT_FLOAT_EQ(CameraController::_targetFieldOfView, 42.f);
  const Vec3 at = handle->transform().position();
  // 700 / 720 = 0.97 lies above Height_Max, so neither the value nor the handle changes.
  input->TouchMove(0, 100, 700);  // above the bar: ignored
  Frames(2);
  EXPECT_EQ(zoom->ZoomValue, 8);
  EXPECT_EQ(handle->transform().position(), at);
  input->TouchUp(0, 100, 700);
  // Letting go clears the flag that the test had set by hand.
  Frames(1);
  EXPECT_FALSE(zoom->Touch_Enable);
}

TEST(SwayArithmetic, TiltIsAFloorOfTheTurnRateOverTwentyWithinTheLimit) {
  struct Case {
    float rate, limit, tilt;
  };
  // Floor, not truncation: 39 / 20 = 1.95 gives 1, and -1 / 20 gives -1 rather than 0. The limit
  // comes last: 1000 / 20 = 50 becomes 15.
  const Case cases[] = {{0, 15, 0}, {39, 15, 1}, {40, 15, 2}, {-1, 15, -1}, {1000, 15, 15}, {-1000, 2.5f, -2.5f}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(weaponSway::TiltFor(c.rate, c.limit), c.tilt) << c.rate;
}

TEST_F(CameraFixture, SwayTiltsAgainstATurnAndLessWhileAiming) {
  SceneObject* camObj = engine.CreateObject("cam");
  SceneObject* gun = engine.CreateObject("gun");
  // The resting turn is not zero, so the test shows that the sway is added to the pose the gun was
  // placed in.
  gun->transform().SetLocalEulerAngles(Vec3(0.f, 10.f, 0.f));
  auto* sway = gun->AddComponent<weaponSway>();
  sway->myCamera = &camObj->transform();
  Frames(1);
  EXPECT_FLOAT_EQ(sway->originalLocalRot.y, 10.f);
  // Six degrees in one frame are 360 a second; 360 / 20 = 18 is cut to the limit of 15.
  camObj->transform().SetEulerAngles(Vec3(0.f, 6.f, 0.f));  // 360 degrees a second
  Frames(1);
  EXPECT_FLOAT_EQ(sway->Ytilt, 15.f);
  EXPECT_FLOAT_EQ(sway->clamp, 15.f);
  EXPECT_LT(eng::WrapAngle(gun->transform().localEulerAngles().y), 10.f) << "against the turn";
  sway->doaim = true;
  // The same six degrees again, so the smaller tilt comes from aiming alone.
  camObj->transform().SetEulerAngles(Vec3(0.f, 12.f, 0.f));
  Frames(1);
  EXPECT_FLOAT_EQ(sway->clamp, 2.5f);
  EXPECT_FLOAT_EQ(sway->Ytilt, 2.5f);
  // From 12 to 359 is -13 degrees, or -780 a second, which is cut to -2.5. Taken as +347 the tilt
  // would have the wrong sign.
  camObj->transform().SetEulerAngles(Vec3(0.f, 359.f, 0.f));  // the short way round: -13 degrees
  Frames(1);
  EXPECT_FLOAT_EQ(sway->Ytilt, -2.5f);
}

}  // namespace
}  // namespace gameplay_test
