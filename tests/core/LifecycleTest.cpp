#include <gtest/gtest.h>

#include "Recorder.h"

using namespace eng;
using Entries = std::vector<std::string>;

class Lifecycle : public ::testing::Test, public EngineFixture {
 protected:
  Recorder* Add(GameObject* go, const std::string& id) {
    return go->AddComponent<Recorder>(&log, id);
  }
};

TEST_F(Lifecycle, SceneLoadCreatesAndEnablesAllBeforeAnyStart) {
  engine.RegisterScene("S", 0, [&] {
    auto* a = engine.CreateGameObject("a");
    Add(a, "a1");
    Add(a, "a2");
    auto* b = engine.CreateGameObject("b");
    Add(b, "b");
  });
  ASSERT_TRUE(engine.LoadScene("S"));
  Frames(1);  // the load happens at the end of this frame
  EXPECT_EQ(log.entries, (Entries{"a1.Awake", "a1.OnEnable", "a2.Awake", "a2.OnEnable", "b.Awake", "b.OnEnable"}));
  log.Clear();
  Frames(1);
  EXPECT_EQ(log.entries, (Entries{"a1.Start", "a2.Start", "b.Start", "a1.Update", "a2.Update", "b.Update",
                                  "a1.LateUpdate", "a2.LateUpdate", "b.LateUpdate"}));
}

TEST_F(Lifecycle, FieldsSetAfterAddComponentAreSeenInAwakeInsideABatch) {
  struct Reader : Component {
    int value = 0;
    int seen = -1;
    void Awake() override { seen = value; }
  };
  Reader* r = nullptr;
  {
    Engine::Batch batch(engine);
    r = engine.CreateGameObject("x")->AddComponent<Reader>();
    r->value = 7;
  }
  EXPECT_EQ(r->seen, 7);
}

TEST_F(Lifecycle, RunTimeInstantiationIsCreatedAtOnceAndStartedBeforeItsNextFrame) {
  struct Spawner : Component {
    HookLog* log;
    bool done = false;
    void Update() override {
      if (done) return;
      done = true;
      Instantiate([this](GameObject& root) {
        root.AddComponent<Recorder>(log, "child");
      });
      log->Add("spawner", "spawned");
    }
  };
  auto* s = engine.CreateGameObject("spawner")->AddComponent<Spawner>();
  s->log = &log;
  Frames(1);
  EXPECT_EQ(log.entries, (Entries{"child.Awake", "child.OnEnable", "spawner.spawned"}));
  log.Clear();
  Frames(1);
  EXPECT_EQ(log.entries, (Entries{"child.Start", "child.Update", "child.LateUpdate"}));
}

TEST_F(Lifecycle, InactiveObjectIsNotCreatedUntilActivated) {
  GameObject* go = nullptr;
  {
    Engine::Batch batch(engine);
    go = engine.CreateGameObject("hidden");
    Add(go, "h");
    go->SetActive(false);
  }
  Frames(2);
  EXPECT_TRUE(log.entries.empty());
  go->SetActive(true);
  EXPECT_EQ(log.entries, (Entries{"h.Awake", "h.OnEnable"}));
  log.Clear();
  Frames(1);
  EXPECT_EQ(log.entries, (Entries{"h.Start", "h.Update", "h.LateUpdate"}));
}

TEST_F(Lifecycle, DeactivationDisablesChildrenAndReactivationReenablesWithoutRestart) {
  auto* parent = engine.CreateGameObject("p");
  auto* child = engine.CreateGameObject("c", &parent->transform());
  Add(parent, "p");
  Add(child, "c");
  Frames(1);
  log.Clear();
  parent->SetActive(false);
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());
  EXPECT_EQ(log.entries, (Entries{"p.OnDisable", "c.OnDisable"}));
  log.Clear();
  Frames(1);
  EXPECT_TRUE(log.entries.empty());
  parent->SetActive(true);
  Frames(1);
  EXPECT_EQ(log.entries, (Entries{"p.OnEnable", "c.OnEnable", "p.Update", "c.Update", "p.LateUpdate", "c.LateUpdate"}));
}

TEST_F(Lifecycle, DisabledComponentIsAwokenButNotStartedUntilEnabled) {
  GameObject* go = nullptr;
  Recorder* r = nullptr;
  {
    Engine::Batch batch(engine);
    go = engine.CreateGameObject("x");
    r = Add(go, "r");
    r->SetEnabled(false);
  }
  Frames(1);
  EXPECT_EQ(log.entries, (Entries{"r.Awake"}));
  log.Clear();
  r->SetEnabled(true);
  Frames(1);
  EXPECT_EQ(log.entries, (Entries{"r.OnEnable", "r.Start", "r.Update", "r.LateUpdate"}));
}

TEST_F(Lifecycle, DestroyIsDeferredToTheEndOfTheFrame) {
  struct Killer : Component {
    GameObject* victim;
    void Update() override {
      Destroy(victim);
      stillThere = victim->GetComponent<Recorder>() != nullptr;
    }
    bool stillThere = false;
  };
  auto* victim = engine.CreateGameObject("victim");
  Ref<GameObject> ref(victim);
  auto* vr = Add(victim, "v");
  (void)vr;
  auto* k = engine.CreateGameObject("killer")->AddComponent<Killer>();
  k->victim = victim;
  Frames(1);
  EXPECT_TRUE(k->stillThere);
  EXPECT_FALSE(ref);
  EXPECT_EQ(log.entries.back(), "v.OnDestroy");
  EXPECT_EQ(GameObject::Find("victim"), nullptr);
}

TEST_F(Lifecycle, DelayedDestroyFollowsScaledTime) {
  auto* go = engine.CreateGameObject("temp");
  Ref<GameObject> ref(go);
  engine.Destroy(go, 0.5f);
  Frames(29);
  EXPECT_TRUE(ref);
  Frames(2);
  EXPECT_FALSE(ref);
}

TEST_F(Lifecycle, DestroyingParentDestroysChildrenAndRefsClear) {
  auto* p = engine.CreateGameObject("p");
  auto* c = engine.CreateGameObject("c", &p->transform());
  Add(c, "c");
  Ref<GameObject> cref(c);
  Frames(1);
  log.Clear();
  engine.Destroy(p);
  Frames(1);
  EXPECT_FALSE(cref);
  // The frame still runs its updates; destruction comes at its end.
  EXPECT_EQ(log.entries, (Entries{"c.Update", "c.LateUpdate", "c.OnDisable", "c.OnDestroy"}));
  EXPECT_TRUE(engine.objects().empty());
}

TEST_F(Lifecycle, FindByTypeNameAndTagAndParentComponent) {
  struct Marker : Component {};
  auto* root = engine.CreateGameObject("Root");
  auto* mid = engine.CreateGameObject("Mid", &root->transform());
  auto* leaf = engine.CreateGameObject("Leaf", &mid->transform());
  leaf->tag = "target";
  root->AddComponent<Marker>();
  EXPECT_EQ(GameObject::Find("Leaf"), leaf);
  EXPECT_EQ(GameObject::Find("Root/Mid/Leaf"), leaf);
  EXPECT_EQ(GameObject::Find("/Mid"), nullptr);
  EXPECT_EQ(GameObject::FindWithTag("target"), leaf);
  EXPECT_NE(leaf->GetComponentInParent<Marker>(), nullptr);
  EXPECT_NE(engine.FindObjectOfType<Marker>(), nullptr);
  mid->SetActive(false);
  EXPECT_EQ(GameObject::Find("Leaf"), nullptr);
  EXPECT_EQ(GameObject::FindWithTag("target"), nullptr);
  EXPECT_EQ(engine.FindByName("Leaf", true), leaf);
}

TEST_F(Lifecycle, MessagesReachEveryComponentThatDefinesTheOperation) {
  struct Listener : Component {
    std::vector<std::string>* got;
    void Awake() override {
      DefineOperation("VehicleReachedendPoint", [this] { got->push_back("end"); });
      DefineOperation("Say", [this](const std::string& a) { got->push_back(a); });
    }
  };
  std::vector<std::string> got;
  auto* go = engine.CreateGameObject("car");
  go->AddComponent<Listener>()->got = &got;
  go->AddComponent<Listener>()->got = &got;
  EXPECT_TRUE(go->SendMessage("VehicleReachedendPoint"));
  EXPECT_TRUE(go->SendMessage("Say", "hello"));
  EXPECT_FALSE(go->SendMessage("Unknown"));
  EXPECT_EQ(got, (std::vector<std::string>{"end", "end", "hello", "hello"}));
}
