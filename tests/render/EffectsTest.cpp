/*
 * Checks particle emission, lifetime, caps and settings, and how RenderQuality thins particles and
 * culls renderers. MakeSystem places a seeded system in front of the origin; the tests call Emit
 * or Play, advance time with Frames() at 60 frames a second, and read the live particles back.
 * Emit and bursts show at once, while ageing, movement and rate emission need frames. QualityTest
 * inherits the helper and writes to RenderQuality::Current(), which systems and cameras share
 * rather than being handed their own.
 */
#include "RenderFixture.h"
#include "core/Log.h"
#include "render/ParticleSystem.h"

using namespace eng;
using eng::test::RenderFixture;

namespace {

class EffectsTest : public RenderFixture {
 protected:
  ParticleSystem* MakeSystem(int layer = 0) {
    SceneObject* go = engine.CreateObject("fx");
    go->layer = layer;
    go->transform().SetPosition({0, 0, 5});
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->randomSeed = 7;
    // Equal limits give particles one exact lifetime, so a test can tell the frame by which they
    // must be gone.
    ps->lifetimeMin = ps->lifetimeMax = 0.5f;
    return ps;
  }
};

TEST_F(EffectsTest, EmittedParticlesLiveTheirLifetimeThenDie) {
  ParticleSystem* ps = MakeSystem();
  ps->Emit(5);
  EXPECT_EQ(ps->particleCount(), 5u);
  Frames(29);  // 0.483 s
  EXPECT_EQ(ps->particleCount(), 5u);
  Frames(2);  // 0.517 s
  EXPECT_EQ(ps->particleCount(), 0u);
  // Emit works on a stopped system and respects the cap.
  EXPECT_FALSE(ps->isPlaying());
  ps->maxParticles = 8;
  ps->Emit(20);
  // Twenty are asked for, but the cap of 8 set above cuts the request short.
  EXPECT_EQ(ps->particleCount(), 8u);
  // The capture must exist before the call whose warning it is to catch.
  Log::Capture log;
  ps->Emit(-1);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "cannot emit -1"));
}

TEST_F(EffectsTest, PausedClockFreezesParticles) {
  ParticleSystem* ps = MakeSystem();
  ps->speedMin = ps->speedMax = 2.f;
  ps->Emit(1);
  Vec3 before = ps->particles()[0].position;
  engine.SetClockScale(0.f);
  // Two seconds of frames, four times the particle's lifetime, yet at clock scale 0 it neither
  // ages nor moves.
  Frames(120);
  EXPECT_EQ(ps->particleCount(), 1u);
  EXPECT_EQ(ps->particles()[0].position, before);
  engine.SetClockScale(1.f);
  Frames(1);
  EXPECT_NE(ps->particles()[0].position, before);
}

TEST_F(EffectsTest, PlayEmitsItsBurstAndRateUntilItsDurationEnds) {
  ParticleSystem* ps = MakeSystem();
  // Lifetimes of 10 s outlast the two seconds run here, so the count is purely what was emitted.
  ps->lifetimeMin = ps->lifetimeMax = 10.f;
  ps->burstCount = 4;
  ps->emissionRate = 30.f;
  ps->duration = 1.f;
  ps->Play();
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 4u);
  Frames(60);
  // The burst of 4 plus 30 a second for one second; the tolerance of 1 allows for how the rate
  // falls on frame boundaries.
  EXPECT_NEAR(double(ps->particleCount()), 4 + 30, 1);
  Frames(60);
  EXPECT_NEAR(double(ps->particleCount()), 4 + 30, 1);  // no emission after the duration
  EXPECT_FALSE(ps->isEmitting());
  EXPECT_TRUE(ps->isPlaying());  // live particles keep it playing
  ps->Stop();
  EXPECT_FALSE(ps->isPlaying());
  ps->Clear();
  EXPECT_EQ(ps->particleCount(), 0u);
}

TEST_F(EffectsTest, OneShotSettingsPlayOnEnableAndRemoveTheirObject) {
  ParticleSettings oneShot;
  oneShot.playWhenCreated = true;
  oneShot.destroyWhenDone = true;
  oneShot.duration = 0.2f;
  oneShot.burstCount = 10;
  // The last particle is dead by 0.6 s, so the 60 frames below, one second, leave time for the
  // object's removal.
  oneShot.lifetimeMin = 0.3f, oneShot.lifetimeMax = 0.6f;
  SceneObject* go = engine.SpawnTemplate(
      [oneShot](SceneObject& root) { root.AddComponent<ParticleSystem>()->ApplySettings(oneShot); }, {0, 0, 5},
      QuatIdentity());
  // The Ref can be tested after the object is destroyed, when the raw pointer must no longer be
  // used.
  Ref<SceneObject> ref(go);
  auto* ps = go->GetComponent<ParticleSystem>();
  // Both checks come before any frame and without a Play call, so creation alone must start the
  // system and emit the burst.
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 10u);
  Frames(60);
  EXPECT_FALSE(ref) << "a finished one-shot effect removes itself";
}

TEST_F(EffectsTest, AppliedSettingsReplaceEveryFieldAndSpareLiveParticles) {
  ParticleSystem* ps = MakeSystem();
  ps->birthColor = Vec4(0, 1, 0, 1);
  ps->coneAngle = 90.f;
  ps->Emit(2);
  ParticleSettings look;
  look.maxParticles = 3;
  look.birthColor = Vec4(1, 0, 0, 1);
  look.blend = ParticleBlend::Additive;
  ps->ApplySettings(look);
  EXPECT_EQ(ps->maxParticles, 3);
  EXPECT_EQ(ps->blend, ParticleBlend::Additive);
  EXPECT_EQ(ps->coneAngle, ParticleSettings{}.coneAngle) << "fields the look leaves alone reset too";
  EXPECT_EQ(ps->randomSeed, 7u) << "the seed is the system's own, not part of a look";
  // The two particles emitted before the new look keep the green they were born with.
  EXPECT_EQ(ps->particles()[0].color, Vec4(0, 1, 0, 1));
  ps->Emit(5);
  // Two particles are alive and the cap is now 3, so only one of the five is added; it sits at
  // index 2 and has the new red.
  EXPECT_EQ(ps->particleCount(), 3u);
  EXPECT_EQ(ps->particles()[2].color, Vec4(1, 0, 0, 1));
}

TEST_F(EffectsTest, CamerasCountTheParticlesOfTheLayersTheyDraw) {
  Camera* all = MakeCamera("all");
  Camera* weapon = MakeCamera("weapon");
  // Only the bit of layer 8 is set, so this camera counts the gun's 2 particles, while the other
  // sees 3 + 2 = 5.
  weapon->cullingMask = 1u << 8;
  ParticleSystem* world = MakeSystem(0);
  ParticleSystem* gun = MakeSystem(8);
  world->Emit(3);
  gun->Emit(2);
  Frames();
  EXPECT_EQ(StatsOf(all).particles, 5);
  EXPECT_EQ(StatsOf(weapon).particles, 2);
}

}  // namespace

namespace {

class QualityTest : public EffectsTest {};

// A budget of 0.5 halves the burst from 10 to 5, the rate from 30 to 15 and the cap from 8 to 4.
// At 0 the rate stops, yet a burst, a single Emit and the cap still come to 1. A negative budget
// counts as the full one.
TEST_F(QualityTest, TheParticleBudgetThinsEmissionButKeepsSingleShots) {
  struct Case {
    float budget;
    int burst, rateIn1s, single, cap;
  };
  // A burst of 10, 30 a second for a second, one Emit(1), and a cap of 8 filled by Emit(20).
  for (Case c : {Case{1.f, 10, 30, 1, 8}, Case{0.5f, 5, 15, 1, 4}, Case{0.f, 1, 0, 1, 1}, Case{-3.f, 10, 30, 1, 8}}) {
    SCOPED_TRACE(c.budget);
    RenderQuality::Current().particleBudget = c.budget;
    ParticleSystem* ps = MakeSystem();
    ps->lifetimeMin = ps->lifetimeMax = 10.f;
    ps->burstCount = 10;
    ps->Play();
    EXPECT_EQ(int(ps->particleCount()), c.burst);
    ps->Clear();
    // With no burst, the second Play measures the rate alone.
    ps->burstCount = 0;
    ps->emissionRate = 30.f;
    ps->Play();
    Frames(60);
    EXPECT_NEAR(int(ps->particleCount()), c.rateIn1s, 1);
    ps->Stop();
    ps->Clear();
    ps->Emit(1);
    EXPECT_EQ(int(ps->particleCount()), c.single);
    ps->Clear();
    ps->maxParticles = 8;
    ps->Emit(20);
    EXPECT_EQ(int(ps->particleCount()), c.cap);
    engine.Destroy(&ps->sceneObject());
    Frames();
  }
}

TEST_F(QualityTest, DrawDistanceAndDetailLevelCullForEveryCamera) {
  // A drawDistance of 0 sets no limit, and a renderer is drawn when its detail is no higher than
  // detailLevel. The nearest limit wins: at depth 20 on layer 25, the layer's 10 rejects the box
  // although the draw distance is 40.
  struct Case {
    const char* what;
    float drawDistance;
    int detailLevel;
    Vec3 position;
    int layer, detail;
    bool drawn;
  };
  // Camera at the origin looking along +Z, far plane 100; layer 25 drawn out to 10.
  const Case cases[] = {
      {"full quality, far", 0.f, RenderQuality::kFullDetail, {0, 0, 90}, 0, 0, true},
      {"within the draw distance", 40.f, RenderQuality::kFullDetail, {0, 0, 30}, 0, 0, true},
      {"beyond the draw distance", 40.f, RenderQuality::kFullDetail, {0, 0, 60}, 0, 0, false},
      {"a draw distance past the far plane changes nothing", 400.f, RenderQuality::kFullDetail, {0, 0, 90}, 0, 0, true},
      {"a nearer layer distance still holds", 40.f, RenderQuality::kFullDetail, {0, 0, 20}, 25, 0, false},
      {"detail above the level", 0.f, RenderQuality::kLowestDetail, {0, 0, 5}, 0, 1, false},
      {"detail at the level", 0.f, 1, {0, 0, 5}, 0, 1, true},
      {"detail 0 is always drawn", 0.f, RenderQuality::kLowestDetail, {0, 0, 5}, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The settings are shared and would carry over from the row before, so both fields are written
    // for each row.
    RenderQuality::Current().drawDistance = c.drawDistance;
    RenderQuality::Current().detailLevel = c.detailLevel;
    Camera* cam = MakeCamera("cam");
    cam->layerCullDistances[25] = 10.f;
    MeshRenderer* r = MakeBox("box", c.position, c.layer);
    r->detail = c.detail;
    Frames();
    EXPECT_EQ(Drew(cam, r), c.drawn);
    // Three indices make a triangle; a culled box must add none to the camera's count.
    EXPECT_EQ(StatsOf(cam).triangles, c.drawn ? long(r->mesh->indices.size() / 3) : 0);
    engine.Destroy(&cam->sceneObject());
    engine.Destroy(&r->sceneObject());
    Frames();
  }
}

}  // namespace
