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
  EXPECT_EQ(ps->particleCount(), 8u);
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
  Frames(120);
  EXPECT_EQ(ps->particleCount(), 1u);
  EXPECT_EQ(ps->particles()[0].position, before);
  engine.SetClockScale(1.f);
  Frames(1);
  EXPECT_NE(ps->particles()[0].position, before);
}

TEST_F(EffectsTest, PlayEmitsItsBurstAndRateUntilItsDurationEnds) {
  ParticleSystem* ps = MakeSystem();
  ps->lifetimeMin = ps->lifetimeMax = 10.f;
  ps->burstCount = 4;
  ps->emissionRate = 30.f;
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

TEST_F(EffectsTest, OneShotSettingsPlayOnEnableAndRemoveTheirObject) {
  ParticleSettings oneShot;
  oneShot.playWhenCreated = true;
  oneShot.destroyWhenDone = true;
  oneShot.duration = 0.2f;
  oneShot.burstCount = 10;
  oneShot.lifetimeMin = 0.3f, oneShot.lifetimeMax = 0.6f;
  SceneObject* go = engine.SpawnTemplate(
      [oneShot](SceneObject& root) { root.AddComponent<ParticleSystem>()->ApplySettings(oneShot); }, {0, 0, 5},
      QuatIdentity());
  Ref<SceneObject> ref(go);
  auto* ps = go->GetComponent<ParticleSystem>();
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
  EXPECT_EQ(ps->particles()[0].color, Vec4(0, 1, 0, 1));
  ps->Emit(5);
  EXPECT_EQ(ps->particleCount(), 3u);
  EXPECT_EQ(ps->particles()[2].color, Vec4(1, 0, 0, 1));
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

}  // namespace
