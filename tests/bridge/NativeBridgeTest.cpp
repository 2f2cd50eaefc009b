/*
 * Exercises both directions of the native bridge inside a running engine. Calls go out by class
 * and method name to a registered NativeClass, which checks its arguments and returns a value or
 * throws BridgeError; the bridge counts failures as well as calls. Messages come in by object and
 * operation name, wait in the bridge, and reach a component's operation when the engine steps. The
 * bridge belongs to the current engine, so registered classes do not carry over to the next one.
 */
#include <gtest/gtest.h>

#include <thread>

#include "bridge/NativeBridge.h"
#include "core/Component.h"
#include "core/Engine.h"
#include "core/Log.h"

using namespace eng;
using namespace eng::bridge;

namespace {

class Toaster : public NativeClass {
 public:
  std::vector<std::string> shown;
  Value CallStatic(std::string_view method, const Arguments& args) override {
    if (method == "ShowToastMessage") {
      // The count is checked before argument 0 is read, so an empty list is reported as "expected
      // 1 argument, got 0".
      ExpectArguments(method, args, 1);
      shown.push_back(TextArgument(method, args, 0));
      return {};
    }
    // Accepts a double that holds a whole number: 3.0 gives 6, while 2.5 is refused.
    if (method == "Twice") return IntArgument(method, args, 0) * 2;
    throw BridgeError("no method " + std::string(method));
  }
};

class Listener : public Component {
 public:
  std::vector<std::string>* got = nullptr;
  void OnCreated() override {
    // The lambda reads got when a message arrives, so the pointer may be set after OnCreated has
    // run, but must be set before the frame that delivers.
    DefineOperation("zarvohideWebView", [this](const std::string& s) { got->push_back("hide:" + s); });
  }
};

struct Bridge : ::testing::Test {
  Engine engine;
  void Frames(int n = 1) {
    for (int i = 0; i < n; ++i) engine.Step(1.0 / 60);
  }
};

TEST_F(Bridge, CallsRegisteredClassesAndRecordsEachCall) {
  auto toaster = std::make_shared<Toaster>();
  NativeBridge::Get().RegisterClass("com.example.Toaster", toaster);
  NativeBridge::Get().CallStatic("com.example.Toaster", "ShowToastMessage", {std::string("hello")});
  EXPECT_EQ(std::get<int64_t>(NativeBridge::Get().CallStatic("com.example.Toaster", "Twice", {3.0})), 6);
  ASSERT_EQ(toaster->shown, std::vector<std::string>{"hello"});
  ASSERT_EQ(NativeBridge::Get().recentCalls().size(), 2u);
  EXPECT_EQ(NativeBridge::Get().recentCalls()[0].arguments, "hello");
  EXPECT_EQ(NativeBridge::Get().callCount(), 2u);
}

TEST_F(Bridge, MissingClassesMethodsAndBadArgumentsThrow) {
  NativeBridge::Get().RegisterClass("T", std::make_shared<Toaster>());
  struct Case {
    const char* cls;
    const char* method;
    Arguments args;
    const char* what;
  };
  const Case cases[] = {
      {"Nope", "ShowToastMessage", {std::string("x")}, "no native class \"Nope\""},
      {"T", "Unknown", {}, "no method Unknown"},
      {"T", "ShowToastMessage", {}, "ShowToastMessage: expected 1 argument, got 0"},
      {"T", "ShowToastMessage", {int64_t{4}}, "ShowToastMessage: argument 1 is not text"},
      {"T", "Twice", {2.5}, "Twice: argument 1 is not a whole number"},
  };
  for (const auto& c : cases) {
    try {
      NativeBridge::Get().CallStatic(c.cls, c.method, c.args);
      ADD_FAILURE() << c.method << " did not throw";
    } catch (const BridgeError& e) {
      EXPECT_STREQ(e.what(), c.what);
    }
  }
  // A failure is counted whether the class is missing or the class itself throws, so the count
  // equals the number of rows.
  EXPECT_EQ(NativeBridge::Get().failedCallCount(), std::size(cases));
}

TEST_F(Bridge, MessagesFromAnotherThreadArriveOnTheMainThreadAtTheNextFrame) {
  std::vector<std::string> got;
  auto* go = engine.CreateObject("WebViewController");
  go->AddComponent<Listener>()->got = &got;
  Frames();
  std::thread t([] { NativeBridge::Get().PostMessage("WebViewController", "zarvohideWebView", "x"); });
  t.join();
  // The join means the post has finished, so an empty list here shows that delivery waits for the
  // next frame.
  EXPECT_TRUE(got.empty());
  Frames();
  EXPECT_EQ(got, std::vector<std::string>{"hide:x"});
  EXPECT_EQ(NativeBridge::Get().deliveredMessages(), 1u);
}

TEST_F(Bridge, AMessageForAMissingOrInactiveObjectIsDroppedWithAWarning) {
  std::vector<std::string> got;
  auto* go = engine.CreateObject("WebViewController");
  go->AddComponent<Listener>()->got = &got;
  Frames();
  go->SetActive(false);
  NativeBridge::Get().PostMessage("WebViewController", "zarvohideWebView", "");
  NativeBridge::Get().PostMessage("Nobody", "zarvohideWebView", "");
  Frames();
  EXPECT_TRUE(got.empty());
  // Both messages count: the one for an object that exists but is inactive, and the one for a name
  // no object has.
  EXPECT_EQ(NativeBridge::Get().droppedMessages(), 2u);
}

TEST_F(Bridge, TheActivityIsThePlatformsAndMissingOneThrows) {
  EXPECT_THROW(NativeBridge::Get().CurrentActivity(), BridgeError);
  std::vector<std::string> calls;
  NativeBridge::Get().SetActivity(std::make_shared<CallbackActivity>(
      [&](bool b) { calls.push_back(b ? "back:true" : "back:false"); }, [&] { calls.push_back("finish"); }));
  NativeBridge::Get().CurrentActivity().MoveTaskToBack(true);
  NativeBridge::Get().CurrentActivity().Finish();
  EXPECT_EQ(calls, (std::vector<std::string>{"back:true", "finish"}));
}

TEST(BridgePerEngine, ANewEngineStartsWithoutClasses) {
  {
    Engine e;
    NativeBridge::Get().RegisterClass("T", std::make_shared<Toaster>());
  }
  Engine e2;
  // Find looks without creating, while Get makes a bridge if there is none, so Find has to be
  // asked first.
  EXPECT_EQ(NativeBridge::Find(), nullptr);
  EXPECT_FALSE(NativeBridge::Get().HasClass("T"));
}

}  // namespace
