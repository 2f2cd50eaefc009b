#include "RenderFixture.h"
#include "core/Log.h"
#include "render/DecalSystem.h"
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
    ps->startLifetimeMin = ps->startLifetimeMax = 0.5f;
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
  EXPECT_EQ(ps->particleCount(), 8u);
  Log::Capture log;
  ps->Emit(-1);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "cannot emit -1"));
}

TEST_F(EffectsTest, PausedClockFreezesParticles) {
  ParticleSystem* ps = MakeSystem();
  ps->startSpeedMin = ps->startSpeedMax = 2.f;
  ps->Emit(1);
  Vec3 before = ps->particles()[0].position;
  engine.SetClockScale(0.f);
  Frames(120);
  EXPECT_EQ(ps->particleCount(), 1u);
  EXPECT_EQ(ps->particles()[0].position, before);
  engine.SetClockScale(1.f);
  Frames(1);
  EXPECT_NE(ps->particles()[0].position, before);
}

TEST_F(EffectsTest, PlayEmitsItsBurstAndRateUntilItsDurationEnds) {
  ParticleSystem* ps = MakeSystem();
  ps->startLifetimeMin = ps->startLifetimeMax = 10.f;
  ps->burstCount = 4;
  ps->rateOverTime = 30.f;
  ps->duration = 1.f;
  ps->Play();
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 4u);
  Frames(60);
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

TEST_F(EffectsTest, OneShotPresetsPlayOnEnableAndRemoveTheirObject) {
  const ParticlePreset presets[] = {ParticlePreset::ImpactDust, ParticlePreset::Blood};
  for (ParticlePreset p : presets) {
    SceneObject* go = engine.SpawnTemplate(
        [p](SceneObject& root) {
          auto* ps = root.AddComponent<ParticleSystem>();
          ps->ApplyPreset(p);
        },
        {0, 0, 5}, QuatIdentity());
    Ref<SceneObject> ref(go);
    auto* ps = go->GetComponent<ParticleSystem>();
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_GT(ps->particleCount(), 0u);
    Frames(120);
    EXPECT_FALSE(ref) << "a finished one-shot effect removes itself";
  }
}

TEST_F(EffectsTest, MuzzleFlashEmitsOnePerShotAndStays) {
  ParticleSystem* ps = MakeSystem();
  ps->ApplyPreset(ParticlePreset::MuzzleFlash);
  Ref<SceneObject> ref(&ps->sceneObject());
  Frames(5);
  EXPECT_EQ(ps->particleCount(), 0u);
  ps->Emit(1);
  EXPECT_EQ(ps->particleCount(), 1u);
  Frames(10);
  EXPECT_EQ(ps->particleCount(), 0u);
  EXPECT_TRUE(ref);
}

TEST_F(EffectsTest, CamerasCountTheParticlesOfTheLayersTheyDraw) {
  Camera* all = MakeCamera("all");
  Camera* weapon = MakeCamera("weapon");
  weapon->cullingMask = 1u << 8;
  ParticleSystem* world = MakeSystem(0);
  ParticleSystem* gun = MakeSystem(8);
  world->Emit(3);
  gun->Emit(2);
  Frames();
  EXPECT_EQ(StatsOf(all).particles, 5);
  EXPECT_EQ(StatsOf(weapon).particles, 2);
}

TEST_F(EffectsTest, DecalsAreCappedOldestFirstAndExpire) {
  DecalSystem* d = DecalSystem::Get();
  ASSERT_NE(d, nullptr);
  d->SetCapacity(3);
  std::vector<uint64_t> ids;
  for (int i = 0; i < 5; ++i) ids.push_back(d->Add({float(i), 0, 0}, {0, 0, -1}, 0.1f, 1.f));
  ASSERT_EQ(d->count(), 3u);
  EXPECT_EQ(d->decals().front().id, ids[2]);
  EXPECT_EQ(d->decals().back().id, ids[4]);
  d->SetCapacity(2);
  EXPECT_EQ(d->decals().front().id, ids[3]);
  Frames(50);
  EXPECT_EQ(d->count(), 2u);
  EXPECT_LT(d->decals().front().alpha(), d->decals().front().color.w);  // fading
  Frames(20);
  EXPECT_EQ(d->count(), 0u);
  uint64_t forever = d->Add({0, 0, 0}, {0, 1, 0}, 0.1f, 0.f);
  Frames(600);
  EXPECT_EQ(d->count(), 1u);
  EXPECT_TRUE(d->Remove(forever));
  EXPECT_FALSE(d->Remove(forever));
}

TEST_F(EffectsTest, BadDecalsAreRefused) {
  DecalSystem* d = DecalSystem::Get();
  Log::Capture log;
  EXPECT_EQ(d->Add({0, 0, 0}, {0, 0, 0}), 0u);
  EXPECT_EQ(d->Add({0, 0, 0}, {0, 1, 0}, 0.f), 0u);
  d->SetCapacity(0);
  EXPECT_EQ(d->capacity(), DecalSystem::kDefaultCapacity);
  EXPECT_EQ(d->count(), 0u);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "normal is zero"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "capacity"));
}

TEST_F(EffectsTest, DecalQuadLiesOnItsSurfaceLiftedAlongTheNormal) {
  Decal dec;
  dec.point = {1, 2, 3};
  dec.normal = Normalized(Vec3(1, 1, 0));
  dec.size = 0.2f;
  dec.rotation = 33.f;
  Vec3 c[4];
  DecalSystem::Corners(dec, c);
  for (const Vec3& p : c) EXPECT_NEAR(glm::dot(p - dec.point, dec.normal), DecalSystem::kLift, 1e-5f);
  EXPECT_NEAR(glm::length(c[1] - c[0]), 0.2f, 1e-5f);
  EXPECT_NEAR(glm::length(c[3] - c[0]), 0.2f, 1e-5f);
  Vec3 n = Normalized(glm::cross(c[1] - c[0], c[3] - c[0]));
  EXPECT_NEAR(glm::dot(n, dec.normal), 1.f, 1e-4f);
}

}  // namespace

namespace {

class QualityTest : public EffectsTest {};

TEST_F(QualityTest, TheParticleBudgetThinsEmissionButKeepsSingleShots) {
  struct Case {
    float budget;
    int burst, rateIn1s, single, cap;
  };
  // A burst of 10, 30 a second for a second, one Emit(1), and a cap of 8 filled by Emit(20).
  for (Case c : {Case{1.f, 10, 30, 1, 8}, Case{0.5f, 5, 15, 1, 4}, Case{0.f, 1, 0, 1, 1}, Case{-3.f, 10, 30, 1, 8}}) {
    SCOPED_TRACE(c.budget);
    RenderQuality::particleBudget = c.budget;
    ParticleSystem* ps = MakeSystem();
    ps->startLifetimeMin = ps->startLifetimeMax = 10.f;
    ps->burstCount = 10;
    ps->Play();
    EXPECT_EQ(int(ps->particleCount()), c.burst);
    ps->Clear();
    ps->burstCount = 0;
    ps->rateOverTime = 30.f;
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
    RenderQuality::drawDistance = c.drawDistance;
    RenderQuality::detailLevel = c.detailLevel;
    Camera* cam = MakeCamera("cam");
    cam->layerCullDistances[25] = 10.f;
    MeshRenderer* r = MakeBox("box", c.position, c.layer);
    r->detail = c.detail;
    Frames();
    EXPECT_EQ(Drew(cam, r), c.drawn);
    EXPECT_EQ(StatsOf(cam).triangles, c.drawn ? long(r->mesh->indices.size() / 3) : 0);
    engine.Destroy(&cam->sceneObject());
    engine.Destroy(&r->sceneObject());
    Frames();
  }
}

}  // namespace
