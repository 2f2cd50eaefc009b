// The whole order of a frame, as the program runs it: the standard services (with a probe after
// each that notes its hooks), components noting every hook, a routine, a delayed call, posted
// work, a control pressed, trigger and contact pairs, a run-time spawn, a delayed destroy and a
// scene change, through two frames with a fixed step, then the engine's end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Recorder.h"
#include "core/Routine.h"
#include "input/Input.h"
#include "physics/Physics.h"
#include "runtime/StandardServices.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/LayoutRect.h"

using namespace eng;
using Entries = std::vector<std::string>;

namespace {

// Runs right after the standard service it is named for, so its notes stand where that
// service's own hooks run.
class Probe : public EngineService {
 public:
  Probe(HookLog* log, std::string name) : log_(log), name_(std::move(name)) {}
  void OnFrameBegin() override { log_->Add(name_, "OnFrameBegin"); }
  void OnPhysicsStep(float) override { log_->Add(name_, "OnPhysicsStep"); }
  void OnFrame() override { log_->Add(name_, "OnFrame"); }
  void OnAfterFrame() override { log_->Add(name_, "OnAfterFrame"); }
  void OnRender() override { log_->Add(name_, "OnRender"); }
  void OnFrameEnd() override { log_->Add(name_, "OnFrameEnd"); }

 private:
  HookLog* log_;
  std::string name_;
};

// Every component hook, plus what the test asks of it in each frame.
class Actor : public Recorder {
 public:
  using Recorder::Recorder;
  std::function<void(Actor&)> onFrame;  // called after noting OnFrame

  void OnCreated() override {
    Recorder::OnCreated();
    DefineOperation("Ping", [this] { log->Add(id, "Ping"); });
  }
  void OnFirstFrame() override {
    Recorder::OnFirstFrame();
    StartRoutine(Waiting());
    CallLater("Ping", 0.f);
  }
  void OnFrame() override {
    Recorder::OnFrame();
    if (onFrame) onFrame(*this);
  }
  void OnPhysicsStep() override { log->Add(id, "OnPhysicsStep"); }
  void OnFocusChanged(bool focused) override { log->Add(id, focused ? "OnFocusChanged(true)" : "OnFocusChanged(false)"); }
  void OnPauseChanged(bool paused) override { log->Add(id, paused ? "OnPauseChanged(true)" : "OnPauseChanged(false)"); }
  void OnQuitting() override { log->Add(id, "OnQuitting"); }

 private:
  Routine Waiting() {
    log->Add(id, "routine starts");
    co_await NextFrame();
    log->Add(id, "routine resumes");
  }
};

// Only the pair hooks, so the table is not filled with a second copy of the frame hooks.
class PairListener : public Component {
 public:
  PairListener(HookLog* l, std::string i) : log(l), id(std::move(i)) {}
  HookLog* log;
  std::string id;
  void OnTriggerEntered(Collider&) override { log->Add(id, "OnTriggerEntered"); }
  void OnTriggerLeft(Collider&) override { log->Add(id, "OnTriggerLeft"); }
  void OnContactBegan(const Collision&) override { log->Add(id, "OnContactBegan"); }
  void OnContactEnded(const Collision&) override { log->Add(id, "OnContactEnded"); }
};

// The order of everything one frame runs, for two frames and the end. The frame order section of
// docs/ARCHITECTURE.md points here.
TEST(FrameOrder, TwoFramesRunEveryHookInTheTableOrder) {
  HookLog log;  // outlives the engine, whose end still records hooks
  {
    Engine engine;  // fixed step 0.02 s
    StandardServiceOptions options;
    options.afterEach = [&](Engine& e, StandardService s) { e.AddService<Probe>(&log, StandardServiceName(s)); };
    StandardServices services = AddStandardServices(engine, std::move(options));

    engine.RegisterScene("Next", 1, [&] { engine.CreateObject("D")->AddComponent<Actor>(&log, "D"); });
    engine.AddSceneLoadedHandler([&](const SceneInfo& s) { log.Add("scene " + s.name, "loaded"); });

    SceneObject* mover = nullptr;
    SceneObject* ball = nullptr;
    Actor* a = nullptr;
    {
      Engine::Batch batch(engine);
      a = engine.CreateObject("A")->AddComponent<Actor>(&log, "A");
      // A kinematic body inside a trigger zone, a dynamic ball resting on a floor.
      SceneObject* zone = engine.CreateObject("Zone");
      zone->AddComponent<BoxCollider>()->isTrigger = true;
      mover = engine.CreateObject("Mover");
      mover->AddComponent<SphereCollider>()->radius = 0.25f;
      mover->AddComponent<RigidBody>()->isKinematic = true;
      mover->AddComponent<PairListener>(&log, "Mover");
      SceneObject* floor = engine.CreateObject("Floor");
      floor->transform().SetPosition({10, -0.5f, 0});
      floor->AddComponent<BoxCollider>()->size = {4, 1, 4};
      ball = engine.CreateObject("Ball");
      ball->transform().SetPosition({10, 0.2f, 0});
      ball->AddComponent<SphereCollider>()->radius = 0.25f;
      ball->AddComponent<RigidBody>();
      ball->AddComponent<PairListener>(&log, "Ball");
      // A control in the middle of the screen.
      SceneObject* canvas = ui::CreateUIObject("Canvas");
      canvas->AddComponent<ui::Canvas>();
      SceneObject* play = ui::CreateUIObject("Play", &canvas->transform());
      ui::RectOf(*play).sizeDelta = {200, 100};
      play->AddComponent<ui::Image>();
      play->AddComponent<ui::Button>()->onPointerDown.AddListener(
          [&](const ui::PointerEventData&) { log.Add("Play", "pressed"); });
    }
    a->onFrame = [&](Actor& self) {
      if (engine.frameCount() == 1) {
        SceneObject* c = SpawnTemplate([&](SceneObject& root) { root.AddComponent<Actor>(&log, "C"); });
        Destroy(c, 0.01f);
        // Out of the zone and off the floor: both pairs end in the next step.
        mover->transform().SetPosition({0, 5, 0});
        ball->transform().SetPosition({10, 5, 0});
      } else {
        engine.LoadScene("Next");
      }
    };
    engine.mainThread().Post([&] { log.Add("posted work", "runs"); });

    log.entries.push_back("-- frame 1");
    engine.Step(0.03);  // one fixed step, 0.01 s left over
    // Between frames, as the window loop delivers them.
    engine.BroadcastFocus(false);
    engine.BroadcastPause(true);
    services.input->MouseDown(640, 360);
    log.entries.push_back("-- frame 2");
    engine.Step(0.03);  // two fixed steps
    log.entries.push_back("-- end");
  }

  const Entries expected = {
      "A.OnCreated", "A.OnEnabled",  // the batch closes
      "-- frame 1",
      "posted work.runs",
      "input.OnFrameBegin", "ui.OnFrameBegin", "audio.OnFrameBegin", "physics.OnFrameBegin",
      "navigation.OnFrameBegin", "tweens.OnFrameBegin",
      "animation.OnFrameBegin", "movie.OnFrameBegin", "ads.OnFrameBegin", "renderer.OnFrameBegin",
      "A.OnFirstFrame", "A.routine starts",
      // fixed step
      "A.OnPhysicsStep",
      "input.OnPhysicsStep", "ui.OnPhysicsStep", "audio.OnPhysicsStep",
      "Mover.OnTriggerEntered", "Ball.OnContactBegan", "physics.OnPhysicsStep",
      "navigation.OnPhysicsStep", "tweens.OnPhysicsStep",
      "animation.OnPhysicsStep", "movie.OnPhysicsStep", "ads.OnPhysicsStep", "renderer.OnPhysicsStep",
      "A.OnFrame", "C.OnCreated", "C.OnEnabled",  // spawned by A
      "input.OnFrame", "ui.OnFrame", "audio.OnFrame", "physics.OnFrame",
      "navigation.OnFrame", "tweens.OnFrame", "animation.OnFrame", "movie.OnFrame", "ads.OnFrame", "renderer.OnFrame",
      "A.OnAfterFrame",
      "input.OnAfterFrame", "ui.OnAfterFrame", "audio.OnAfterFrame", "physics.OnAfterFrame",
      "navigation.OnAfterFrame", "tweens.OnAfterFrame",
      "animation.OnAfterFrame", "movie.OnAfterFrame", "ads.OnAfterFrame", "renderer.OnAfterFrame",
      "input.OnRender", "ui.OnRender", "audio.OnRender", "physics.OnRender",
      "navigation.OnRender", "tweens.OnRender", "animation.OnRender", "movie.OnRender", "ads.OnRender", "renderer.OnRender",
      "input.OnFrameEnd", "ui.OnFrameEnd", "audio.OnFrameEnd", "physics.OnFrameEnd",
      "navigation.OnFrameEnd", "tweens.OnFrameEnd",
      "animation.OnFrameEnd", "movie.OnFrameEnd", "ads.OnFrameEnd", "renderer.OnFrameEnd",
      // between the frames; C joins the running components only in frame 2
      "A.OnFocusChanged(false)", "A.OnPauseChanged(true)",
      "-- frame 2",
      "input.OnFrameBegin", "Play.pressed", "ui.OnFrameBegin", "audio.OnFrameBegin", "physics.OnFrameBegin",
      "navigation.OnFrameBegin", "tweens.OnFrameBegin",
      "animation.OnFrameBegin", "movie.OnFrameBegin", "ads.OnFrameBegin", "renderer.OnFrameBegin",
      "C.OnFirstFrame", "C.routine starts",
      // first fixed step
      "A.OnPhysicsStep", "C.OnPhysicsStep",
      "input.OnPhysicsStep", "ui.OnPhysicsStep", "audio.OnPhysicsStep",
      "Mover.OnTriggerLeft", "Ball.OnContactEnded", "physics.OnPhysicsStep",
      "navigation.OnPhysicsStep", "tweens.OnPhysicsStep",
      "animation.OnPhysicsStep", "movie.OnPhysicsStep", "ads.OnPhysicsStep", "renderer.OnPhysicsStep",
      // second fixed step
      "A.OnPhysicsStep", "C.OnPhysicsStep",
      "input.OnPhysicsStep", "ui.OnPhysicsStep", "audio.OnPhysicsStep", "physics.OnPhysicsStep",
      "navigation.OnPhysicsStep", "tweens.OnPhysicsStep",
      "animation.OnPhysicsStep", "movie.OnPhysicsStep", "ads.OnPhysicsStep", "renderer.OnPhysicsStep",
      "A.OnFrame", "C.OnFrame",  // A asks for the scene change
      "input.OnFrame", "ui.OnFrame", "audio.OnFrame", "physics.OnFrame",
      "navigation.OnFrame", "tweens.OnFrame", "animation.OnFrame", "movie.OnFrame", "ads.OnFrame", "renderer.OnFrame",
      "A.routine resumes",  // routines
      "A.Ping",             // delayed calls; then C's delayed destroy comes due
      "A.OnAfterFrame", "C.OnAfterFrame",
      "input.OnAfterFrame", "ui.OnAfterFrame", "audio.OnAfterFrame", "physics.OnAfterFrame",
      "navigation.OnAfterFrame", "tweens.OnAfterFrame",
      "animation.OnAfterFrame", "movie.OnAfterFrame", "ads.OnAfterFrame", "renderer.OnAfterFrame",
      "input.OnRender", "ui.OnRender", "audio.OnRender", "physics.OnRender",
      "navigation.OnRender", "tweens.OnRender", "animation.OnRender", "movie.OnRender", "ads.OnRender", "renderer.OnRender",
      "C.OnDisabled", "C.OnDestroyed",  // destruction
      "A.OnDisabled", "A.OnDestroyed", "D.OnCreated", "D.OnEnabled", "scene Next.loaded",  // the scene change
      "input.OnFrameEnd", "ui.OnFrameEnd", "audio.OnFrameEnd", "physics.OnFrameEnd",
      "navigation.OnFrameEnd", "tweens.OnFrameEnd",
      "animation.OnFrameEnd", "movie.OnFrameEnd", "ads.OnFrameEnd", "renderer.OnFrameEnd",
      "-- end",
      "D.OnQuitting", "D.OnDisabled", "D.OnDestroyed",
  };
  EXPECT_EQ(log.entries, expected);
}

}  // namespace
