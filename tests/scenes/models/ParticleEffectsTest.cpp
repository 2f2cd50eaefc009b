/*
 * Checks how particle settings are read from JSON and how the shipped ones then play in a running
 * engine. The data tests pass the shipped file, as it is or edited in memory, through a
 * DataReader, and look at both the settings and the list of problems that come out. The rule they
 * hold is that a bad field costs only itself: it keeps its default, is reported once, and the rest
 * is still read. The fixture tests spawn an object with a ParticleSystem and step frames to see
 * when particles and the object itself go away.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include <nlohmann/json.hpp>

#include "core/Log.h"
#include "render/RenderFixture.h"
#include "scenes/models/ParticleEffects.h"

using eng::ParticleBlend;
using eng::ParticleSettings;
using eng::ParticleSystem;
using eng::Ref;
using eng::SceneObject;
using json = nlohmann::json;

namespace {

const std::string kShipped = std::string(SNIPER_DATA_DIR) + "/particles.json";

json ShippedJson() {
  // The check on loading is an EXPECT because an ASSERT cannot be used in a function that returns
  // a value.
  scenes::DataReader r(kShipped);
  EXPECT_TRUE(r.LoadFile(kShipped));
  // Returned by value, since the reader holding the document goes away here. Callers can edit
  // their copy freely.
  return *r.root().json();
}

TEST(ParticleEffectsData, TheShippedFileReadsWithoutProblems) {
  std::vector<scenes::DataProblem> problems;
  models::ParticleEffects e = models::LoadParticleEffects(kShipped, &problems);
  EXPECT_TRUE(problems.empty()) << scenes::JoinProblems(problems);
  EXPECT_EQ(e.muzzleFlash.blend, ParticleBlend::Additive);
  // The f suffix matters in these exact comparisons: 0.05 as a double is not equal to the float
  // nearest to it.
  EXPECT_EQ(e.muzzleFlash.lifetimeMin, 0.05f);
  EXPECT_EQ(e.muzzleFlash.lifetimeMax, 0.08f);
  EXPECT_EQ(e.blood.burstCount, 18);
  EXPECT_EQ(e.blood.birthColor, eng::Vec4(0.55f, 0.02f, 0.02f, 1.f));
  EXPECT_TRUE(e.vehicleFire.loop);
  EXPECT_EQ(e.bulletTrail.emissionRate, 60.f);
  EXPECT_EQ(e.impactDust.coneAngle, 35.f);
}

TEST(ParticleEffectsData, EachProblemNamesTheFileAndTheFieldAndKeepsTheDefault) {
  struct Case {
    const char* name;
    std::function<void(json&)> edit;
    const char* field;    // as the message names it
    const char* message;  // part of it
  };
  // Each edit breaks one thing in an otherwise good file, so exactly one error is expected for
  // every case.
  const Case cases[] = {
      {"missing effect", [](json& j) { j.erase("blood"); }, "blood", "missing"},
      {"effect not an object", [](json& j) { j["blood"] = 3; }, "blood", "expected an object"},
      {"range of one number", [](json& j) { j["blood"]["size"] = {0.1}; }, "blood.size", "list of 2 numbers"},
      {"range the wrong way round", [](json& j) { j["blood"]["size"] = {0.2, 0.1}; }, "blood.size",
       "greater than"},
      {"negative lifetime", [](json& j) { j["blood"]["lifetime"] = {-1, 1}; }, "blood.lifetime",
       "between"},
      {"cone past a sphere", [](json& j) { j["blood"]["coneAngle"] = 200; }, "blood.coneAngle", ""},
      {"colour out of range", [](json& j) { j["blood"]["birthColor"] = {2, 0, 0}; }, "blood.birthColor",
       "between 0 and 1"},
      {"unknown blend", [](json& j) { j["blood"]["blend"] = "glow"; }, "blood.blend", "\"alpha\" or \"additive\""},
      {"burst not a number", [](json& j) { j["blood"]["burstCount"] = "many"; }, "blood.burstCount", ""},
  };
  const ParticleSettings defaults;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case, so that one case's damage does not carry into the next.
    json j = ShippedJson();
    c.edit(j);
    scenes::DataReader r("particles.json");
    // The edited document is written out and parsed again, so it takes the path from text that a
    // real file would.
    ASSERT_TRUE(r.LoadText(j.dump()));
    // The capture has to be in place before the read, because problems are logged as they are
    // found.
    eng::Log::Capture log;
    models::ParticleEffects e = models::ReadParticleEffects(r);
    // An ASSERT, since the first problem is indexed on the next line.
    ASSERT_EQ(r.errorCount(), 1u) << scenes::JoinProblems(r.problems());
    const scenes::DataProblem& p = r.problems()[0];
    EXPECT_EQ(p.file, "particles.json");
    EXPECT_EQ(p.field, c.field);
    EXPECT_NE(p.message.find(c.message), std::string::npos) << p.message;
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "particles.json: " + std::string(c.field)));
    // The other effects are untouched.
    EXPECT_EQ(e.muzzleFlash.maxParticles, 16);
    std::string field = c.field;
    // Both range cases come here: neither the list of one number nor 0.2 before 0.1 may change the
    // size, not even in part.
    if (field == "blood.size") {
      EXPECT_EQ(e.blood.sizeMin, defaults.sizeMin);
      EXPECT_EQ(e.blood.burstCount, 18) << "the rest of the effect is read";
    }
    if (field == "blood.blend") {
      EXPECT_EQ(e.blood.blend, defaults.blend);
    }
  }
}

TEST(ParticleEffectsData, UnknownFieldsAreWarnedAboutAndAMissingFileLeavesTheDefaults) {
  json j = ShippedJson();
  j["blood"]["colour"] = {1, 0, 0};
  // One unknown name is inside an effect and this one is at the top level, so both depths are
  // covered.
  j["smoke"] = json::object();
  scenes::DataReader r("particles.json");
  ASSERT_TRUE(r.LoadText(j.dump()));
  models::ReadParticleEffects(r);
  EXPECT_EQ(r.errorCount(), 0u);
  std::set<std::string> warned;
  for (const auto& p : r.problems())
    if (p.warning) warned.insert(p.field);
  // Comparing whole sets ignores the order of the warnings and also fails if a known field is
  // warned about.
  EXPECT_EQ(warned, (std::set<std::string>{"smoke", "blood.colour"}));

  std::vector<scenes::DataProblem> problems;
  models::ParticleEffects e = models::LoadParticleEffects("/nonexistent/particles.json", &problems);
  // An unreadable file is one problem, not one for every effect it should have held.
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].text().find("/nonexistent/particles.json: cannot read the file"), std::string::npos);
  EXPECT_EQ(e.blood.burstCount, 0) << "nothing to show rather than a guess";
}

// The shipped looks behave as the game uses them.
class ShippedEffects : public eng::test::RenderFixture {
 protected:
  SceneObject* Spawn(const ParticleSettings& look) {
    // The settings are captured by copy, so the builder does not depend on the caller's reference.
    return engine.SpawnTemplate([look](SceneObject& root) { root.AddComponent<ParticleSystem>()->ApplySettings(look); },
                                {0, 0, 5}, eng::QuatIdentity());
  }
};

TEST_F(ShippedEffects, ImpactDustAndBloodPlayOnceAndRemoveTheirObject) {
  const models::ParticleEffects& e = models::Effects();
  for (const ParticleSettings* look : {&e.impactDust, &e.blood}) {
    // Ref turns false once its object is destroyed, which is how the removal is seen. The plain
    // pointer ps must not be used after the frames below.
    Ref<SceneObject> ref(Spawn(*look));
    auto* ps = ref->GetComponent<ParticleSystem>();
    EXPECT_TRUE(ps->isPlaying());
    // No frame has run yet, so the whole burst is there from the moment of spawning.
    EXPECT_EQ(ps->particleCount(), size_t(look->burstCount));
    Frames(120);
    EXPECT_FALSE(ref) << "a finished one-shot effect removes itself";
  }
}

TEST_F(ShippedEffects, MuzzleFlashEmitsOnePerShotAndStays) {
  Ref<SceneObject> ref(Spawn(models::Effects().muzzleFlash));
  auto* ps = ref->GetComponent<ParticleSystem>();
  // Frames pass without a shot to show that the flash emits nothing by itself.
  Frames(5);
  EXPECT_EQ(ps->particleCount(), 0u);
  ps->Emit(1);
  EXPECT_EQ(ps->particleCount(), 1u);
  // The shipped flash lives 0.08 s at most, and these frames outlast it.
  Frames(10);
  EXPECT_EQ(ps->particleCount(), 0u);
  // Unlike the one-shot effects, the object stays when its particles are gone, so it can be used
  // for the next shot.
  EXPECT_TRUE(ref);
}

}  // namespace
