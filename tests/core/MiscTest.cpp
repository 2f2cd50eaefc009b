/*
 * Checks a handful of small engine services: seeded random numbers, the main-thread queue, log
 * capture, the engine clock, and the registries of script commands and state dumps. The tests do
 * not build on one another, and those that need an engine create an EngineFixture of their own.
 * Log, ScriptCommands and StateDump are reached through static calls, so what a test registers
 * there does not vanish with a fixture.
 */
#include <gtest/gtest.h>

#include <thread>

#include "Recorder.h"
#include "core/ScriptCommands.h"

using namespace eng;

namespace {

TEST(RandomTest, RangesFollowTheirConventionsAndAreSeeded) {
  Random a(42), b(42);
  bool sawMax = false;
  for (int i = 0; i < 2000; ++i) {
    int v = a.Range(0, 3);
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 3);
    EXPECT_EQ(v, b.Range(0, 3));
    float f = a.Range(1.f, 2.f);
    // The value is thrown away, but the draw is needed: it keeps b in step with a, so that their
    // next whole numbers match.
    b.Range(1.f, 2.f);
    EXPECT_GE(f, 1.f);
    EXPECT_LE(f, 2.f);
    // 2 is the highest value that Range(0, 3) can give, as whole-number ranges leave out the upper
    // bound.
    sawMax |= (v == 2);
  }
  EXPECT_TRUE(sawMax);
  // An empty or reversed range gives back its first bound.
  EXPECT_EQ(a.Range(5, 5), 5);
  EXPECT_EQ(a.Range(5, 2), 5);
}

TEST(MainThreadQueueTest, WorkFromAnotherThreadRunsAtTheNextFrame) {
  EngineFixture f;
  int ran = 0;
  std::thread t([&] { f.engine.mainThread().Post([&] { ++ran; }); });
  // Joining first means the post is complete and ran can be read without a race. The 0 then shows
  // that posting alone does not run the work.
  t.join();
  EXPECT_EQ(ran, 0);
  f.Frames(1);
  EXPECT_EQ(ran, 1);
}

TEST(LogTest, CaptureSeesLevelsAndRecentKeepsTheTail) {
  Log::Capture cap;
  Log::Info("plain line");
  Log::Warning("careful");
  Log::Error("------- broken");
  EXPECT_TRUE(cap.Contains(LogLevel::Info, "plain line"));
  EXPECT_TRUE(cap.Contains(LogLevel::Warning, "careful"));
  // Contains matches a part of the line, but level and text must fit the same line, so "careful"
  // is not found as an error.
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "broken"));
  EXPECT_FALSE(cap.Contains(LogLevel::Error, "careful"));
  auto recent = Log::Recent(2);
  ASSERT_EQ(recent.size(), 2u);
  EXPECT_EQ(recent[1].text, "------- broken");
}

TEST(LogTest, TimingsAreCapturedButKeptOutOfTheRecentLines) {
  Log::Capture cap;
  Log::Info("before");
  Log::Timing("built in 12 ms");
  // A timing is captured at Info level yet skips the recent lines, so the newest of those is still
  // "before".
  EXPECT_TRUE(cap.Contains(LogLevel::Info, "built in 12 ms"));
  auto recent = Log::Recent(1);
  ASSERT_EQ(recent.size(), 1u);
  EXPECT_EQ(recent[0].text, "before");
}

TEST(EngineClockTest, TimeScaleAndFixedSteps) {
  struct Counter : Component {
    int fixed = 0;
    void OnPhysicsStep() override { ++fixed; }
  };
  EngineFixture f;
  auto* c = f.engine.CreateObject("c")->AddComponent<Counter>();
  f.Frames(1);  // OnFirstFrame
  c->fixed = 0;
  f.Frames(60);
  // 60 frames are one second, and 50 physics steps in it make a step 0.02 s long.
  EXPECT_EQ(c->fixed, 50);
  EXPECT_NEAR(f.engine.time(), 61.0 / 60, 1e-6);
  f.engine.SetClockScale(0);
  c->fixed = 0;
  f.Frames(60);
  // At scale 0 both the scaled clock and the physics steps stand still, while real time goes on to
  // 121/60 s.
  EXPECT_EQ(c->fixed, 0);
  EXPECT_NEAR(f.engine.time(), 61.0 / 60, 1e-6);
  EXPECT_NEAR(f.engine.realTime(), 121.0 / 60, 1e-6);
  // A stall does not fast-forward the scaled clock past the cap.
  f.engine.SetClockScale(1);
  double before = f.engine.time();
  f.engine.Step(5.0);
  // Of the 5 s stall, only 1/3 s reaches the scaled clock.
  EXPECT_NEAR(f.engine.time() - before, 1.0 / 3, 1e-6);
}

TEST(ScriptCommandsTest, RegistryAndDumpSections) {
  ScriptCommands::Register("probe", "probe X", [](const std::vector<std::string>& a) {
    return a.size() == 1 ? CommandResult::Ok() : CommandResult::Fail("probe: expected X");
  });
  auto* e = ScriptCommands::Find("probe");
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->handler({"1"}).ok);
  EXPECT_EQ(e->handler({}).error, "probe: expected X");
  StateDump::Register("probe", [] { return nlohmann::json{{"x", 1}}; });
  EXPECT_EQ(StateDump::Build()["probe"]["x"], 1);
  StateDump::Unregister("probe");
  EXPECT_FALSE(StateDump::Build().contains("probe"));
}

}  // namespace
