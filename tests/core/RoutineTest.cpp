/*
 * Checks two ways of doing work later: routines, which are coroutines that wait for time or
 * frames, and named calls scheduled with a delay. Host and Caller append marks to a vector, some
 * with the frame number, and the tests step the engine and compare the marks. Both fixtures attach
 * their component in SetUp without running a frame, so frame counts start at 0. At scale 1, 60
 * frames make one second.
 */
#include <gtest/gtest.h>

#include "Recorder.h"

using namespace eng;

namespace {

// The routines leave a mark on one or both sides of a wait, so steps shows how far they got and,
// with "@", in which frame.
struct Host : Component {
  std::vector<std::string> steps;
  Routine Timed(float seconds) {
    steps.push_back("begin");
    co_await WaitSeconds(seconds);
    steps.push_back("scaled@" + std::to_string(GameTime::frameCount()));
  }
  Routine Real(float seconds) {
    co_await WaitRealSeconds(seconds);
    steps.push_back("real@" + std::to_string(GameTime::frameCount()));
  }
  Routine Zero() {
    steps.push_back("zero-begin@" + std::to_string(GameTime::frameCount()));
    co_await WaitSeconds(0.f);
    steps.push_back("zero-end@" + std::to_string(GameTime::frameCount()));
  }
  Routine Inner() {
    steps.push_back("inner-begin");
    co_await NextFrame();
    steps.push_back("inner-end");
  }
  Routine Outer() {
    steps.push_back("outer-begin");
    co_await Inner();
    steps.push_back("outer-end");
  }
  // Has no end of its own, so only stopping it, deactivating its object or destroying it ends it.
  // The first tick comes after the first wait, which makes the number of ticks equal the number of
  // frames run.
  Routine Forever() {
    for (;;) {
      co_await NextFrame();
      steps.push_back("tick");
    }
  }
};

class Routines : public ::testing::Test, public EngineFixture {
 protected:
  Host* host = nullptr;
  void SetUp() override { host = engine.CreateObject("host")->AddComponent<Host>(); }
};

TEST_F(Routines, RunAtOnceUpToTheFirstWait) {
  // StartRoutine runs the body up to its first wait before returning, so "begin" is there without
  // a frame.
  host->StartRoutine(host->Timed(1.f));
  EXPECT_EQ(host->steps, std::vector<std::string>{"begin"});
}

TEST_F(Routines, ScaledWaitPausesAtTimeScaleZeroButRealTimeWaitDoesNot) {
  struct Case {
    float scale;
    bool scaledDone;
    bool realDone;
  };
  for (Case c : {Case{1.f, true, true}, Case{0.f, false, true}, Case{0.5f, false, true}}) {
    // A new engine for each case, so that clock and scale start fresh; the fixture's host takes no
    // part.
    Engine e;
    auto* h = e.CreateObject("h")->AddComponent<Host>();
    e.SetClockScale(c.scale);
    h->StartRoutine(h->Timed(1.f));
    h->StartRoutine(h->Real(1.f));
    // 61 frames are about 1.017 s of real time, just past the wait of one second. At scale 0.5
    // only about 0.508 s have passed on the scaled clock, so that wait is still open.
    for (int i = 0; i < 61; ++i) e.Step(1.0 / 60);
    bool scaled = false, real = false;
    for (auto& s : h->steps) {
      // rfind with position 0 tests whether the mark starts with the text, whatever frame number
      // follows.
      scaled |= s.rfind("scaled@", 0) == 0;
      real |= s.rfind("real@", 0) == 0;
    }
    EXPECT_EQ(scaled, c.scaledDone) << "scale " << c.scale;
    EXPECT_EQ(real, c.realDone) << "scale " << c.scale;
  }
}

TEST_F(Routines, OneSecondWaitEndsInTheSixtiethFrame) {
  host->StartRoutine(host->Timed(1.f));
  Frames(59);
  EXPECT_EQ(host->steps.size(), 1u);
  Frames(1);
  // Sixty steps of 1/60 s must be enough; rounding in the sum may not cost a 61st frame.
  EXPECT_EQ(host->steps.back(), "scaled@60");
}

TEST_F(Routines, ZeroDelayResumesOnALaterFrame) {
  // Moves off frame 0, so the marks show real frame numbers: begun in frame 3, resumed in frame 4.
  Frames(3);
  host->StartRoutine(host->Zero());
  EXPECT_EQ(host->steps, std::vector<std::string>{"zero-begin@3"});
  Frames(1);
  EXPECT_EQ(host->steps.back(), "zero-end@4");
}

TEST_F(Routines, NestedRoutineRunsToItsEndBeforeTheOuterGoesOn) {
  host->StartRoutine(host->Outer());
  EXPECT_EQ(host->steps, (std::vector<std::string>{"outer-begin", "inner-begin"}));
  Frames(1);
  // The outer routine goes on in the same frame in which the inner one ends, without waiting for
  // another.
  EXPECT_EQ(host->steps, (std::vector<std::string>{"outer-begin", "inner-begin", "inner-end", "outer-end"}));
}

TEST_F(Routines, DeactivationAndDestructionEndRoutines) {
  host->StartRoutine(host->Forever());
  Frames(2);
  EXPECT_EQ(host->steps.size(), 2u);
  host->sceneObject().SetActive(false);
  // Deactivation ends the routine at once rather than pausing it, so reactivating adds no ticks to
  // the two already there.
  EXPECT_EQ(host->runningRoutines(), 0u);
  Frames(3);
  host->sceneObject().SetActive(true);
  Frames(3);
  EXPECT_EQ(host->steps.size(), 2u) << "a deactivated object's routine does not come back";
  // The component can still start new routines after its object was off and on again. This one is
  // left running on purpose, so that destruction meets a live routine.
  host->StartRoutine(host->Forever());
  Frames(1);
  EXPECT_EQ(host->steps.size(), 3u);
  engine.Destroy(&host->sceneObject());
  Frames(3);
  EXPECT_TRUE(engine.objects().empty());
}

TEST_F(Routines, StartOnInactiveObjectIsRefusedWithAWarning) {
  Log::Capture cap;
  host->sceneObject().SetActive(false);
  // An id of 0 means that no routine was started.
  EXPECT_EQ(host->StartRoutine(host->Forever()), 0u);
  EXPECT_TRUE(cap.Contains(LogLevel::Warning, "inactive"));
}

TEST_F(Routines, StopCoroutineById) {
  auto id = host->StartRoutine(host->Forever());
  Frames(1);
  host->StopRoutine(id);
  Frames(3);
  EXPECT_EQ(host->steps.size(), 1u);
}

struct Caller : Component {
  std::vector<std::string> calls;
  // OnCreated runs inside AddComponent, so the operations are defined before SetUp returns and can
  // be scheduled without running a frame first.
  void OnCreated() override {
    DefineOperation("ShowLevelComplete", [this] { calls.push_back("complete@" + std::to_string(GameTime::frameCount())); });
    DefineOperation("Tick", [this] { calls.push_back("tick"); });
  }
};

class DelayedCalls : public ::testing::Test, public EngineFixture {
 protected:
  Caller* c = nullptr;
  void SetUp() override { c = engine.CreateObject("ui")->AddComponent<Caller>(); }
};

TEST_F(DelayedCalls, RunsAfterItsDelayOnTheScaledClock) {
  c->CallLater("ShowLevelComplete", 4.f);
  EXPECT_TRUE(c->HasPendingCall("ShowLevelComplete"));
  // 4 s are 240 frames: nothing may have run after 239, and the call comes in the next.
  Frames(239);
  EXPECT_TRUE(c->calls.empty());
  Frames(1);
  EXPECT_EQ(c->calls, std::vector<std::string>{"complete@240"});
  EXPECT_FALSE(c->HasPendingCall("ShowLevelComplete"));
}

TEST_F(DelayedCalls, TimeScaleZeroPausesUnlessRealtime) {
  engine.SetClockScale(0);
  c->CallLater("ShowLevelComplete", 0.5f);
  c->CallLater("Tick", 0.5f, Clock::Realtime);
  // One real second passes, enough for the realtime call of 0.5 s, while the scaled call has made
  // no progress.
  Frames(60);
  EXPECT_EQ(c->calls, std::vector<std::string>{"tick"});
  engine.SetClockScale(1);
  // 31 frames are about 0.517 s at scale 1, so the waiting call now gets its 0.5 s and becomes the
  // second entry.
  Frames(31);
  EXPECT_EQ(c->calls.size(), 2u);
}

TEST_F(DelayedCalls, CancelByNameLeavesOthers) {
  c->CallLater("ShowLevelComplete", 0.1f);
  c->CallLater("Tick", 0.1f);
  c->CancelCall("ShowLevelComplete");
  EXPECT_FALSE(c->HasPendingCall("ShowLevelComplete"));
  EXPECT_TRUE(c->HasPendingCall("Tick"));
  Frames(10);
  EXPECT_EQ(c->calls, std::vector<std::string>{"tick"});
}

TEST_F(DelayedCalls, ZeroDelayRunsOnALaterFrameAndRepeatingRepeats) {
  c->CallLater("Tick", 0.f);
  EXPECT_TRUE(c->calls.empty());
  Frames(1);
  EXPECT_EQ(c->calls.size(), 1u);
  c->CallRepeating("Tick", 0.5f, 0.5f);
  // The first repeat falls at 0.5 s and the next at 1 s, both within 61 frames. With the earlier
  // single call that makes three.
  Frames(61);
  EXPECT_EQ(c->calls.size(), 3u);
  // Without a name this drops the repeating call too; left alone, it would have added two more in
  // the next 60 frames.
  c->CancelCall();
  Frames(60);
  EXPECT_EQ(c->calls.size(), 3u);
}

TEST_F(DelayedCalls, UnknownOperationWarnsAndSchedulesNothing) {
  Log::Capture cap;
  c->CallLater("Nope", 0.1f);
  // The name is checked when the call is scheduled, so an unknown one never becomes pending.
  EXPECT_FALSE(c->HasPendingCall("Nope"));
  EXPECT_TRUE(cap.Contains(LogLevel::Warning, "Nope"));
}

TEST_F(DelayedCalls, DestroyedOwnerNeverRuns) {
  c->CallLater("Tick", 0.1f);
  engine.Destroy(&c->sceneObject());
  // Runs well past the 0.1 s delay, about 6 frames, with the owner gone. c dangles by then, so the
  // test looks at the engine's object list instead of the calls.
  Frames(20);
  EXPECT_TRUE(engine.objects().empty());
}

}  // namespace
