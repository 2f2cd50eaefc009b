/*
 * Checks how scenes replace one another, by direct load and by background load. SetUp registers
 * two scenes whose builders create their objects only when a load is carried out. LoadScene merely
 * asks for the change and a later Step makes it, so the tests run a frame before looking. A
 * background load returns an operation that reports progress and completion.
 */
#include <gtest/gtest.h>

#include "Recorder.h"

using namespace eng;

namespace {

class Scenes : public ::testing::Test, public EngineFixture {
 protected:
  void SetUp() override {
    engine.RegisterScene("Start", 0, [this] {
      auto* svc = engine.CreateObject("Services");
      svc->AddComponent<Recorder>(&log, "svc");
      // Marks the object inside the builder, so it is already exempt when the next load clears the
      // scene.
      engine.KeepAcrossLoads(svc);
      engine.CreateObject("StartOnly");
    });
    engine.RegisterScene("MenuScene", 1, [this] {
      auto* m = engine.CreateObject("Menu");
      m->AddComponent<Recorder>(&log, "menu");
    });
  }
};

TEST_F(Scenes, KeptAliveObjectsSurviveALoadAndOthersGo) {
  engine.LoadScene(0);
  // The first frame ends with the load, and the second lets the new objects run.
  Frames(2);
  ASSERT_NE(SceneObject::Find("StartOnly"), nullptr);
  Ref<SceneObject> svc(SceneObject::Find("Services"));
  // Drops the service's own first OnCreated, so that one found later could only mean a second
  // creation.
  log.Clear();
  std::vector<std::string> loaded;
  // Added after the Start load, so loaded names only the second scene.
  engine.AddSceneLoadedHandler([&](const SceneInfo& s) { loaded.push_back(s.name); });
  engine.LoadScene("MenuScene");
  Frames(1);
  EXPECT_TRUE(svc);
  EXPECT_EQ(SceneObject::Find("StartOnly"), nullptr);
  EXPECT_NE(SceneObject::Find("Menu"), nullptr);
  EXPECT_EQ(engine.activeScene().name, "MenuScene");
  EXPECT_EQ(engine.activeScene().buildIndex, 1);
  EXPECT_EQ(loaded, std::vector<std::string>{"MenuScene"});
  // The service kept running through the load and was not created again.
  for (auto& e : log.entries) EXPECT_NE(e, "svc.OnCreated");
}

TEST_F(Scenes, RunTimeObjectsBelongToTheActiveScene) {
  engine.LoadScene(0);
  Frames(1);
  // Made outside a builder, yet it goes with the Start scene, because that was active when it was
  // created.
  engine.CreateObject("Spawned");
  engine.LoadScene(1);
  Frames(1);
  EXPECT_EQ(SceneObject::Find("Spawned"), nullptr);
}

TEST_F(Scenes, AsyncLoadReportsProgressThenActivatesWhenAllowed) {
  auto op = engine.LoadSceneInBackground("MenuScene");
  ASSERT_TRUE(op);
  // Holds the new scene back: progress climbs to 0.9 and stays there, and the Menu object does not
  // exist until this is set to true.
  op->activationAllowed = false;
  std::vector<float> progress;
  for (int i = 0; i < 6; ++i) {
    Frames(1);
    progress.push_back(op->progress());
  }
  EXPECT_FALSE(op->isDone());
  // Equal neighbours count as sorted, so progress may rest at 0.9 but must not fall.
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_FLOAT_EQ(progress.back(), 0.9f);
  EXPECT_EQ(SceneObject::Find("Menu"), nullptr);
  op->activationAllowed = true;
  Frames(1);
  EXPECT_TRUE(op->isDone());
  EXPECT_NE(SceneObject::Find("Menu"), nullptr);
}

TEST_F(Scenes, AsyncLoadRunsItsStepsOneAFrameAndReportsTheirShare) {
  std::vector<std::string> ran;
  engine.RegisterScene(
      "City", 2, [&] { ran.push_back("build"); },
      [&] {
        // Four steps share the 0.9 that comes before activation, 0.225 each. They run one a frame,
        // and the builder follows in the fifth frame, when the load is done.
        return std::vector<Engine::LoadStep>{[&] { ran.push_back("a"); }, [&] { ran.push_back("b"); },
                                             [&] { ran.push_back("c"); }, [&] { ran.push_back("d"); }};
      });
  engine.LoadScene("City");  // a direct load runs no steps
  Frames(1);
  EXPECT_EQ(ran, std::vector<std::string>{"build"});
  ran.clear();
  auto op = engine.LoadSceneInBackground("City");
  ASSERT_TRUE(op);
  EXPECT_TRUE(ran.empty()) << "the steps run in the frames that follow";
  std::vector<float> progress;
  for (int i = 0; i < 4; ++i) {
    Frames(1);
    progress.push_back(op->progress());
    EXPECT_EQ(ran.size(), size_t(i + 1));
  }
  const float expected[] = {0.225f, 0.45f, 0.675f, 0.9f};
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(progress[size_t(i)], expected[i]) << i;
  EXPECT_FALSE(op->isDone());
  Frames(1);
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c", "d", "build"}));
}

TEST_F(Scenes, UnknownSceneIsAnErrorAndNothingChanges) {
  // Loads a real scene first, so that there is an active scene the failed requests could wrongly
  // replace.
  engine.LoadScene(1);
  Frames(1);
  Log::Capture cap;
  EXPECT_FALSE(engine.LoadScene("Nowhere"));
  EXPECT_FALSE(engine.LoadSceneInBackground("Nowhere"));
  // An index that was never registered is refused in the same way as an unknown name.
  EXPECT_FALSE(engine.LoadScene(9));
  Frames(1);
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "Nowhere"));
  EXPECT_EQ(engine.activeScene().name, "MenuScene");
}

TEST_F(Scenes, AwaitingALoadFromARoutineOfAKeptObject) {
  struct Loader : Component {
    bool resumed = false;
    Routine Go() {
      auto op = SceneLoader::LoadSceneInBackground("MenuScene");
      co_await WaitFor(op);
      resumed = true;
    }
  };
  auto* go = engine.CreateObject("Loader");
  // Needed for the wait to end: without it the load would remove the object, and its routine with
  // it, before resumed is set.
  engine.KeepAcrossLoads(go);
  auto* l = go->AddComponent<Loader>();
  l->StartRoutine(l->Go());
  // Eight frames leave room for the load's progress, its activation and the resumption of the
  // routine.
  Frames(8);
  EXPECT_TRUE(l->resumed);
  EXPECT_EQ(engine.activeScene().name, "MenuScene");
}

}  // namespace
