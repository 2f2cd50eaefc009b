// The rifle: ammunition and the automatic reload, holding the fire button, the empty rifle, the
// zoom slider's aim threshold and field of view, the scope's delayed visibility, shells.
#include "MissionFixture.h"

namespace gameplay_test {
namespace {

// Plays the rifle in a small built mission and checks the result after stepping frames; the two
// arithmetic tests need no mission and call genericShooter alone. A test sets up the shooter's
// fields or the zoom slider, acts through the manager, a key or the mouse, and then steps frames,
// because shots, reloads, aim and scope follow with time. Changes are seen only between frames, so
// measured times are allowed about a frame of error.
class Weapon : public MissionFixture {
 protected:
  void SetUp() override { BuildMission(1, 1, 1); }
  // Compares the field of view the rifle is heading for, not the one reached, so this turns true
  // as soon as the aim is taken, before the zoom has finished.
  bool Aiming() const { return shooter->nextField == shooter->aimFOV; }
  void SetSlider(float v) { zoomSlider->MySlider->SetValue(v); }
};

TEST(WeaponArithmetic, ReloadLoadsTheMagazineSizeOrWhatIsLeft) {
  struct Case {
    int magazine, reserve, inMagazine;
    int loaded, reserveAfter, magazineAfter;
  };
  // A load is the smaller of magazine size and reserve, and it is added to what is already there:
  // 30 with 45 in reserve and 2 loaded leaves 15 and gives 32, so the count can pass the magazine
  // size.
  const Case cases[] = {
      {20, 200, 0, 20, 180, 20},
      {20, 20, 0, 20, 0, 20},
      {20, 5, 0, 5, 0, 5},  // the magazine size itself becomes 5
      {20, 0, 0, 0, 0, 0},
      {30, 45, 2, 30, 15, 32},
  };
  for (const auto& c : cases) {
    genericShooter g;
    g.ammoToReload = c.magazine;
    g.ammo = c.reserve;
    g.currentammo = c.inMagazine;
    g.LoadMagazine();
    EXPECT_EQ(g.ammoToReload, c.loaded) << c.reserve;
    EXPECT_EQ(g.ammo, c.reserveAfter) << c.reserve;
    EXPECT_EQ(g.currentammo, c.magazineAfter) << c.reserve;
  }
}

TEST(WeaponArithmetic, AimNeedsTheSliderAtOneAndNoReload) {
  struct Case {
    float slider;
    bool canreload, canaim, aims;
  };
  // The last two rows keep the slider at 1 and spoil one flag each, so each flag is shown to block
  // the aim by itself.
  const Case cases[] = {{0.99f, false, true, false}, {1.f, false, true, true}, {1.5f, false, true, true},
                        {1.f, true, true, false},    {1.f, false, false, false}};
  for (const auto& c : cases)
    EXPECT_EQ(genericShooter::WantsAim(c.slider, c.canreload, c.canaim), c.aims) << c.slider << c.canreload << c.canaim;
}

// 20 in the magazine and 200 in reserve are 11 magazines: 220 shots, the last reload taking the
// last 20 of the reserve, and the button pressed again after each magazine.
TEST_F(Weapon, InitialAmmunitionIsElevenMagazines) {
  eng::Log::Capture log;
  int shots = 0, presses = 0;
  std::vector<int> loads;
  int lastMagazine = shooter->currentammo, lastReserve = shooter->ammo;
  // The frame limit turns a rifle that gets stuck into failed counts below instead of an endless
  // loop.
  for (int frame = 0; frame < 20000 && (shooter->currentammo > 0 || shooter->ammo > 0); ++frame) {
    // Presses only when the button is up and the rifle is ready, since a press during a reload is
    // ignored and would still be counted here.
    if (!shooter->Is_Fire && shooter->canfire && !shooter->isreloading) {
      manager->CheckFire(true);
      ++presses;
    }
    Frames(1);
    // Only drops count. A reload raises the magazine, so it adds no shots, while the same frame's
    // drop in the reserve gives the size of the load.
    if (shooter->currentammo < lastMagazine) shots += lastMagazine - shooter->currentammo;
    if (shooter->ammo < lastReserve) loads.push_back(lastReserve - shooter->ammo);
    lastMagazine = shooter->currentammo;
    lastReserve = shooter->ammo;
  }
  EXPECT_EQ(shots, 220);
  // The first magazine is already in the rifle, so the reserve of 200 makes ten loads of 20, not
  // eleven.
  EXPECT_EQ(loads, std::vector<int>(10, 20));
  EXPECT_EQ(presses, 11) << "held fire stops at the end of each magazine";
  EXPECT_EQ(log.Count("Reloading Here"), 11u);
  EXPECT_EQ(shooter->ammo, 0);
  EXPECT_EQ(shooter->currentammo, 0);
}

TEST_F(Weapon, HeldFireShootsEachTimeTheRifleIsReady) {
  Frames(30);  // the ready motion has played
  std::vector<double> shotTimes;
  int last = shooter->currentammo;
  manager->CheckFire(true);
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    if (shooter->currentammo < last) shotTimes.push_back(now());
    last = shooter->currentammo;
  }
  // Four shots give at least three gaps to measure; with fewer than two the loop below would pass
  // without checking anything.
  ASSERT_GE(shotTimes.size(), 4u);
  for (size_t i = 1; i < shotTimes.size(); ++i)
    EXPECT_NEAR(shotTimes[i] - shotTimes[i - 1], shooter->DelayForShoot, kDt + 1e-6) << i;
}

TEST_F(Weapon, ReserveOfFiveLoadsFive) {
  shooter->ammo = 5;
  // With one round left, a single shot empties the magazine and brings on the reload.
  shooter->currentammo = 1;
  Frames(30);
  manager->CheckFire(true);
  Frames(1);
  EXPECT_FALSE(shooter->Is_Fire) << "the last round lets go of the button";
  ASSERT_TRUE(RunUntil([&] { return shooter->isreloading; }, 60));
  // The rounds move when the reload starts, not when it ends: isreloading is still set here, yet
  // the 5 are loaded and the reserve is empty.
  EXPECT_EQ(shooter->currentammo, 5);
  EXPECT_EQ(shooter->ammo, 0);
  EXPECT_EQ(shooter->ammoToReload, 5);
}

TEST_F(Weapon, ReloadTakesTheClipLengthAndBlocksAimUntilItEnds) {
  SetSlider(1.f);
  Frames(30);
  EXPECT_TRUE(Aiming());
  shooter->currentammo = 1;
  manager->CheckFire(true);
  Frames(1);
  ASSERT_TRUE(RunUntil([&] { return shooter->isreloading; }, 60));
  const double started = now();
  EXPECT_FALSE(shooter->canaim);
  manager->CheckFire(true);
  EXPECT_FALSE(shooter->Is_Fire) << "ignored while reloading";
  // The check sits inside the condition so that it is made at each step of the wait, not just at
  // its end.
  ASSERT_TRUE(RunUntil([&] {
    EXPECT_TRUE(!shooter->isreloading || !Aiming()) << "aims during the reload";
    return !shooter->isreloading;
  }));
  EXPECT_NEAR(now() - started, kReloadSeconds, kDt + 1e-6);
  EXPECT_TRUE(shooter->canaim);
  EXPECT_FALSE(shooter->canreload);
  // canaim comes back together with the end of the reload, but the rifle takes up the aim again
  // only in the next frame, with the slider still at 1.
  Frames(1);
  EXPECT_TRUE(Aiming());
  Frames(120);
  EXPECT_NEAR(glm::distance(shooter->transform().localPosition(), shooter->aimposition), 0.f, 1e-5f);
}

TEST_F(Weapon, TheFKeyPressedEveryFrameEmptiesTheMagazineOnceAndWaitsForTheReload) {
  const int32_t magazine = shooter->currentammo;
  // For a magazine of 20 this is 60 frames: 40 for twenty presses and 20 more in which further
  // shots would take the count below zero.
  for (int i = 0; i < 2 * magazine + 20; ++i) {  // a key press takes two frames, down and up
    input->KeyPress(eng::KeyId::F);
    Frames(1);
    ASSERT_GE(shooter->currentammo, 0) << "frame " << i;
  }
  // One load only: with 20 in the magazine the reserve goes from 200 to 180.
  EXPECT_EQ(shooter->ammo, 200 - magazine) << "the reload came once the shots stopped";
  RunUntil([&] { return !shooter->isreloading; });
  EXPECT_EQ(shooter->currentammo, magazine);
}

TEST_F(Weapon, EmptyMagazineAndReserveNeitherFireNorAimAndClickOnFire1) {
  shooter->currentammo = 0;
  shooter->ammo = 0;
  SetSlider(1.f);
  Frames(30);
  EXPECT_FALSE(shooter->canfire);
  EXPECT_FALSE(Aiming());
  manager->CheckFire(true);
  EXPECT_FALSE(shooter->Is_Fire);
  input->KeyPress(eng::KeyId::F);
  Frames(2);
  EXPECT_EQ(shooter->currentammo, 0) << "F does not fire either";
  // Neither the refused CheckFire nor the F key makes the click; it takes the mouse press that
  // follows.
  EXPECT_EQ(audio->CountPlayed("empty"), 0u);
  input->MouseDown(900.f, 300.f);
  Frames(1);
  EXPECT_EQ(audio->CountPlayed("empty"), 1u);
  input->MouseUp(900.f, 300.f);
  Frames(30);
  EXPECT_EQ(audio->CountPlayed("empty"), 1u) << "once per press";
  EXPECT_FALSE(Aiming());
}

TEST_F(Weapon, SliderDecidesAimAndScopeFieldOfView) {
  struct Case {
    float value;
    float multiplier;
    bool aims;
    float aimFov;
  };
  // The aimed field of view is 45 less value times multiplier: 1.5 at 10 gives 30, 2 at 12.5 gives
  // 20, and 0.99 at 10 gives 35.1, which is computed although the rifle does not aim there.
  const Case cases[] = {{0.99f, 10.f, false, 35.1f}, {1.f, 10.f, true, 35.f}, {1.5f, 10.f, true, 30.f},
                        {2.f, 12.5f, true, 20.f},     {0.f, 10.f, false, 45.f}};
  // The range has to reach 2 for the 1.5 and 2 rows to lie within it.
  zoomSlider->MySlider->SetRange(0.f, 2.f);
  shooter->spreadNormal = 0.08f;
  shooter->spreadAim = 0.002f;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    shooter->ZoomMiltiplier = c.multiplier;
    SetSlider(c.value);
    // aimFOV is read before any frame runs, so it must be up to date when this call returns; the
    // aim itself needs the frame further down.
    zoomSlider->SliderState(true);
    EXPECT_TRUE(zoomSlider->Is_AtSlider);
    EXPECT_FLOAT_EQ(shooter->aimFOV, c.aimFov);
    zoomSlider->SliderState(false);
    EXPECT_FALSE(zoomSlider->Is_AtSlider);
    Frames(1);
    EXPECT_EQ(Aiming(), c.aims);
    EXPECT_EQ(shooter->weaponnextfield, c.aims ? shooter->weaponaimFOV : shooter->weaponnormalFOV);
    EXPECT_FLOAT_EQ(shooter->inaccuracy, c.aims ? shooter->spreadAim : shooter->spreadNormal);
    // The shot uses the spread of the moment, so a steady aimed shot is as tight as the rifle allows.
    EXPECT_FLOAT_EQ(ray->inaccuracy, shooter->inaccuracy);
  }
}

TEST_F(Weapon, ScopeShowsAndRifleHidesAFewFramesAfterAiming) {
  auto* mesh = engine.CreateObject("mesh", &shooter->transform());
  auto* renderer = mesh->AddComponent<eng::MeshRenderer>();
  shooter->GunMesh = {mesh};
  Frames(10);
  EXPECT_FALSE(scope->selfActive());
  SetSlider(1.f);
  // The 0.05 s delay ends between the second and the fourth frame, so the checks on both sides pin
  // it down. Scope and rifle mesh must switch together.
  Frames(2);
  EXPECT_FALSE(scope->selfActive()) << "shown 0.05 s after the request";
  EXPECT_TRUE(renderer->enabled());
  Frames(2);
  EXPECT_TRUE(scope->selfActive());
  EXPECT_FALSE(renderer->enabled());
  SetSlider(0.f);
  Frames(5);
  EXPECT_FALSE(scope->selfActive());
  EXPECT_TRUE(renderer->enabled());
}

TEST_F(Weapon, ScopeDropsWhenAPreFailOrResultPageTakesOverAndTheRifleStaysAimed) {
  for (eGameState page : {eGameState::None, eGameState::LevelWin, eGameState::LevelFail}) {
    SCOPED_TRACE(static_cast<int>(page));
    // The round before left a page showing, and the scope appears only during play, so each round
    // returns to GamePlay first.
    StaticVariables::mGameState = eGameState::GamePlay;
    SetSlider(1.f);
    Frames(5);
    ASSERT_TRUE(scope->selfActive());
    StaticVariables::mGameState = page;
    Frames(5);
    EXPECT_FALSE(scope->selfActive()) << "the mask would cover the page";
    EXPECT_TRUE(Aiming()) << "the rifle still follows the slider";
    SetSlider(0.f);
    Frames(5);
  }
}

TEST_F(Weapon, RetractLowersTheRifleAndStopsFire) {
  Frames(10);
  shooter->doRetract();
  // The slider asks for the aim after the rifle is lowered, so only the retraction can be holding
  // it back.
  SetSlider(1.f);
  Frames(1);
  EXPECT_FALSE(shooter->canfire);
  EXPECT_FALSE(Aiming());
  // Firing is allowed again at once, but the aim waits for the next frame, when the slider, still
  // at 1, is read again.
  shooter->doNormal();
  EXPECT_FALSE(shooter->retract);
  EXPECT_TRUE(shooter->canfire);
  Frames(1);
  EXPECT_TRUE(Aiming());
}

TEST_F(Weapon, ShellsAreEjectedAfterTheDelayAndRemovedAfterTheirWait) {
  SceneObject* shellPos = engine.CreateObject("shellPos", &shooter->transform());
  shooter->shellPos = &shellPos->transform();
  shooter->shellejectdelay = 0.1f;
  // Builds each ejected shell on the object it is given. The body lets the shell be pushed, and
  // the shell component is what removes it later.
  shooter->shell = [](SceneObject& root) {
    root.AddComponent<eng::BoxCollider>()->size = Vec3(0.02f);
    root.AddComponent<eng::RigidBody>()->mass = 0.01f;
    root.AddComponent<::shell>();
  };
  Frames(30);
  Shoot();
  const double shotAt = now();
  ASSERT_TRUE(RunUntil([&] { return engine.FindByName("shell") != nullptr; }, 30));
  EXPECT_NEAR(now() - shotAt, 0.1, kDt + 1e-6);
  const double madeAt = now();
  SceneObject* s = engine.FindByName("shell");
  const Vec3 start = s->transform().position();
  Frames(3);
  EXPECT_GT(s->transform().position().y, start.y) << "pushed up and away";
  ASSERT_TRUE(RunUntil([&] { return engine.FindByName("shell") == nullptr; }, 200));
  // Both the making and the removal are noticed up to a frame late, hence two frames of tolerance.
  EXPECT_NEAR(now() - madeAt, 2.0, 2 * kDt + 1e-6);
}

}  // namespace
}  // namespace gameplay_test
