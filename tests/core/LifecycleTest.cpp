/*
 * Pins down when the engine calls a component's hooks as objects are loaded, spawned, switched off
 * and on, and destroyed, and how objects are then found and messaged. A test builds objects on a
 * fresh engine, and Recorder components append "id.Hook" lines to the log that the fixture owns.
 * Frames advances the engine by 1/60 s steps, and the test compares the collected lines with the
 * expected order. Clearing the log between phases keeps setup hooks out of the next comparison.
 */
#include <gtest/gtest.h>

#include "Recorder.h"

using namespace eng;
using Entries = std::vector<std::string>;

class Lifecycle : public ::testing::Test, public EngineFixture {
 protected:
  Recorder* Add(SceneObject* go, const std::string& id) {
    return go->AddComponent<Recorder>(&log, id);
  }
};

TEST_F(Lifecycle, SceneLoadCreatesAndEnablesAllBeforeAnyStart) {
  // The builder only runs when the load happens, so the objects do not exist before the first
  // frame has ended.
  engine.RegisterScene("S", 0, [&] {
    auto* a = engine.CreateObject("a");
    Add(a, "a1");
    Add(a, "a2");
    auto* b = engine.CreateObject("b");
    Add(b, "b");
  });
  ASSERT_TRUE(engine.LoadScene("S"));
  Frames(1);  // the load happens at the end of this frame
  // Created and enabled come as a pair for one component before the next is touched: a1 gets both,
  // then a2. No OnFirstFrame shows up yet, because the load came after this frame's updates.
  EXPECT_EQ(log.entries, (Entries{"a1.OnCreated", "a1.OnEnabled", "a2.OnCreated", "a2.OnEnabled", "b.OnCreated", "b.OnEnabled"}));
  log.Clear();
  Frames(1);
  // Here the order is by phase: one hook runs over the three components before the next hook
  // begins.
  EXPECT_EQ(log.entries, (Entries{"a1.OnFirstFrame", "a2.OnFirstFrame", "b.OnFirstFrame", "a1.OnFrame", "a2.OnFrame", "b.OnFrame",
                                  "a1.OnAfterFrame", "a2.OnAfterFrame", "b.OnAfterFrame"}));
}

TEST_F(Lifecycle, FieldsSetAfterAddComponentAreSeenInAwakeInsideABatch) {
  struct Reader : Component {
    int value = 0;
    // Starts at -1 to tell the failures apart: -1 means the hook never ran, 0 that it ran before
    // value was set, 7 that it ran after.
    int seen = -1;
    void OnCreated() override { seen = value; }
  };
  Reader* r = nullptr;
  {
    // The batch holds OnCreated back until its scope closes. Outside a batch the hook runs inside
    // AddComponent, before the caller can set a field.
    Engine::Batch batch(engine);
    r = engine.CreateObject("x")->AddComponent<Reader>();
    r->value = 7;
  }
  EXPECT_EQ(r->seen, 7);
}

TEST_F(Lifecycle, RunTimeInstantiationIsCreatedAtOnceAndStartedBeforeItsNextFrame) {
  struct Spawner : Component {
    HookLog* log;
    bool done = false;
    void OnFrame() override {
      // Without this guard the second frame would spawn another child and add its hooks to the
      // log.
      if (done) return;
      done = true;
      SpawnTemplate([this](SceneObject& root) {
        root.AddComponent<Recorder>(log, "child");
      });
      log->Add("spawner", "spawned");
    }
  };
  auto* s = engine.CreateObject("spawner")->AddComponent<Spawner>();
  // Setting the pointer after AddComponent is early enough here, since only OnFrame reads it and
  // no frame has run.
  s->log = &log;
  Frames(1);
  // "spawned" comes last, so the child was created and enabled before SpawnTemplate returned. The
  // child gets no OnFrame in the frame that spawned it.
  EXPECT_EQ(log.entries, (Entries{"child.OnCreated", "child.OnEnabled", "spawner.spawned"}));
  log.Clear();
  Frames(1);
  EXPECT_EQ(log.entries, (Entries{"child.OnFirstFrame", "child.OnFrame", "child.OnAfterFrame"}));
}

TEST_F(Lifecycle, InactiveObjectIsNotCreatedUntilActivated) {
  SceneObject* go = nullptr;
  {
    Engine::Batch batch(engine);
    go = engine.CreateObject("hidden");
    Add(go, "h");
    // Must happen before the batch closes; otherwise OnCreated would already have run on an active
    // object.
    go->SetActive(false);
  }
  Frames(2);
  EXPECT_TRUE(log.entries.empty());
  go->SetActive(true);
  // Both hooks run inside SetActive itself, with no frame in between; OnFirstFrame still waits for
  // the next frame.
  EXPECT_EQ(log.entries, (Entries{"h.OnCreated", "h.OnEnabled"}));
  log.Clear();
  Frames(1);
  EXPECT_EQ(log.entries, (Entries{"h.OnFirstFrame", "h.OnFrame", "h.OnAfterFrame"}));
}

TEST_F(Lifecycle, DeactivationDisablesChildrenAndReactivationReenablesWithoutRestart) {
  auto* parent = engine.CreateObject("p");
  auto* child = engine.CreateObject("c", &parent->transform());
  Add(parent, "p");
  Add(child, "c");
  // Uses up OnFirstFrame, so that its absence after reactivation proves that it does not run
  // twice.
  Frames(1);
  log.Clear();
  parent->SetActive(false);
  // The child's own flag stays true and only its state in the tree changes. That is why
  // reactivating the parent is enough to bring the child back.
  EXPECT_FALSE(child->activeInTree());
  EXPECT_TRUE(child->selfActive());
  EXPECT_EQ(log.entries, (Entries{"p.OnDisabled", "c.OnDisabled"}));
  log.Clear();
  Frames(1);
  EXPECT_TRUE(log.entries.empty());
  parent->SetActive(true);
  Frames(1);
  EXPECT_EQ(log.entries, (Entries{"p.OnEnabled", "c.OnEnabled", "p.OnFrame", "c.OnFrame", "p.OnAfterFrame", "c.OnAfterFrame"}));
}

TEST_F(Lifecycle, DisabledComponentIsAwokenButNotStartedUntilEnabled) {
  SceneObject* go = nullptr;
  Recorder* r = nullptr;
  {
    Engine::Batch batch(engine);
    go = engine.CreateObject("x");
    r = Add(go, "r");
    r->SetEnabled(false);
  }
  Frames(1);
  // The object is active, so its disabled component is still created; OnEnabled and OnFirstFrame
  // wait for SetEnabled(true).
  EXPECT_EQ(log.entries, (Entries{"r.OnCreated"}));
  log.Clear();
  r->SetEnabled(true);
  Frames(1);
  EXPECT_EQ(log.entries, (Entries{"r.OnEnabled", "r.OnFirstFrame", "r.OnFrame", "r.OnAfterFrame"}));
}

TEST_F(Lifecycle, DestroyIsDeferredToTheEndOfTheFrame) {
  struct Killer : Component {
    SceneObject* victim;
    void OnFrame() override {
      Destroy(victim);
      // Asks the victim for its component right after Destroy, in the same hook, to show that the
      // object stays usable for the rest of the frame.
      stillThere = victim->GetComponent<Recorder>() != nullptr;
    }
    bool stillThere = false;
  };
  auto* victim = engine.CreateObject("victim");
  // The Ref turns false once its object is destroyed, so the test can check that without touching
  // the raw pointer, which dangles by then.
  Ref<SceneObject> ref(victim);
  auto* vr = Add(victim, "v");
  (void)vr;
  auto* k = engine.CreateObject("killer")->AddComponent<Killer>();
  k->victim = victim;
  Frames(1);
  EXPECT_TRUE(k->stillThere);
  EXPECT_FALSE(ref);
  EXPECT_EQ(log.entries.back(), "v.OnDestroyed");
  EXPECT_EQ(SceneObject::Find("victim"), nullptr);
}

TEST_F(Lifecycle, DelayedDestroyFollowsScaledTime) {
  auto* go = engine.CreateObject("temp");
  Ref<SceneObject> ref(go);
  engine.Destroy(go, 0.5f);
  // 0.5 s is 30 frames of 1/60 s. After 29 frames 0.483 s have passed and the object lives; after
  // 31 it is 0.517 s and the object is gone. Skipping frame 30 keeps rounding out of the result.
  Frames(29);
  EXPECT_TRUE(ref);
  Frames(2);
  EXPECT_FALSE(ref);
}

TEST_F(Lifecycle, DestroyingParentDestroysChildrenAndRefsClear) {
  auto* p = engine.CreateObject("p");
  auto* c = engine.CreateObject("c", &p->transform());
  Add(c, "c");
  Ref<SceneObject> cref(c);
  Frames(1);
  log.Clear();
  engine.Destroy(p);
  Frames(1);
  EXPECT_FALSE(cref);
  // The frame still runs its updates; destruction comes at its end.
  EXPECT_EQ(log.entries, (Entries{"c.OnFrame", "c.OnAfterFrame", "c.OnDisabled", "c.OnDestroyed"}));
  EXPECT_TRUE(engine.objects().empty());
}

TEST_F(Lifecycle, FindByTypeNameAndTagAndParentComponent) {
  struct Marker : Component {};
  auto* root = engine.CreateObject("Root");
  auto* mid = engine.CreateObject("Mid", &root->transform());
  auto* leaf = engine.CreateObject("Leaf", &mid->transform());
  leaf->tag = "target";
  root->AddComponent<Marker>();
  EXPECT_EQ(SceneObject::Find("Leaf"), leaf);
  EXPECT_EQ(SceneObject::Find("Root/Mid/Leaf"), leaf);
  // A leading slash ties the path to a root object, and Mid has a parent, so nothing matches.
  EXPECT_EQ(SceneObject::Find("/Mid"), nullptr);
  EXPECT_EQ(SceneObject::FindByTag("target"), leaf);
  // The search climbs two levels, from Leaf over Mid to Root.
  EXPECT_NE(leaf->GetComponentInParent<Marker>(), nullptr);
  EXPECT_NE(engine.FindFirst<Marker>(), nullptr);
  // Leaf itself stays switched on, but an inactive ancestor is enough to hide it from Find and
  // FindByTag. Passing true to FindByName includes inactive objects.
  mid->SetActive(false);
  EXPECT_EQ(SceneObject::Find("Leaf"), nullptr);
  EXPECT_EQ(SceneObject::FindByTag("target"), nullptr);
  EXPECT_EQ(engine.FindByName("Leaf", true), leaf);
}

TEST_F(Lifecycle, MessagesReachEveryComponentThatDefinesTheOperation) {
  struct Listener : Component {
    std::vector<std::string>* got;
    void OnCreated() override {
      // OnCreated runs inside AddComponent, before the test sets got. The lambdas capture this and
      // read got only when a message arrives, so the late assignment works.
      DefineOperation("RouteEnded", [this] { got->push_back("end"); });
      DefineOperation("Say", [this](const std::string& a) { got->push_back(a); });
    }
  };
  std::vector<std::string> got;
  auto* go = engine.CreateObject("car");
  go->AddComponent<Listener>()->got = &got;
  go->AddComponent<Listener>()->got = &got;
  EXPECT_TRUE(go->DeliverMessage("RouteEnded"));
  EXPECT_TRUE(go->DeliverMessage("Say", "hello"));
  EXPECT_FALSE(go->DeliverMessage("Unknown"));
  // A message reaches both listeners before the next one is sent, hence the pairs. "Unknown"
  // returned false and added nothing.
  EXPECT_EQ(got, (std::vector<std::string>{"end", "end", "hello", "hello"}));
}
