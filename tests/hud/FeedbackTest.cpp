// What a shot tells the player beyond the HUD's texts, and the HUD's counters.
#include <gtest/gtest.h>

#include <cmath>

#include "HudFixture.h"
#include "gameplay/HudCounters.h"
#include "gameplay/ShotFeedback.h"
#include "gameplay/genericShooter.h"
#include "render/Camera.h"
#include "render/NullRenderer.h"
#include "render/ParticleSystem.h"

namespace hud_test {
namespace {

// Checks the feedback drawn over the mission, namely the hit marker, the arcs toward shooters, the
// miss puff and the counters. The mission runs on a NullRenderer, and what is visible is judged by
// counting the 2D triangles it was last given. Feedback is triggered through
// ShotFeedback::Instance, then frames are stepped so that it is drawn and ages. A camera tagged
// MainCamera stands at the origin and gives the view for bearings and puff sizes.
class FeedbackTest : public HudFixture {
 protected:
  void SetUp() override {
    renderer = engine->AddService<eng::NullRenderer>(1280, 720);
    StartMission();
    ASSERT_NE(pages.shotFeedback, nullptr);
    ASSERT_EQ(ShotFeedback::Instance, pages.shotFeedback);
    eng::SceneObject* look = engine->CreateObject("LookCamera");
    look->tag = "MainCamera";
    camera = look->AddComponent<eng::Camera>();
    camera->fieldOfView = 60.f;
  }
  // Sums up the triangles of the last drawn frame, three vertices each. The HUD itself adds to the
  // number, so tests compare it with an earlier count.
  size_t Triangles2D() const {
    size_t n = 0;
    for (auto& s : renderer->lastSubmissions()) n += s.vertices.size() / 3;
    return n;
  }
  eng::NullRenderer* renderer = nullptr;
  eng::Camera* camera = nullptr;
};

TEST_F(FeedbackTest, TheHitMarkerShowsForAShortRealTimeEvenWithTheClockStopped) {
  // The task pop-up is open: the game clock stands still.
  ASSERT_EQ(engine->clockScale(), 0.f);
  Frames(1);
  // Counted after a frame has been drawn without a marker, as the level to rise above and to fall
  // back to.
  const size_t quiet = Triangles2D();
  eng::SceneObject* hit = engine->CreateObject("body");
  ShotFeedback::Instance->ShowHit(*hit);
  EXPECT_FALSE(ShotFeedback::Instance->markerKill()) << "nobody died";
  Frames(1);
  EXPECT_GT(Triangles2D(), quiet);
  // One frame has already passed, so this makes 17 / 60 = 0.283 s and the next two make 19 / 60 =
  // 0.317 s. The marker must end between them, counted in real time because the game clock is at
  // zero.
  Frames(16);  // 0.283 s
  EXPECT_GT(ShotFeedback::Instance->markerLeft(), 0.f);
  Frames(2);  // 0.317 s
  EXPECT_EQ(ShotFeedback::Instance->markerLeft(), 0.f);
  Frames(1);
  EXPECT_EQ(Triangles2D(), quiet);
}

TEST_F(FeedbackTest, AShotAtThePlayerPointsAtItsShooterAsTheViewTurns) {
  ClosePopup();
  struct Case {
    eng::Vec3 from;
    float bearing;
  };
  // The camera looks along +Z with +X to its right.
  for (Case c : {Case{{0, 0, 10}, 0.f}, Case{{10, 0, 0}, 90.f}, Case{{-10, 3, 10}, -45.f}, Case{{0, 0, -10}, 180.f}})
    EXPECT_NEAR(std::abs(ShotFeedback::BearingOf(c.from)), std::abs(c.bearing), 1e-3f) << c.bearing;
  EXPECT_LT(ShotFeedback::BearingOf({-10, 0, 10}), 0.f) << "left is negative";

  ShotFeedback::Instance->ShowShotFrom({10, 0, 0});
  ShotFeedback::Instance->ShowShotFrom({10.5f, 0, 0});  // the same shooter again: one arc, restarted
  ShotFeedback::Instance->ShowShotFrom({0, 0, 30});
  // The shots from x = 10 and x = 10.5 are close enough to merge, while the one 30 m ahead stays
  // separate.
  ASSERT_EQ(ShotFeedback::Instance->shotsFrom().size(), 2u);
  Frames(1);
  EXPECT_GT(Triangles2D(), 0u);
  // Turning right by 90 degrees brings the first shooter straight ahead.
  camera->transform().SetEulerAngles({0, 90, 0});
  // The arc keeps the shooter's position and not an angle, so the bearing is worked out anew from
  // the camera's present direction.
  EXPECT_NEAR(ShotFeedback::BearingOf(ShotFeedback::Instance->shotsFrom()[0].origin), 0.f, 1e-3f);
  Seconds(1.7);
  // About 1.72 s have passed since the shots, and 0.2 s later about 1.92 s, so the arcs run out
  // between these two checks.
  EXPECT_EQ(ShotFeedback::Instance->shotsFrom().size(), 2u);
  Seconds(0.2);
  EXPECT_TRUE(ShotFeedback::Instance->shotsFrom().empty());
}

TEST_F(FeedbackTest, AMissPuffTakesTheSameShareOfTheViewAtAnyDistanceAndZoom) {
  ClosePopup();
  struct Case {
    float distance, fov, size;
  };
  // Height of the view at distance d: at 100 m it is about 115.5 m for 60 degrees and 17.5 m for
  // 10 degrees. A fixed share of it looks equally large in both.
  auto view = [](float d, float fov) { return 2.f * d * std::tan(fov * 0.5f * eng::kDeg2Rad); };
  const Case cases[] = {
      {100.f, 60.f, view(100.f, 60.f) * ShotFeedback::kPuffShareOfView},
      {100.f, 10.f, view(100.f, 10.f) * ShotFeedback::kPuffShareOfView},  // through the scope
      {30.f, 25.f, view(30.f, 25.f) * ShotFeedback::kPuffShareOfView},
      {1.f, 60.f, 0.15f},   // the smallest
      {500.f, 60.f, 6.f},   // the largest
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    camera->fieldOfView = c.fov;
    ShotFeedback::Instance->ShowMiss({0, 0, c.distance}, {0, 0, -1});
    eng::SceneObject* puff = engine->FindByName("MissPuff");
    ASSERT_NE(puff, nullptr);
    auto* ps = puff->GetComponent<eng::ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    EXPECT_NEAR(ps->sizeMax, c.size, 1e-3f);
    EXPECT_GT(ps->particleCount(), 0u) << "it plays at once";
    // Lifted off the surface, toward the shooter.
    EXPECT_LT(puff->transform().position().z, c.distance);
    // The puff is found by name, so the old one must be gone before the next row makes its own.
    engine->Destroy(puff);
    Frames(1);
  }
}

TEST_F(FeedbackTest, TheCountersFollowTheRifleAndTheTargetsLeft) {
  EXPECT_EQ(TextOf("HUD/TargetsText"), "Targets left: 3");
  // A rifle in use, as GameManager switches one on.
  eng::SceneObject* rifleObject = engine->CreateObject("Rifle");
  // The object is switched off before the component is added, so the rifle serves as plain data
  // for the counter.
  rifleObject->SetActive(false);
  genericShooter* rifle = rifleObject->AddComponent<genericShooter>();
  genericShooter::myScript = rifle;
  rifle->currentammo = 5;
  rifle->ammo = 40;
  Frames(1);
  EXPECT_EQ(TextOf("HUD/AmmoText"), "5 / 40");
  rifle->currentammo = 0;
  manager->mi_totalTargetToHit = 1;
  Frames(1);
  EXPECT_EQ(TextOf("HUD/AmmoText"), "0 / 40");
  EXPECT_EQ(TextOf("HUD/TargetsText"), "Targets left: 1");
  // A count that went below zero reads as none left.
  manager->mi_totalTargetToHit = -1;
  Frames(1);
  EXPECT_EQ(TextOf("HUD/TargetsText"), "Targets left: 0");
  // The static pointer would outlive the rifle, which goes away with the engine.
  genericShooter::myScript = nullptr;
}

TEST_F(FeedbackTest, HidingTheHudHidesTheFeedback) {
  ClosePopup();
  ShotFeedback::Instance->ShowShotFrom({0, 0, 10});
  Frames(1);
  const size_t shown = Triangles2D();
  ui->SetInGameUIVisibility(false);
  Frames(1);
  EXPECT_LT(Triangles2D(), shown);
  // Hiding the HUD also clears the instance pointer, so code that reports shots has to allow for
  // null while the HUD is hidden.
  EXPECT_EQ(ShotFeedback::Instance, nullptr);
}

}  // namespace
}  // namespace hud_test
