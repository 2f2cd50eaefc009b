/*
 * Checks animation from the single track up to the state graph: sampling between keys, clips
 * played by name with their speed, end and events, and transitions between states. Apart from the
 * track test, the cases step an engine at 60 frames a second and then look at the result, so frame
 * counts stand for clip time. The shared rig has one child, and the helper's clips move it, which
 * lets a test read playback from its position.
 */
#include <gtest/gtest.h>

#include "anim/ClipPlayer.h"
#include "anim/AnimationSystem.h"
#include "anim/AnimGraph.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "runtime/StandardServices.h"

using namespace eng;
using P = AnimationTrack::Property;

namespace {

struct Animations : ::testing::Test {
  Engine engine;
  SceneObject* rig = nullptr;
  SceneObject* arm = nullptr;
  void SetUp() override {
    AddStandardServices(engine);
    rig = engine.CreateObject("rig");
    arm = engine.CreateObject("arm", &rig->transform());
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Step(1.0 / 60);
  }
  static ClipPtr Swing(const std::string& name, float len, WrapMode w) {
    auto c = std::make_shared<AnimationClip>(name, len, w);
    // "arm" must match the child's name in SetUp. z grows from 0 to 10 over the clip, so its last
    // pose is z = 10.
    c->Track("arm", P::LocalPosition, {{0.f, {0, 0, 0}}, {len, {0, 0, 10}}});
    return c;
  }
};

struct EventSink : Component {
  int shots = 0;
  // The operation's name is what the clip's event calls, so the two strings have to agree.
  void OnCreated() override { DefineOperation("ShootPlayer", [this] { ++shots; }); }
};

TEST(AnimationTrackTest, HoldsEndsAndPassesThroughKeys) {
  // Times before the first key or after the last take that key's value. Halfway from 0 to 10, at
  // 0.5 s, x is 5.
  AnimationTrack t{"", P::LocalPosition, {{0.f, {0, 0, 0}}, {1.f, {10, 0, 0}}, {2.f, {10, 5, 0}}}};
  EXPECT_EQ(t.Sample(-1).x, 0);
  EXPECT_EQ(t.Sample(1).x, 10);
  EXPECT_EQ(t.Sample(3).y, 5);
  EXPECT_NEAR(t.Sample(0.5f).x, 5, 1e-4);
}

TEST_F(Animations, OnceClipEndsAtItsLengthAndKeepsTheLastPose) {
  auto* a = rig->AddComponent<ClipPlayer>();
  a->AddClip(Swing("fire", 0.5f, WrapMode::Once));
  ASSERT_TRUE(a->Play("fire"));
  // 15 frames are 0.25 s, half of the clip. The 16 below bring it to 31 frames, one past its end
  // at 30.
  Frames(15);
  EXPECT_TRUE(a->IsPlaying("fire"));
  EXPECT_NEAR((*a)["fire"]->normalizedTime(), 0.5f, 0.05f);
  Frames(16);
  EXPECT_FALSE(a->isPlaying());
  EXPECT_NEAR(arm->transform().localPosition().z, 10, 1e-4);
}

TEST_F(Animations, SpeedAndStartTimeShortenTheClip) {
  auto* a = rig->AddComponent<ClipPlayer>();
  a->AddClip(Swing("reload", 2.f, WrapMode::Once));
  a->Play("reload");
  (*a)["reload"]->speed = 2.f;
  (*a)["reload"]->time = 1.f;  // half done already
  // One second is left and runs at double speed, so the clip needs 30 frames; one more lets it
  // stop.
  Frames(31);
  EXPECT_FALSE(a->isPlaying());
}

TEST_F(Animations, UnknownClipWarns) {
  Log::Capture cap;
  auto* a = rig->AddComponent<ClipPlayer>();
  EXPECT_FALSE(a->Play("missing"));
  EXPECT_TRUE(cap.Contains(LogLevel::Warning, "missing"));
}

TEST_F(Animations, LoopingClipWrapsAndFiresEventsEachCycle) {
  auto* sink = rig->AddComponent<EventSink>();
  auto clip = std::make_shared<AnimationClip>("shoot", 0.5f, WrapMode::Loop);
  clip->Event(0.25f, "ShootPlayer");
  auto* a = rig->AddComponent<ClipPlayer>();
  a->AddClip(clip);
  a->Play("shoot");
  // One second is two cycles of 0.5 s, with the event passed at 0.25 s and 0.75 s.
  Frames(60);
  EXPECT_EQ(sink->shots, 2);
  EXPECT_TRUE(a->isPlaying());
}

TEST_F(Animations, AnimGraphFollowsTriggersBooleansIntegersAndExitTime) {
  auto ctl = std::make_shared<AnimGraphDef>();
  GraphLayer L;
  L.defaultState = "Idle";
  L.states = {{"Idle", Swing("idle", 1, WrapMode::Loop)}, {"Walk", Swing("walk", 1, WrapMode::Loop)},
              {"Dead", Swing("dead", 0.5f, WrapMode::ClampForever)}, {"Kneel", Swing("kneel", 0.5f, WrapMode::Once)},
              {"Up", Swing("up", 1, WrapMode::Loop)}};
  // An empty source state matches whichever state is current: the end of this test goes from Up to
  // Dead that way. The last field of the Kneel entry makes it wait for the clip's end.
  L.transitions = {{"", "Dead", {{"Dead", GraphCondition::Op::Trigger}}},
                   {"Idle", "Walk", {{"Walk", GraphCondition::Op::Trigger}}},
                   {"Walk", "Kneel", {{"AnimVal", GraphCondition::Op::Equals, 5}}},
                   {"Kneel", "Up", {{"Injury", GraphCondition::Op::True}}, true}};
  ctl->layers.push_back(L);
  AnimGraph* m = nullptr;
  {
    // The controller is assigned within the batch, so that the graph is in its default state as
    // soon as the batch closes, before a frame has run.
    Engine::Batch b(engine);
    m = rig->AddComponent<AnimGraph>();
    m->controller = ctl;
  }
  EXPECT_EQ(m->currentState(), "Idle");
  m->RaiseTrigger("Walk");
  Frames(1);
  EXPECT_EQ(m->currentState(), "Walk");
  m->SetInteger("AnimVal", 5);
  // Set before Kneel is entered, so its condition already holds there and only the exit time
  // delays the move to Up.
  m->SetBool("Injury", true);
  Frames(1);
  EXPECT_EQ(m->currentState(), "Kneel");
  Frames(10);
  EXPECT_EQ(m->currentState(), "Kneel") << "waits for the clip's end";
  // 35 frames in all are about 0.58 s, past Kneel's 0.5 s; the first 10 were only about 0.17 s.
  Frames(25);
  EXPECT_EQ(m->currentState(), "Up");
  m->SetEnabled(false);
  // Raised while the graph is off, the trigger is kept and acts in the first frame after it is
  // switched on again.
  m->RaiseTrigger("Dead");
  Frames(5);
  EXPECT_EQ(m->currentState(), "Up") << "a switched-off animator is frozen";
  m->SetEnabled(true);
  Frames(1);
  EXPECT_EQ(m->currentState(), "Dead");
  Frames(1);
  EXPECT_EQ(m->currentState(), "Dead") << "the trigger was used up";
}

}  // namespace
