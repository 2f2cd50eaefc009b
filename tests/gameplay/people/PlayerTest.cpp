/*
 * Damages, turns and drops a player body, then checks what reaches the recording HUD, the
 * character controller and the arms' animation graph. The second half sets the static blood
 * amount, steps frames and reads the vertices the null renderer received. Damage is checked
 * straight after the call, while heading, falling and the overlay need frames to run first. The
 * blood amount and the render hooks live outside the engine, so they are reset around each test.
 */
#include <cmath>
// The player's body (health, heading, gravity) and the blood overlay.
#include <gmock/gmock.h>

#include "anim/AnimGraph.h"
#include "gameplay/BleedBehavior.h"
#include "gameplay/playercontroller.h"
#include "gameplay/people/PeopleFixture.h"
#include "physics/CharacterController.h"
#include "physics/Collider.h"
#include "render/NullRenderer.h"
#include "render/RenderSystem.h"

namespace {

using eng::Vec3;

class PlayerTest : public PeopleFixture {
 protected:
  // A body standing `height` above a ground slab whose top is at y = 0.
  playercontroller* Body(float height, bool withController = true) {
    eng::SceneObject* ground = engine.CreateObject("Ground");
    // The slab is 1 thick, so a centre at -0.5 puts its top at -0.5 + 0.5 = 0.
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<eng::BoxCollider>()->size = {40, 1, 40};
    camera = engine.CreateObject("LookCamera");
    arms = engine.CreateObject("Arms")->AddComponent<eng::AnimGraph>();
    eng::SceneObject* go = engine.CreateObject("Player");
    go->transform().SetPosition({0, height, 0});
    // The batch stays open until Body returns, so the camera and weapon references are already set
    // when it closes.
    eng::Engine::Batch batch(engine);
    if (withController) go->AddComponent<eng::CharacterController>();
    auto* p = go->AddComponent<playercontroller>();
    p->mycamera = &camera->transform();
    p->weaponRoot = &arms->transform();
    return p;
  }
  eng::SceneObject* camera = nullptr;
  eng::AnimGraph* arms = nullptr;
};

// Health starts at 100. The fifth hit takes it to 0 and reports the failure inside the same call,
// with no frame run, and sends no further health value to the HUD.
TEST_F(PlayerTest, FourBulletsLeaveTwentyAndTheFifthKills) {
  playercontroller* p = Body(1.f);
  for (int i = 0; i < 4; ++i) p->Damage(20.f);
  EXPECT_FLOAT_EQ(p->hitpoints, 20.f);
  EXPECT_EQ(hud->healths, (std::vector<int>{80, 60, 40, 20}));
  EXPECT_EQ(hud->Count("fail"), 0);
  double now = engine.time();
  p->Damage(20.f);
  ASSERT_EQ(hud->Count("fail"), 1);
  EXPECT_EQ(hud->First("fail")->time, now);
  EXPECT_EQ(hud->First("fail")->reason, "You are Dead..!!");
  EXPECT_EQ(hud->healths.size(), 4u);
}

// Fractions are cut, not rounded: 100 - 12.5 = 87.5 gives 87, and 87.5 - 0.6 = 86.9 gives 86.
TEST_F(PlayerTest, TheHudIsToldTheWholeHealthLeft) {
  playercontroller* p = Body(1.f);
  p->Damage(12.5f);
  p->Damage(0.6f);
  EXPECT_EQ(hud->healths, (std::vector<int>{87, 86}));
}

// Only the yaw counts. The cases mix in pitch and roll, such as (30, 90, 0), and still expect a
// level forward of (1, 0, 0).
TEST_F(PlayerTest, TheBodyTakesTheLookCamerasHeadingOnly) {
  playercontroller* p = Body(1.f);
  ASSERT_NE(p->reference, nullptr);
  struct Case {
    Vec3 cameraEuler;
    Vec3 forward;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 1}}, {{30, 90, 0}, {1, 0, 0}}, {{-20, 180, 10}, {0, 0, -1}}, {{0, 270, 0}, {-1, 0, 0}}};
  for (const Case& c : cases) {
    camera->transform().SetEulerAngles(c.cameraEuler);
    Frames(2);
    EXPECT_LT(eng::Distance(p->forward, c.forward), 1e-4f);
    // Right is forward turned a quarter about the vertical axis: forward (1, 0, 0) gives right (0,
    // 0, -1).
    EXPECT_LT(eng::Distance(p->right, Vec3(c.forward.z, 0, -c.forward.x)), 1e-4f);
    EXPECT_LT(eng::Distance(p->reference->forward(), c.forward), 1e-4f);
  }
}

// Both velocity readings must be taken in the air. From rest at 20 units/s² the body drops about
// 0.9 m in 0.3 s and 2.5 m in 0.5 s, well short of the ground from a height of 6.
TEST_F(PlayerTest, TheBodyFallsUnderGravityUntilItStandsOnTheGround) {
  playercontroller* p = Body(6.f);
  auto* controller = p->GetComponent<eng::CharacterController>();
  Seconds(0.3);
  ASSERT_FALSE(controller->isGrounded());
  EXPECT_FALSE(arms->GetBool("grounded"));
  // Velocity grows by 20 units/s each second of fall.
  float early = p->moveDirection.y;
  Seconds(0.2);
  // The expected change is -4. One frame adds about 0.33, so the slack of 0.5 covers a reading
  // that is one frame off.
  EXPECT_NEAR(p->moveDirection.y - early, -20.f * 0.2f, 0.5f);
  EXPECT_EQ(p->moveDirection.x, 0.f);
  EXPECT_EQ(p->moveDirection.z, 0.f);
  Seconds(2);
  EXPECT_TRUE(controller->isGrounded());
  EXPECT_TRUE(arms->GetBool("grounded"));
  float standing = p->transform().position().y;
  // The transform sits at the middle of the body, so standing on a slab with its top at 0 puts it
  // half the controller's height up.
  EXPECT_NEAR(standing, controller->height / 2, 0.2f);
  Seconds(1);
  EXPECT_NEAR(p->transform().position().y, standing, 1e-3f);
}

// An enabled body would fall about 2.5 m in this half second, so an unchanged height shows that
// gravity is off as well.
TEST_F(PlayerTest, ADisabledBodySwitchesItsControllerOff) {
  playercontroller* p = Body(6.f);
  p->isenabled = false;
  Seconds(0.5);
  EXPECT_FALSE(p->GetComponent<eng::CharacterController>()->enabled());
  EXPECT_FLOAT_EQ(p->transform().position().y, 6.f);
}

TEST_F(PlayerTest, ABodyWithoutAControllerStillTakesHits) {
  eng::Log::Capture log;
  playercontroller* p = Body(1.f, false);
  // The warning is expected before any frame runs, so the missing controller is noticed while the
  // body is being built.
  EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "no CharacterController"));
  Frames(3);
  p->Damage(30.f);
  EXPECT_EQ(hud->healths, (std::vector<int>{70}));
}

class BleedTest : public PeopleFixture {
 protected:
  BleedTest() {
    // Drawers added by an earlier test would otherwise still submit triangles here and upset the
    // submission counts. Clearing comes before the BleedBehavior is created, so nothing it adds is
    // lost.
    eng::RenderHooks::Clear();
    renderer = engine.GetService<eng::NullRenderer>();
    bleed = engine.CreateObject("Camera")->AddComponent<BleedBehavior>();
  }
  ~BleedTest() override { eng::RenderHooks::Clear(); }
  // The most opaque vertex of the frame's first 2D submission (the overlay's, when it drew).
  float MaxAlpha() const {
    float a = 0;
    if (!renderer->lastSubmissions().empty())
      for (auto& v : renderer->lastSubmissions()[0].vertices) a = std::max(a, v.color.w);
    return a;
  }
  // This hides the fixture's member of the same name; the tests below read this one.
  eng::NullRenderer* renderer;
  BleedBehavior* bleed;
};

// Each second takes off 0.05 and halves the rest, which brings 0.6 to about 0.108 after 1.9 s and
// 0.096 after 2 s, either side of the tenth.
TEST_F(BleedTest, TheOverlayFadesBelowATenthInAboutTwoSeconds) {
  Frames(1);
  BleedBehavior::BloodAmount = 0.6f;
  double hit = engine.time();
  float last = 0.6f;
  while (engine.time() < hit + 1.9 - 1e-9) {
    Frames(1);
    EXPECT_LT(BleedBehavior::BloodAmount, last);
    last = BleedBehavior::BloodAmount;
    EXPECT_FLOAT_EQ(bleed->strength(), BleedBehavior::BloodAmount);
    // The edge's opacity is 0.9 times the square root of the strength, so a strength of 0.36 draws
    // at 0.54.
    EXPECT_NEAR(MaxAlpha(), 0.9f * std::sqrt(BleedBehavior::BloodAmount), 1e-5f)
        << "the vignette's edge follows the strength";
  }
  EXPECT_GT(BleedBehavior::BloodAmount, 0.1f);
  RunTo(hit + 2.0);
  EXPECT_LT(BleedBehavior::BloodAmount, 0.1f);
  // Halving alone would never reach 0; the constant loss does, after roughly 3.2 s in all, so the
  // exact comparison with 0 holds.
  Seconds(3);
  EXPECT_EQ(BleedBehavior::BloodAmount, 0.f);
  EXPECT_EQ(bleed->strength(), 0.f);
  EXPECT_TRUE(renderer->lastSubmissions().empty()) << "nothing drawn at 0";
}

TEST_F(BleedTest, TheOverlayDrawsUnderTheUIAndStopsWhenDisabled) {
  // The marker triangle at x = 1234 stands in for the UI. Finding it in the last of two
  // submissions shows that the overlay was drawn before it.
  eng::RenderHooks::AddOverlayDrawer(
      [](eng::Renderer2D& r) {
        eng::Vertex2D v[3] = {{{1234, 0}, {0, 0}, eng::Vec4(1)}, {{1234, 1}, {0, 0}, eng::Vec4(1)},
                              {{1235, 1}, {0, 0}, eng::Vec4(1)}};
        r.SubmitTriangles(v, 3, {});
      },
      eng::RenderHooks::kUIOrder);
  BleedBehavior::BloodAmount = 2.f;  // more than full strength draws at full strength
  Frames(1);
  ASSERT_EQ(renderer->lastSubmissions().size(), 2u);
  EXPECT_EQ(renderer->lastSubmissions().back().vertices[0].pos.x, 1234.f);
  // The marker is fully opaque, so 0.9 also confirms that the first submission is the overlay's.
  // Without the cap, an amount near 2 would give about 1.27.
  EXPECT_NEAR(MaxAlpha(), 0.9f, 0.02f);
  bleed->SetEnabled(false);
  Frames(1);
  EXPECT_EQ(bleed->strength(), 0.f);
  EXPECT_EQ(renderer->lastSubmissions().size(), 1u) << "only the UI's";
}

// The loss is subtracted before the halving. For half a second that is 0.6 - 0.025 = 0.575, times
// the square root of 0.5, about 0.407.
TEST_F(BleedTest, OneStepOfTheFade) {
  struct Case {
    float amount, dt, expected;
  };
  const Case cases[] = {
      {0.6f, 1.f, (0.6f - 0.05f) * 0.5f},
      {0.6f, 0.5f, (0.6f - 0.025f) * 0.70710678f},
      {0.01f, 1.f, 0.f},  // never below 0
      {0.f, 1.f, 0.f},
      {-0.2f, 1.f, 0.f},
  };
  for (const Case& c : cases) EXPECT_NEAR(BleedBehavior::Faded(c.amount, c.dt), c.expected, 1e-6f) << c.amount;
}

}  // namespace
