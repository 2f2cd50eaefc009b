/*
 * Checks the script commands that feed mouse, touch, key and drag input to the engine, from
 * reading their arguments to what Input reports in a frame. A test either calls a command's
 * handler directly through Run, or lets a ScriptDriver play a whole script through RunScript,
 * which a drag needs because it spans several frames. Either way the input shows only after an
 * engine step, so each check of Input follows one. One test uses an engine without an input
 * system, where the commands must fail with a message.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "app/ScriptDriver.h"
#include "core/ScriptCommands.h"
#include "input/Input.h"
#include "input/InputCommands.h"
#include "runtime/StandardServices.h"

using namespace eng;

namespace {

// The engine is declared before the input pointer because members are initialised in that order
// and AddStandardServices needs a built engine. Each test registers the commands anew, so
// registering them repeatedly must do no harm.
struct InputCommandsTest : ::testing::Test {
  Engine engine;
  InputSystem* input = AddStandardServices(engine).input;
  InputCommandsTest() { RegisterInputCommands(); }

  // Calls the handler without a driver, so the error comes back without a script name and line
  // number. An unknown command becomes a failed result, not a null dereference.
  CommandResult Run(const std::string& cmd, std::vector<std::string> args) {
    const ScriptCommands::Entry* e = ScriptCommands::Find(cmd);
    if (!e) return CommandResult::Fail("no command " + cmd);
    return e->handler(args);
  }
  // Runs `frames` frames the way the program does: the driver before each frame, then the frame.
  template <class PerFrame>
  ScriptDriver::Status RunScript(const std::string& text, int frames, PerFrame perFrame) {
    // All the frames are run even if the script finishes or fails early, so a caller can also look
    // at the frames after its end.
    std::istringstream in(text);
    ScriptDriver driver(in, "test.script");
    for (int i = 0; i < frames; ++i) {
      driver.BeforeFrame(engine, 1.0 / 60);
      engine.Step(1.0 / 60);
      perFrame();
    }
    // The driver is local, so its message is copied to the fixture for the caller to read.
    lastMessage = driver.message();
    return driver.status();
  }
  std::string lastMessage;
};

TEST_F(InputCommandsTest, MouseTouchAndKeyCommandsFeedTheNextFrame) {
  ASSERT_TRUE(Run("mouse", {"down", "300", "200"}).ok);
  ASSERT_TRUE(Run("touch", {"down", "2", "40.5", "60"}).ok);
  ASSERT_TRUE(Run("key", {"back"}).ok);
  engine.Step(1.0 / 60);
  EXPECT_TRUE(Input::MousePressed(0));
  EXPECT_EQ(Input::mousePosition(), Vec2(300, 200));
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::TouchAt(0).fingerId, 2);
  EXPECT_EQ(Input::TouchAt(0).position, Vec2(40.5f, 60));
  EXPECT_TRUE(Input::KeyPressed(KeyId::Escape));

  // Without a button number the command means button 0, so this releases the first press while the
  // next line presses button 1 in the same frame.
  ASSERT_TRUE(Run("mouse", {"up", "310", "200"}).ok);
  ASSERT_TRUE(Run("mouse", {"down", "5", "5", "1"}).ok);
  ASSERT_TRUE(Run("touch", {"move", "2", "50", "60"}).ok);
  engine.Step(1.0 / 60);
  EXPECT_TRUE(Input::MouseReleased(0));
  EXPECT_TRUE(Input::MousePressed(1));
  // The finger went from x 40.5 to 50, which gives 9.5.
  EXPECT_EQ(Input::TouchAt(0).deltaPosition, Vec2(9.5f, 0));
  // The command "key back" gave no action, so it stands for a press and a release; the release
  // lands one frame after the press.
  EXPECT_TRUE(Input::KeyReleased(KeyId::Escape));

  // With "down" the key stays held until an "up" command. The name is read without regard to case,
  // as the "z" below shows.
  ASSERT_TRUE(Run("key", {"Z", "down"}).ok);
  engine.Step(1.0 / 60);
  engine.Step(1.0 / 60);
  EXPECT_TRUE(Input::KeyHeld(KeyId::Z));
  ASSERT_TRUE(Run("key", {"z", "up"}).ok);
  engine.Step(1.0 / 60);
  EXPECT_TRUE(Input::KeyReleased(KeyId::Z));
}

TEST_F(InputCommandsTest, DragPressesMovesAlongTheLineEachFrameAndReleases) {
  struct Seen {
    bool down, held, up;
    Vec2 pos;
  };
  std::vector<Seen> frames;
  bool fSeen = false;
  auto status = RunScript("drag 100 200 400 260 0.1\nkey F\n", 20, [&] {
    frames.push_back({Input::MousePressed(0), Input::MouseHeld(0), Input::MouseReleased(0),
                      Input::mousePosition()});
    // The frame was stored just above, so a size of 7 means the seventh frame. F is pressed in the
    // frame that releases the drag: the driver holds the next line back until the drag is done.
    if (Input::KeyPressed(KeyId::F)) fSeen = frames.size() == 7;  // right after the drag
  });
  EXPECT_EQ(status, ScriptDriver::Status::Finished) << lastMessage;
  // 0.1 s at 1/60 s a frame: pressed in frame 1, six steps along the line, released in frame 7.
  ASSERT_GE(frames.size(), 8u);
  EXPECT_TRUE(frames[0].down);
  EXPECT_EQ(frames[0].pos, Vec2(100, 200));
  for (int i = 1; i < 6; ++i) {
    EXPECT_TRUE(frames[i].held && !frames[i].down && !frames[i].up) << "frame " << i + 1;
    // 300 units across and 60 down in six steps make 50 and 10 a frame, so frame 2 is at (150,
    // 210) and frame 6 at (350, 250).
    EXPECT_NEAR(frames[i].pos.x, 100 + 50.f * i, 1e-3) << "frame " << i + 1;
    EXPECT_NEAR(frames[i].pos.y, 200 + 10.f * i, 1e-3) << "frame " << i + 1;
  }
  EXPECT_TRUE(frames[6].up);
  EXPECT_EQ(frames[6].pos, Vec2(400, 260));
  EXPECT_FALSE(frames[7].held || frames[7].up);
  EXPECT_TRUE(fSeen);
}

// With no time to fill there are no steps between, but the press and the release still take a
// frame each, and the pointer ends at the second point.
TEST_F(InputCommandsTest, AZeroLengthDragIsAClick) {
  std::vector<std::pair<bool, bool>> downUp;
  RunScript("drag 10 10 20 20 0\n", 3, [&] {
    downUp.emplace_back(Input::MousePressed(0), Input::MouseReleased(0));
  });
  ASSERT_GE(downUp.size(), 2u);
  EXPECT_EQ(downUp[0], std::make_pair(true, false));
  EXPECT_EQ(downUp[1], std::make_pair(false, true));
  EXPECT_EQ(Input::mousePosition(), Vec2(20, 20));
}

TEST_F(InputCommandsTest, BadArgumentsFailNamingTheProblem) {
  struct Case {
    const char* cmd;
    std::vector<std::string> args;
    const char* error;  // a part of the message
  };
  // Numbers must use up the whole argument and be finite, which is why "2px" and "inf" are
  // refused. Only a part of each message is compared, so the rest of the wording may change.
  for (const Case& c : {
           Case{"mouse", {}, "mouse: expected down|move|up X Y"},
           Case{"mouse", {"down", "1"}, "mouse: expected down|move|up X Y"},
           Case{"mouse", {"press", "1", "2"}, "got 'press'"},
           Case{"mouse", {"down", "x", "2"}, "mouse: X and Y must be numbers"},
           Case{"mouse", {"down", "1", "2px"}, "mouse: X and Y must be numbers"},
           Case{"mouse", {"down", "1", "inf"}, "mouse: X and Y must be numbers"},
           Case{"mouse", {"down", "1", "2", "3"}, "BUTTON must be 0, 1 or 2"},
           Case{"mouse", {"move", "1", "2", "0"}, "move takes no button"},
           Case{"touch", {"down", "1", "2"}, "touch: expected down|move|up ID X Y"},
           Case{"touch", {"down", "a", "1", "2"}, "ID must be a whole number"},
           Case{"touch", {"down", "-1", "1", "2"}, "ID must be a whole number"},
           Case{"touch", {"lift", "1", "1", "2"}, "got 'lift'"},
           Case{"touch", {"up", "1", "1", "y"}, "touch: X and Y must be numbers"},
           Case{"drag", {"1", "2", "3", "4"}, "drag: expected X1 Y1 X2 Y2 SECONDS"},
           Case{"drag", {"1", "2", "3", "four", "1"}, "drag: 'four' is not a number"},
           Case{"drag", {"1", "2", "3", "4", "-1"}, "SECONDS must not be negative"},
           Case{"key", {}, "key: expected NAME"},
           Case{"key", {"Q"}, "key: unknown key 'Q'"},
           Case{"key", {"F", "hold"}, "got 'hold'"},
       }) {
    CommandResult r = Run(c.cmd, c.args);
    EXPECT_FALSE(r.ok) << c.cmd;
    EXPECT_NE(r.error.find(c.error), std::string::npos) << c.cmd << ": " << r.error;
  }
  // A frame is run first, so that an event queued in spite of a failure would show as a held
  // button.
  engine.Step(1.0 / 60);
  EXPECT_EQ(input->pendingEvents(), 0u);
  EXPECT_FALSE(Input::MouseHeld(0));

  // Through the driver, the failure names the line.
  EXPECT_EQ(RunScript("mouse move 1 1\nkey Q\n", 3, [] {}), ScriptDriver::Status::Failed);
  // The first line of the script is valid, so the number 2 shows that the driver counts lines and
  // stops at the one that failed.
  EXPECT_EQ(lastMessage, "test.script:2: key: unknown key 'Q' (F, Z, Escape or back, Space, Return, LeftControl, P, R, F11)");
}

TEST(InputCommandsNoSystem, CommandsFailWithoutAnInputSystem) {
  Engine engine;
  RegisterInputCommands();
  // The argument is a valid one, so only the missing input system can make this fail.
  CommandResult r = ScriptCommands::Find("key")->handler({"F"});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "key: no input system in the engine");
}

TEST_F(InputCommandsTest, DumpShowsHeldInputAndTouches) {
  Run("mouse", {"down", "3", "4"});
  Run("key", {"P", "down"});
  Run("touch", {"down", "1", "5", "6"});
  // The dump is built right after one step, because the touch is in its Began phase for that frame
  // only.
  engine.Step(1.0 / 60);
  nlohmann::json d = StateDump::Build()["input"];
  EXPECT_EQ(d["mouse"]["x"], 3);
  EXPECT_EQ(d["mouseButtons"], nlohmann::json::array({0}));
  EXPECT_EQ(d["keys"], nlohmann::json::array({"P"}));
  EXPECT_EQ(d["touches"][0]["phase"], "Began");
  EXPECT_EQ(d["screen"]["width"], 1280);
}

}  // namespace
