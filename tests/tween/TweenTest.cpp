/*
 * Checks the tween system by stepping an engine in frames of one sixtieth of a second and reading
 * transforms, callback counts and running state in between. A static Tween call registers the work
 * and Step advances it, so at normal clock speed the number of frames divided by 60 gives the
 * seconds passed. Durations are mostly whole numbers of frames, which lets a test look one frame
 * before an event and again on it. End values are mostly compared exactly, values part way with a
 * tolerance. The last test uses an engine without services, where the calls find no tween system.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/Log.h"
#include "tween/Tween.h"
#include "runtime/StandardServices.h"

using namespace eng;

namespace {

constexpr double kDt = 1.0 / 60;

struct TweenTest : ::testing::Test {
  // Must stay the first member: members are built in declaration order, and both initialisers
  // below already use the engine.
  Engine engine;
  TweenSystem* tweens = AddStandardServices(engine).tweens;
  SceneObject* go = engine.CreateObject("box");
  // Runs n steps one after the other, so Frames(15) is a quarter of a second at clock scale 1.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Step(kDt);
  }
};

TEST_F(TweenTest, MoveArrivesExactlyAtItsTargetAtTheDurationAndCompletesOnce) {
  SceneObject* parent = engine.CreateObject("parent");
  parent->transform().SetPosition({5, 0, 0});
  struct Case {
    bool local;
    Vec3 target;
    Vec3 world, local_;  // where the object ends, in both spaces
  };
  // The parent stands at x = 5, so the world target 10 must read as local 5, and the local target
  // 1 as world 6. Mixing up the two spaces would fail here.
  for (const Case& c : {Case{false, {10, -3, 2.5f}, {10, -3, 2.5f}, {5, -3, 2.5f}},
                        Case{true, {1, 2, 3}, {6, 2, 3}, {1, 2, 3}}}) {
    SceneObject* o = engine.CreateObject("mover", &parent->transform());
    o->transform().SetLocalPosition({0, 0, 0});
    int completed = 0;
    Tween::MoveTo(o, c.target, TweenArgs().Time(1.f).Local(c.local).OnComplete([&] { ++completed; }));
    Frames(59);
    EXPECT_NE(o->transform().position(), c.world) << "local " << c.local;
    EXPECT_EQ(completed, 0);
    Frames(1);
    // Exact equality is asked only in the space the tween was given. The other space is derived
    // through the parent, so the checks below allow for rounding.
    EXPECT_EQ(c.local ? o->transform().localPosition() : o->transform().position(), c.target) << "local " << c.local;
    EXPECT_NEAR(Distance(o->transform().position(), c.world), 0.f, 1e-5f);
    EXPECT_NEAR(Distance(o->transform().localPosition(), c.local_), 0.f, 1e-5f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(Tween::Count(o), 0);
    Frames(60);
    EXPECT_EQ(completed, 1);
  }
}

TEST_F(TweenTest, DelayHoldsTheStartAndToTweensStartFromWhatTheObjectHasThen) {
  int started = 0;
  std::vector<float> seen;
  Tween::ScaleTo(go, Vec3(2.f),
                 {.time = 0.5f, .delay = 0.25f, .ease = EaseType::Linear, .onStart = [&] { ++started; }});
  Frames(14);
  EXPECT_EQ(started, 0);
  EXPECT_EQ(go->transform().localScale(), Vec3(1.f));
  go->transform().SetLocalScale(Vec3(3.f));  // changed during the delay: the tween goes from here
  Frames(1);
  EXPECT_EQ(started, 1);
  Frames(15);  // 0.5 s: half way
  // Half way from the 3 set during the delay to the target 2. A start value captured when the
  // tween was made would give 1.5 here.
  EXPECT_NEAR(go->transform().localScale().x, 2.5f, 1e-4f);
  Frames(15);
  EXPECT_EQ(go->transform().localScale(), Vec3(2.f));
  EXPECT_EQ(started, 1);
}

TEST_F(TweenTest, LoopRestartsAndPingPongRunsBackAndForthForEver) {
  struct Case {
    LoopType loop;
    std::vector<std::pair<int, float>> at;  // frame -> value (time 0.5 s = 30 frames, linear)
  };
  // One run is 30 frames. Loop shows its end value on frame 30 and is at 1/30 on frame 31; frame
  // 301 is one frame into the eleventh run, so no time is gained or lost at the restarts. PingPong
  // turns round instead: 29/30 on frame 31, 0 on 60, 1 again on 90.
  for (const Case& c : {Case{LoopType::Loop, {{15, 0.5f}, {30, 1.f}, {31, 1.f / 30}, {45, 0.5f}, {60, 1.f}, {301, 1.f / 30}}},
                        Case{LoopType::PingPong,
                             {{15, 0.5f}, {30, 1.f}, {31, 29.f / 30}, {45, 0.5f}, {60, 0.f}, {75, 0.5f}, {90, 1.f}}}}) {
    float value = -1.f;
    int completed = 0;
    TweenId id = Tween::ValueTo(go, 0.f, 1.f,
                                {.time = 0.5f, .ease = EaseType::Linear, .loop = c.loop, .onComplete = [&] { ++completed; }},
                                [&](float v) { value = v; });
    int frame = 0;
    for (auto [f, expected] : c.at) {
      Frames(f - frame);
      frame = f;
      EXPECT_NEAR(value, expected, 1e-4f) << "loop " << static_cast<int>(c.loop) << ", frame " << f;
    }
    EXPECT_TRUE(Tween::IsRunning(id));
    EXPECT_EQ(completed, 0);
    // An endless tween has to be stopped here: its callbacks refer to value and completed, which
    // end with this pass, while the engine goes on stepping in the next one.
    Tween::Stop(id);
    EXPECT_FALSE(Tween::IsRunning(id));
  }
}

TEST_F(TweenTest, ALoopWaitsItsDelayBeforeEveryRun) {
  std::vector<int> updateFrames;
  int frame = 0;
  Tween::ValueTo(go, 0.f, 1.f, {.time = 0.25f, .delay = 0.25f, .loop = LoopType::Loop},
                 [&](float) { updateFrames.push_back(frame); });
  // The callback reads frame by reference. It is raised before Step, so each update is filed under
  // the number of the step that made it.
  for (frame = 1; frame <= 60; ++frame) engine.Step(kDt);
  // Runs in frames 15-30 and 45-60; waits in between.
  ASSERT_FALSE(updateFrames.empty());
  EXPECT_EQ(updateFrames.front(), 15);
  EXPECT_EQ(std::count_if(updateFrames.begin(), updateFrames.end(), [](int f) { return f > 30 && f < 45; }), 0);
  EXPECT_EQ(updateFrames.back(), 60);
}

TEST_F(TweenTest, TimeScaleZeroPausesGameTimeTweensButNotRealTimeOnes) {
  SceneObject* realtime = engine.CreateObject("realtime");
  Tween::MoveTo(go, {0, 10, 0}, {.time = 1.f, .ease = EaseType::Linear});
  Tween::MoveTo(realtime, {0, 10, 0}, {.time = 1.f, .delay = 0.5f, .ease = EaseType::Linear, .realClock = true});
  engine.SetClockScale(0.f);
  // The real-time tween spends 30 of these frames on its delay and 30 moving, half of its one
  // second, so y = 5. The game-time tween gets no time at all.
  Frames(60);
  EXPECT_EQ(go->transform().position(), Vec3(0.f));
  EXPECT_NEAR(realtime->transform().position().y, 5.f, 1e-3f);
  Frames(30);
  EXPECT_EQ(realtime->transform().position(), Vec3(0, 10, 0));
  engine.SetClockScale(0.5f);  // half speed: two real seconds
  // 60 frames at half speed are 0.5 s of game time, which brings the paused move to 5 of 10.
  Frames(60);
  EXPECT_NEAR(go->transform().position().y, 5.f, 1e-3f);
  Frames(60);
  EXPECT_EQ(go->transform().position(), Vec3(0, 10, 0));
}

TEST_F(TweenTest, StopEndsAnObjectsTweensWithoutCompletingThem) {
  SceneObject* other = engine.CreateObject("other");
  int completed = 0, updates = 0;
  auto done = [&] { ++completed; };
  Tween::MoveTo(go, {10, 0, 0}, TweenArgs().OnComplete(done));
  Tween::ValueTo(go, 0.f, 1.f, TweenArgs().Name("fade").OnComplete(done), [&](float) { ++updates; });
  Tween::ScaleTo(go, Vec3(2.f), TweenArgs().Name("grow").OnComplete(done));
  TweenId elsewhere = Tween::ScaleTo(other, Vec3(2.f), {.time = 0.5f});
  Frames(10);
  EXPECT_EQ(Tween::Count(go), 3);

  Tween::Stop(go, "fade");
  EXPECT_EQ(Tween::Count(go), 2);
  // Read after "fade" was stopped, so any later step of it would show as a difference.
  int updatesAtStop = updates;
  Tween::Stop(go);
  EXPECT_EQ(Tween::Count(go), 0);
  Vec3 where = go->transform().position();
  Frames(60);
  EXPECT_EQ(go->transform().position(), where);
  EXPECT_EQ(updates, updatesAtStop);
  EXPECT_EQ(completed, 0);
  EXPECT_FALSE(Tween::IsRunning(elsewhere));  // ran to its end untouched
  EXPECT_EQ(other->transform().localScale(), Vec3(2.f));

  // A tween may stop itself, or its object's others, from its own step.
  int steps = 0;
  TweenId self = 0;
  // The third step stops all tweens of the object from inside the system's own update: the one
  // being stepped and the move made after it. A count still at 3 after ten frames shows that no
  // further step followed.
  self = Tween::ValueTo(go, 0.f, 1.f, {}, [&](float) {
    if (++steps == 3) Tween::Stop(go);
  });
  Tween::MoveTo(go, {0, 0, 0}, {});
  Frames(10);
  EXPECT_EQ(steps, 3);
  EXPECT_FALSE(Tween::IsRunning(self));
  EXPECT_EQ(tweens->activeCount(), 0u);
}

TEST_F(TweenTest, ADestroyedObjectsTweensEndSilently) {
  SceneObject* delayed = engine.CreateObject("delayed");
  SceneObject* selfDestroying = engine.CreateObject("self");
  int calls = 0;
  Tween::MoveTo(go, {10, 0, 0}, TweenArgs().OnComplete([&] { ++calls; }));
  Tween::ValueTo(go, 0.f, 1.f, TweenArgs().OnComplete([&] { ++calls; }), [&](float) { ++calls; });
  // Of its 120 frames of delay 90 are left when the object is destroyed, so the 120 frames run
  // afterwards pass the point where OnStart would have fired.
  Tween::PunchScale(delayed, Vec3(1.f), TweenArgs().Delay(2.f).OnStart([&] { ++calls; }));
  Tween::ValueTo(selfDestroying, 0.f, 1.f, TweenArgs(), [&](float) { Destroy(selfDestroying); });
  Frames(30);
  int callsBefore = calls;
  Destroy(go);
  Destroy(delayed);
  Frames(120);
  EXPECT_EQ(calls, callsBefore + 1);  // the value tween's step in the frame of the Destroy call
  EXPECT_EQ(tweens->activeCount(), 0u);
}

TEST_F(TweenTest, AnInactiveObjectsTweensWaitForItToComeBack) {
  Tween::MoveTo(go, {0, 6, 0}, {.time = 1.f, .ease = EaseType::Linear});
  Frames(30);
  go->SetActive(false);
  // These 30 frames must not count. The tween is half done at 3 and needs its other 30 frames
  // after coming back: 29 fall short, the next one arrives.
  Frames(30);
  EXPECT_NEAR(go->transform().position().y, 3.f, 1e-3f);
  go->SetActive(true);
  Frames(29);
  EXPECT_LT(go->transform().position().y, 6.f);
  Frames(1);
  EXPECT_EQ(go->transform().position().y, 6.f);
}

TEST_F(TweenTest, PunchScaleShakesAndReturnsToTheOriginalScale) {
  go->transform().SetLocalScale(Vec3(2.f));
  float largest = 0.f;
  bool moved = false;
  // Delay and run add up to 0.51 s, 31 frames when rounded up, so the 40 sampled frames cover the
  // whole punch and its return.
  Tween::PunchScale(go, Vec3(0.2f), {.time = 0.45f, .delay = 0.06f, .ease = EaseType::EaseOutElastic});
  for (int i = 0; i < 40; ++i) {
    Frames(1);
    Vec3 s = go->transform().localScale();
    largest = std::max(largest, std::abs(s.x - 2.f));
    moved |= s != Vec3(2.f);
    EXPECT_EQ(s.x, s.y);
  }
  EXPECT_TRUE(moved);
  EXPECT_LE(largest, 0.2f + 1e-5f);
  EXPECT_EQ(go->transform().localScale(), Vec3(2.f));
  EXPECT_EQ(Tween::Count(go), 0);

  // Looping: every run starts from, and returns to, the scale the first run found.
  Tween::PunchScale(go, Vec3(0.1f), {.time = 0.5f, .delay = 0.2f, .loop = LoopType::Loop});
  for (int run = 0; run < 3; ++run) {
    // 0.2 s of delay and 0.5 s of shaking make 42 frames, so each sample falls on the end of a
    // run. A run based on a displaced scale would not end on 2.
    Frames(42);  // one run: 0.7 s
    EXPECT_EQ(go->transform().localScale(), Vec3(2.f)) << "run " << run;
  }

  // Pressed twice quickly: stop, reset, punch again; it ends where the reset put it.
  Tween::Stop(go);
  go->transform().SetLocalScale(Vec3(1.f));
  Tween::PunchScale(go, Vec3(0.2f), {.time = 0.45f, .delay = 0.06f});
  // Five frames are about 0.083 s, past the 0.06 s delay, so the stop comes in the middle of the
  // punch. The scale must be set before the next punch, which returns to what it finds.
  Frames(5);
  Tween::Stop(go);
  go->transform().SetLocalScale(Vec3(1.f));
  Tween::PunchScale(go, Vec3(0.2f), {.time = 0.45f, .delay = 0.06f});
  Frames(40);
  EXPECT_EQ(go->transform().localScale(), Vec3(1.f));
}

TEST_F(TweenTest, FromTweensJumpAtOnceAndComeBackOnTheChosenAxes) {
  SceneObject* canvas = engine.CreateObject("canvas");
  canvas->transform().SetPosition({100, 100, 0});
  SceneObject* popUp = engine.CreateObject("PopUp", &canvas->transform());
  popUp->transform().SetLocalPosition({3, 0, 0});
  // Only y is tweened, so x keeps its 3. The canvas stands at (100, 100), which would show in the
  // values if the local flag were ignored.
  Tween::MoveFrom(popUp, {0, 1000, 0}, {.time = 0.4f, .ease = EaseType::Spring, .isLocal = true, .axes = AxisY});
  EXPECT_EQ(popUp->transform().localPosition(), Vec3(3, 1000, 0));  // before any frame

  SceneObject* close = engine.CreateObject("CloseBtn");
  close->transform().SetLocalScale({1, 1, 1});
  Tween::ScaleFrom(close, {0, 0, 0}, {.time = 0.5f, .delay = 2.5f, .ease = EaseType::Spring, .axes = AxisX | AxisY});
  EXPECT_EQ(close->transform().localScale(), Vec3(0, 0, 1));

  bool overshot = false;
  for (int i = 0; i < 24; ++i) {
    Frames(1);
    overshot |= popUp->transform().localPosition().y < 0.f;  // the spring goes past its place
  }
  EXPECT_TRUE(overshot);
  EXPECT_EQ(popUp->transform().localPosition(), Vec3(3, 0, 0));
  EXPECT_EQ(close->transform().localScale(), Vec3(0, 0, 1));  // hidden all through its delay
  // 24 frames have already gone, so this runs up to frame 180: 150 of delay and 30 of spring.
  Frames(150 - 24 + 30);
  EXPECT_EQ(close->transform().localScale(), Vec3(1, 1, 1));
}

TEST_F(TweenTest, RotateToTakesTheShortWayRound) {
  go->transform().SetEulerAngles({0, 0, -10});
  Tween::RotateTo(go, {0, 0, 0}, {.time = 0.5f, .ease = EaseType::Linear});
  float worst = 0.f;
  for (int i = 0; i < 30; ++i) {
    Frames(1);
    // Keeps the largest angle seen on the way. Going straight from -10 to 0 never exceeds 10
    // degrees, while the long way round would pass through 180.
    worst = std::max(worst, Angle(go->transform().rotation(), QuatIdentity()));
  }
  EXPECT_LE(worst, 10.f + 1e-3f);
  EXPECT_NEAR(Angle(go->transform().rotation(), QuatIdentity()), 0.f, 1e-2f);

  // Local rotation under a turned parent.
  SceneObject* parent = engine.CreateObject("parent");
  parent->transform().SetEulerAngles({0, 90, 0});
  SceneObject* child = engine.CreateObject("child", &parent->transform());
  child->transform().SetLocalEulerAngles({0, 0, 0});
  Tween::RotateTo(child, {0, 45, 0}, {.time = 0.5f, .isLocal = true});
  Frames(30);
  EXPECT_NEAR(Angle(child->transform().localRotation(), Euler(0, 45, 0)), 0.f, 1e-2f);
  EXPECT_NEAR(Angle(child->transform().rotation(), Euler(0, 135, 0)), 0.f, 1e-2f);
}

TEST_F(TweenTest, AStartingTweenReplacesARunningOneOfTheSameProperty) {
  TweenId first = Tween::ScaleTo(go, Vec3(2.f), {.time = 1.f});
  TweenId position = Tween::MoveTo(go, {1, 1, 1}, {.time = 1.f});
  Frames(10);
  // Made on frame 10 with a delay of 15 frames, it takes over on frame 25, well before the first
  // would end on frame 60. The move is of another property and must go on.
  TweenId second = Tween::ScaleTo(go, Vec3(3.f), {.time = 0.5f, .delay = 0.25f});
  Frames(14);
  EXPECT_TRUE(Tween::IsRunning(first));  // until the second one starts
  Frames(1);
  EXPECT_FALSE(Tween::IsRunning(first));
  EXPECT_TRUE(Tween::IsRunning(second));
  EXPECT_TRUE(Tween::IsRunning(position));
  Frames(60);
  EXPECT_EQ(go->transform().localScale(), Vec3(3.f));
  EXPECT_EQ(go->transform().position(), Vec3(1.f));
}

TEST_F(TweenTest, ValuesOfEveryKindEndOnTheirTargets) {
  float f = 0;
  Vec3 v3{0};
  Vec4 colour{0};
  Tween::ValueTo(nullptr, 0.1f, 0.3f, {.time = 0.25f}, [&](float v) { f = v; });
  Tween::ValueTo(go, Vec3(1, 2, 3), Vec3(-1, 0.7f, 9), {.time = 0.25f, .ease = EaseType::EaseOutBounce},
                 [&](const Vec3& v) { v3 = v; });
  Tween::ValueTo(go, Vec4(1, 1, 1, 0), Vec4(0.2f, 0.4f, 0.6f, 1), {.time = 0.25f, .ease = EaseType::Spring},
                 [&](const Vec4& v) { colour = v; });
  // 0.25 s is 15 frames. The checks are exact, so the last update has to deliver the target
  // itself, not a sum that comes close to it, even for easings that bounce or overshoot.
  Frames(15);
  EXPECT_EQ(f, 0.3f);
  EXPECT_EQ(v3, Vec3(-1, 0.7f, 9));
  EXPECT_EQ(colour, Vec4(0.2f, 0.4f, 0.6f, 1));
}

// Makes its tween from inside OnFrame, while a step is under way. The done flag keeps later frames
// from making another, which would replace the first and begin again.
struct Starter : Component {
  Vec3 target{0, 2, 0};
  void OnFrame() override {
    if (!done) Tween::MoveTo(&sceneObject(), target, {.time = 2.f / 60, .ease = EaseType::Linear});
    done = true;
  }
  bool done = false;
};

TEST_F(TweenTest, ATweenMadeDuringAFrameStartsCountingAtTheNext) {
  go->AddComponent<Starter>();
  Frames(1);  // OnFrame makes the tween; its time starts next frame
  EXPECT_EQ(go->transform().position().y, 0.f);
  // The tween lasts two frames. If its time began in the frame that made it, y would already be 1
  // after the first step and 2 here.
  Frames(1);
  EXPECT_NEAR(go->transform().position().y, 1.f, 1e-4f);
  Frames(1);
  EXPECT_EQ(go->transform().position().y, 2.f);
}

TEST_F(TweenTest, BadArgumentsAreLogged) {
  Log::Capture log;
  EXPECT_EQ(Tween::MoveTo(nullptr, {1, 1, 1}), 0u);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Tween.Move: no object to tween"));
  Tween::ScaleTo(go, Vec3(4.f), {.time = -1.f, .delay = NAN});
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Tween.Scale: time -1.000000 is not a number of seconds; using 0"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Tween.Scale: delay"));
  // Bad values do not reject the call. With time 0 the object is on its target after the first
  // step, and the NaN delay must not hold it back.
  Frames(1);
  EXPECT_EQ(go->transform().localScale(), Vec3(4.f));
}

// A plain TEST, since the fixture would add the services. Making a tween logs an error and returns
// id 0, while Stop and Count can still be called.
TEST(TweenWithoutSystem, CallsAreLoggedAndIgnored) {
  Engine engine;
  SceneObject* go = engine.CreateObject("box");
  Log::Capture log;
  EXPECT_EQ(Tween::ScaleTo(go, Vec3(2.f)), 0u);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Tween.ScaleTo: no tween system in the engine; ignored"));
  Tween::Stop(go);
  EXPECT_EQ(Tween::Count(go), 0);
  engine.Step(kDt);
  EXPECT_EQ(go->transform().localScale(), Vec3(1.f));
}

}  // namespace
