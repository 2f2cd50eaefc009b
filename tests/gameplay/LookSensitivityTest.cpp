// The player's look sensitivity: the stored multipliers (garbage kept within range), and the
// look control's drag response at the hip and in the scope, where the scope's magnification is
// taken out so that multiplier 1 moves the picture as far on the screen as at the hip.
#include <cmath>
#include <limits>

#include "MissionFixture.h"
#include "core/Log.h"
#include "gameplay/CameraController.h"
#include "render/Camera.h"
#include "state/GameVar.h"
#include "state/LookSensitivity.h"

namespace gameplay_test {
namespace {

TEST(LookSensitivityStore, StoredValuesReadWithinRangeAndGarbageAsTheDefault) {
  eng::Preferences::OpenInMemory();
  struct Case {
    const char* what;
    void (*store)(std::string_view key);
    float reads;
    bool warns;
  };
  const Case cases[] = {
      {"absent", [](std::string_view) {}, 1.f, false},
      {"a float", [](std::string_view k) { eng::Preferences::SetFloat(k, 0.5f); }, 0.5f, false},
      {"too high", [](std::string_view k) { eng::Preferences::SetFloat(k, 40.f); }, 3.f, true},
      {"too low", [](std::string_view k) { eng::Preferences::SetFloat(k, 0.01f); }, 0.25f, true},
      {"negative", [](std::string_view k) { eng::Preferences::SetFloat(k, -2.f); }, 0.25f, true},
      {"a whole number", [](std::string_view k) { eng::Preferences::SetInt(k, 2); }, 2.f, true},
      {"a number as text", [](std::string_view k) { eng::Preferences::SetString(k, "1.5"); }, 1.5f, true},
      {"text", [](std::string_view k) { eng::Preferences::SetString(k, "fast"); }, 1.f, true},
      {"empty text", [](std::string_view k) { eng::Preferences::SetString(k, ""); }, 1.f, true},
  };
  for (const Case& c : cases) {
    for (std::string_view key : {LookSensitivity::kHipKey, LookSensitivity::kScopeKey}) {
      SCOPED_TRACE(testing::Message() << c.what << " under " << key);
      eng::Preferences::DeleteAll();
      c.store(key);
      eng::Log::Capture log;
      const float v = key == LookSensitivity::kHipKey ? LookSensitivity::Hip() : LookSensitivity::Scope();
      EXPECT_FLOAT_EQ(v, c.reads);
      EXPECT_EQ(log.Contains(eng::LogLevel::Warning, key), c.warns);
      EXPECT_FLOAT_EQ(key == LookSensitivity::kHipKey ? LookSensitivity::Scope() : LookSensitivity::Hip(), 1.f)
          << "the other multiplier is untouched";
    }
  }
  // Writes are kept within range; a value that is not a number is refused.
  LookSensitivity::Hip(9.f);
  EXPECT_FLOAT_EQ(LookSensitivity::Hip(), 3.f);
  LookSensitivity::Hip(0.75f);
  LookSensitivity::Hip(std::numeric_limits<float>::quiet_NaN());
  EXPECT_FLOAT_EQ(LookSensitivity::Hip(), 0.75f);
  eng::Preferences::Close();
}

TEST(LookSensitivityArithmetic, ScopeMagnificationIsTheRatioOfTheHalfAngleTangents) {
  struct Case {
    float shown, hip, magnification;
  };
  const Case cases[] = {
      {65.f, 65.f, 1.f},
      {35.f, 65.f, 2.0204f},   // the scope's widest (slider at 1)
      {25.f, 65.f, 2.8737f},   // rifle 1 fully zoomed
      {3.f, 65.f, 24.3287f},   // rifle 30 fully zoomed
      {0.f, 65.f, 1.f},        // not a view: no correction
      {40.f, 180.f, 1.f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(CameraController::ScopeMagnification(c.shown, c.hip), c.magnification, c.magnification * 1e-4f) << c.shown;
}

class LookSensitivityTest : public MissionFixture {
 protected:
  static constexpr float kScopeFov = 30.f;  // slider 1.5 with the fixture's multiplier of 10

  void SetUp() override { BuildMission(1, 1, 1); }

  // A look camera over the rifle's main camera, as the rifle rig has them.
  CameraController* Look() {
    if (lookObj_) eng::Destroy(lookObj_);
    lookObj_ = engine.CreateObject("LookCamera");
    lookObj_->AddComponent<eng::Camera>();
    auto* look = lookObj_->AddComponent<CameraController>();
    SceneObject* main = engine.CreateObject("MainCamera", &lookObj_->transform());
    main->tag = "MainCamera";
    main->AddComponent<eng::Camera>()->fieldOfView = shooter->normalFOV;
    Frames(1);
    return look;
  }
  void Scope(bool on) {
    zoomSlider->MySlider->SetRange(0.f, 2.f);
    zoomSlider->MySlider->SetValue(on ? 1.5f : 0.f);
    zoomSlider->SliderState(true);
    zoomSlider->SliderState(false);
    Frames(240);  // the main camera settles on the scope's field of view
    if (on) {
      ASSERT_FLOAT_EQ(shooter->aimFOV, kScopeFov);
    }
  }
  // A touch drag of 128 pixels to the right: 27 degrees at the hip with multiplier 1.
  float Drag(CameraController* look) {
    const float before = look->rotationX;
    input->TouchDown(0, 400, 300);
    Frames(1);
    input->TouchMove(0, 528, 300);
    Frames(1);
    input->TouchUp(0, 528, 300);
    Frames(1);
    return look->rotationX - before;
  }

  SceneObject* lookObj_ = nullptr;
};

TEST_F(LookSensitivityTest, DragResponseFollowsTheHipOrTheScopeMultiplier) {
  GameVar::GameControlles = GameVar::kTouchDrag;
  const float scoped = 27.f / CameraController::ScopeMagnification(kScopeFov, shooter->normalFOV);
  struct Case {
    bool scope;
    float hip, scopeMultiplier;
    float turn;
  };
  const Case cases[] = {
      {false, 1.f, 1.f, 27.f},  {false, 0.5f, 1.f, 13.5f}, {false, 2.f, 1.f, 54.f},
      {false, 1.f, 2.f, 27.f},  // the scope's multiplier leaves the hip alone
      {true, 1.f, 1.f, scoped}, {true, 1.f, 0.5f, scoped * 0.5f}, {true, 1.f, 2.f, scoped * 2.f},
      {true, 0.5f, 1.f, scoped},  // and the hip's the scope
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.scope ? "scope" : "hip") << " hip " << c.hip << " scope " << c.scopeMultiplier);
    LookSensitivity::Hip(c.hip);
    LookSensitivity::Scope(c.scopeMultiplier);
    CameraController* look = Look();  // reads the store when it starts
    Scope(c.scope);
    ASSERT_EQ(shooter->aiming(), c.scope);
    EXPECT_NEAR(Drag(look), c.turn, 1e-3f);
    Scope(false);
  }
  // A change on the settings page reaches a running look control when it reads the store again.
  CameraController* look = Look();
  LookSensitivity::Hip(0.5f);
  look->ReadLookSensitivity();
  EXPECT_NEAR(Drag(look), 13.5f, 1e-3f);
}

TEST_F(LookSensitivityTest, RaisingTheScopeUnderAHeldDragGoesOnFromWhereTheViewWas) {
  GameVar::GameControlles = GameVar::kTouchDrag;
  CameraController* look = Look();
  input->TouchDown(0, 400, 300);
  Frames(1);
  input->TouchMove(0, 528, 300);
  Frames(1);
  ASSERT_NEAR(look->rotationX, 27.f, 1e-3f);
  // Another finger works the slider; this one stays put, then drags on.
  Scope(true);
  EXPECT_NEAR(look->rotationX, 27.f, 1e-3f);
  input->TouchMove(0, 656, 300);
  Frames(1);
  const float scoped = 27.f / CameraController::ScopeMagnification(kScopeFov, shooter->normalFOV);
  EXPECT_NEAR(look->rotationX, 27.f + scoped, 1e-3f) << "only the new pixels count at the scope's rate";
  input->TouchUp(0, 656, 300);
  Frames(1);
}

}  // namespace
}  // namespace gameplay_test
