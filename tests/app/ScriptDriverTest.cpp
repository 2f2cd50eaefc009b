#include <algorithm>
#include <gtest/gtest.h>

#include <sstream>

#include "app/ScriptDriver.h"
#include "core/Engine.h"
#include "prefs/Preferences.h"

using namespace eng;

namespace {

TEST(ScriptWords, QuotesEscapesCommentsAndTheEmptyWord) {
  struct Case {
    std::string line;
    std::vector<std::string> words;
  };
  for (const Case& c : {Case{"wait 1", {"wait", "1"}}, Case{"  pref string \"\" true ", {"pref", "string", "", "true"}},
                        Case{"expect a.b == \"two words\"", {"expect", "a.b", "==", "two words"}},
                        Case{"# only a comment", {}}, Case{"key F # trailing", {"key", "F"}},
                        Case{"say \"a \\\"q\\\"\"", {"say", "a \"q\""}}}) {
    std::vector<std::string> w;
    std::string err;
    ASSERT_TRUE(SplitScriptWords(c.line, w, err)) << c.line;
    EXPECT_EQ(w, c.words) << c.line;
  }
  std::vector<std::string> w;
  std::string err;
  EXPECT_FALSE(SplitScriptWords("pref string \"open", w, err));
  EXPECT_EQ(err, "unterminated quote");
}

TEST(ExpectFields, LookupAndCompare) {
  nlohmann::json d = {{"StaticVariables", {{"iTotalCoins", 250}, {"mGameState", "GamePlay"}}},
                      {"prefs", {{"", "true"}, {"AS_GunUnlocked", "100010000000000000000000000000"}}},
                      {"ui", {{"visible", {"HUD/Fire", "HUD/Zoom"}}}}};
  ASSERT_NE(LookupField(d, "StaticVariables.iTotalCoins"), nullptr);
  EXPECT_EQ(LookupField(d, "StaticVariables.missing"), nullptr);
  ASSERT_NE(LookupField(d, "/prefs/"), nullptr);
  EXPECT_EQ(*LookupField(d, "/prefs/"), "true");
  EXPECT_EQ(*LookupField(d, "ui.visible.1"), "HUD/Zoom");
  struct Case {
    const char* field;
    const char* op;
    const char* value;
    bool result;
  };
  for (const Case& c : {Case{"StaticVariables.iTotalCoins", "==", "250", true},
                        Case{"StaticVariables.iTotalCoins", ">=", "250", true},
                        Case{"StaticVariables.iTotalCoins", "<", "250", false},
                        Case{"StaticVariables.iTotalCoins", "!=", "251", true},
                        Case{"StaticVariables.mGameState", "==", "GamePlay", true},
                        Case{"StaticVariables.mGameState", "==", "\"GamePlay\"", true},
                        Case{"StaticVariables.mGameState", "contains", "Play", true},
                        Case{"ui.visible", "contains", "HUD/Fire", true},
                        Case{"ui.visible", "contains", "HUD/Pause", false},
                        Case{"prefs.AS_GunUnlocked", "==", "100010000000000000000000000000", true}}) {
    std::string err;
    EXPECT_EQ(CompareField(*LookupField(d, c.field), c.op, c.value, err), c.result)
        << c.field << " " << c.op << " " << c.value << " " << err;
  }
}

class Driver : public ::testing::Test {
 protected:
  void SetUp() override { Preferences::OpenInMemory(); }
  void TearDown() override { Preferences::Close(); }
  ScriptDriver::Status Run(const std::string& script, std::string* message = nullptr, long* frames = nullptr) {
    Engine engine;
    std::istringstream in(script);
    ScriptDriver d(in, "t");
    while (d.status() == ScriptDriver::Status::Running && !engine.quitRequested()) {
      d.BeforeFrame(engine, 1.0 / 60);
      if (d.status() != ScriptDriver::Status::Running) break;
      engine.Step(1.0 / 60);
    }
    if (message) *message = d.message();
    if (frames) *frames = engine.frameCount();
    return d.status();
  }
};

TEST_F(Driver, WaitAndFramesAdvanceExactly) {
  long frames = 0;
  EXPECT_EQ(Run("wait 0.5\nframes 3\nexpect clock.frame == 33\n", nullptr, &frames), ScriptDriver::Status::Finished);
  EXPECT_EQ(frames, 33);
}

TEST_F(Driver, WaitCountsTheFramesOwnTimesWhenTheyVary) {
  // A window's frames: one long one (a screenshot, a stall), then short ones.
  Engine engine;
  std::istringstream in("wait 1\nexpect clock.realTime >= 1\n");
  ScriptDriver d(in, "t");
  const double dts[] = {0.05, 1.0 / 3, 0.1};
  int i = 0;
  while (d.status() == ScriptDriver::Status::Running) {
    const double dt = dts[std::min(i++, 2)];
    d.BeforeFrame(engine, dt);
    if (d.status() != ScriptDriver::Status::Running) break;
    engine.Step(dt);
  }
  EXPECT_EQ(d.status(), ScriptDriver::Status::Finished) << d.message();
  // 0.05 + 1/3 + 7 x 0.1 is the first sum past the second; a frame count taken from the first
  // frame's time would have run 20 frames (2.18 s).
  EXPECT_NEAR(engine.realTime(), 0.05 + 1.0 / 3 + 0.7, 1e-9);
}

TEST_F(Driver, PrefWritesAreSeenByExpectAndTheStore) {
  EXPECT_EQ(Run("pref int AS_TotalCoins 75\npref float F 0.5\npref string \"\" false\n"
                "expect prefs.AS_TotalCoins == 75\nexpect prefs.F == 0.5\nexpect /prefs/ == false\n"),
            ScriptDriver::Status::Finished);
  EXPECT_EQ(Preferences::GetInt("AS_TotalCoins"), 75);
  EXPECT_EQ(Preferences::GetString(""), "false");
}

TEST_F(Driver, QuitStopsTheRestOfTheScript) {
  EXPECT_EQ(Run("quit\nexpect clock.frame == 999\n"), ScriptDriver::Status::Finished);
}

TEST_F(Driver, ErrorsNameTheLineAndTheProblem) {
  struct Case {
    std::string script;
    ScriptDriver::Status status;
    std::string message;
  };
  for (const Case& c : {
           Case{"wait 1\nfly away\n", ScriptDriver::Status::BadScript, "t:2: unknown command 'fly'"},
           Case{"wait soon\n", ScriptDriver::Status::BadScript, "t:1: wait: expected SECONDS (a number >= 0)"},
           Case{"frames -1\n", ScriptDriver::Status::BadScript, "t:1: frames: expected N (a whole number >= 0)"},
           Case{"expect a ~ 1\n", ScriptDriver::Status::BadScript,
                "t:1: expect: unknown operator '~' (use == != < <= > >= contains)"},
           Case{"pref bool K 1\n", ScriptDriver::Status::BadScript,
                "t:1: pref: type must be int, float or string, not 'bool'"},
           Case{"pref int K 9999999999\n", ScriptDriver::Status::BadScript,
                "t:1: pref int: '9999999999' is not a 32-bit integer"},
           Case{"pref string K \"x\n", ScriptDriver::Status::BadScript, "t:1: unterminated quote"},
           Case{"\n\nexpect nothing.here == 1\n", ScriptDriver::Status::Failed,
                "t:3: expect: no field 'nothing.here' in the dump"},
           Case{"expect clock.frame == 5\n", ScriptDriver::Status::Failed,
                "t:1: expect clock.frame == 5 failed: actual 0"},
       }) {
    std::string message;
    EXPECT_EQ(Run(c.script, &message), c.status) << c.script;
    EXPECT_EQ(message, c.message) << c.script;
  }
}

TEST_F(Driver, ModuleCommandsCanTakeFrames) {
  int calls = 0;
  ScriptCommands::Register("hold3", "hold3", [&calls](const std::vector<std::string>&) {
    auto left = std::make_shared<int>(3);
    CommandResult r;
    r.untilDone = [left, &calls] {
      ++calls;
      return (*left)-- <= 0;
    };
    return r;
  });
  ScriptCommands::Register("nope", "nope", [](const std::vector<std::string>&) {
    return CommandResult::Fail("nope: control 'X' is missing");
  });
  long frames = 0;
  EXPECT_EQ(Run("hold3\n", nullptr, &frames), ScriptDriver::Status::Finished);
  EXPECT_EQ(frames, 3);
  std::string message;
  EXPECT_EQ(Run("frames 1\nnope\n", &message), ScriptDriver::Status::Failed);
  EXPECT_EQ(message, "t:2: nope: control 'X' is missing");
}

}  // namespace
