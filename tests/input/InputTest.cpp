/*
 * Checks how queued mouse, key and touch events become the state that Input reports for a frame,
 * along with the screen settings and key names. Tests queue events on the InputSystem, run a frame
 * and then read the static Input functions; queued events do not show before that frame. The rule
 * behind many cases is that a press and a release of the same button, key or finger never share a
 * frame: the later event waits, and so does everything queued after it. Bad events are logged and
 * dropped without disturbing the state.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/Log.h"
#include "input/Input.h"
#include "runtime/StandardServices.h"

using namespace eng;

namespace {

// Each test gets its own engine and input system, so held buttons and touches do not carry over.
// The engine must stay declared first, since the input pointer is initialised from it.
struct InputTest : ::testing::Test {
  Engine engine;
  InputSystem* input = AddStandardServices(engine).input;
  void Frame() { engine.Step(1.0 / 60); }
};

// One pressable source read through its own Get*Down / Get* / Get*Up.
struct Source {
  const char* name;
  // These only queue an event on the given system; the flags below are read after a frame has
  // applied it.
  std::function<void(InputSystem&)> press, release;
  std::function<bool()> down, held, up;
};

// Fire1 appears twice because both the left mouse button and the left Control key drive it, and
// each must give the same flags as a plain button or key.
std::vector<Source> Sources() {
  return {
      {"mouse 0", [](InputSystem& s) { s.MouseDown(10, 10, 0); }, [](InputSystem& s) { s.MouseUp(10, 10, 0); },
       [] { return Input::MousePressed(0); }, [] { return Input::MouseHeld(0); },
       [] { return Input::MouseReleased(0); }},
      {"mouse 1", [](InputSystem& s) { s.MouseDown(10, 10, 1); }, [](InputSystem& s) { s.MouseUp(10, 10, 1); },
       [] { return Input::MousePressed(1); }, [] { return Input::MouseHeld(1); },
       [] { return Input::MouseReleased(1); }},
      {"key F", [](InputSystem& s) { s.KeyDown(KeyId::F); }, [](InputSystem& s) { s.KeyUp(KeyId::F); },
       [] { return Input::KeyPressed(KeyId::F); }, [] { return Input::KeyHeld(KeyId::F); },
       [] { return Input::KeyReleased(KeyId::F); }},
      {"Fire1 by mouse", [](InputSystem& s) { s.MouseDown(10, 10); }, [](InputSystem& s) { s.MouseUp(10, 10); },
       [] { return Input::ButtonPressed("Fire1"); }, [] { return Input::ButtonHeld("Fire1"); },
       [] { return Input::ButtonReleased("Fire1"); }},
      {"Fire1 by ctrl", [](InputSystem& s) { s.KeyDown(KeyId::LeftControl); },
       [](InputSystem& s) { s.KeyUp(KeyId::LeftControl); }, [] { return Input::ButtonPressed("Fire1"); },
       [] { return Input::ButtonHeld("Fire1"); }, [] { return Input::ButtonReleased("Fire1"); }},
  };
}

// What happens before each frame: p = press, r = release, "" = nothing; and the expected
// down/held/up flags during that frame.
struct FrameCase {
  const char* events;
  bool down, held, up;
};

// Queues the events of each case, runs one frame and compares the three flags. The state carries
// over from one call to the next, so a sequence has to end with its source released and all flags
// off, or the following one starts wrong.
void RunFrames(InputTest& t, const Source& s, std::initializer_list<FrameCase> frames, const char* label) {
  int n = 0;
  for (const FrameCase& f : frames) {
    // Any letter other than 'p' counts as a release, so a mistyped event would not be reported.
    for (const char* e = f.events; *e; ++e) (*e == 'p' ? s.press : s.release)(*t.input);
    t.Frame();
    ++n;
    EXPECT_EQ(s.down(), f.down) << s.name << ", " << label << ", frame " << n;
    EXPECT_EQ(s.held(), f.held) << s.name << ", " << label << ", frame " << n;
    EXPECT_EQ(s.up(), f.up) << s.name << ", " << label << ", frame " << n;
  }
}

TEST_F(InputTest, PressHoldReleaseLastExactlyOneFrameEach) {
  for (const Source& s : Sources()) {
    // The frame of the press counts as held too, while the frame of the release does not.
    RunFrames(*this, s, {{"", 0, 0, 0}, {"p", 1, 1, 0}, {"", 0, 1, 0}, {"", 0, 1, 0}, {"r", 0, 0, 1}, {"", 0, 0, 0}},
              "slow press");
    // Press and release between two frames: nothing is lost.
    RunFrames(*this, s, {{"pr", 1, 1, 0}, {"", 0, 0, 1}, {"", 0, 0, 0}}, "click between frames");
    // Two whole clicks queued at once take four frames.
    RunFrames(*this, s, {{"prpr", 1, 1, 0}, {"", 0, 0, 1}, {"", 1, 1, 0}, {"", 0, 0, 1}, {"", 0, 0, 0}},
              "double click between frames");
    // A repeated press while held, or a release while up, changes nothing.
    RunFrames(*this, s, {{"p", 1, 1, 0}, {"p", 0, 1, 0}, {"r", 0, 0, 1}, {"r", 0, 0, 0}}, "repeats");
  }
}

TEST_F(InputTest, KeyPressIsDownThisFrameAndUpTheNext) {
  // One call queues both the press and the release, which the following frames show one after the
  // other.
  input->KeyPress(KeyId::Escape);
  EXPECT_FALSE(Input::KeyPressed(KeyId::Escape));  // nothing takes effect before the frame
  Frame();
  EXPECT_TRUE(Input::KeyPressed(KeyId::Escape));
  // The Cancel button is driven by Escape, so one key press is seen under both names.
  EXPECT_TRUE(Input::ButtonPressed("Cancel"));
  EXPECT_FALSE(Input::KeyPressed(KeyId::F));
  Frame();
  EXPECT_TRUE(Input::KeyReleased(KeyId::Escape));
  EXPECT_FALSE(Input::KeyHeld(KeyId::Escape));
  Frame();
  EXPECT_FALSE(Input::KeyReleased(KeyId::Escape));
  EXPECT_EQ(input->pendingEvents(), 0u);
}

TEST_F(InputTest, EventsAfterADeferredOneKeepTheirOrder) {
  // The release waits for the next frame, and so does the move queued after it.
  input->MouseDown(1, 1);
  input->MouseUp(2, 2);
  input->MouseMove(3, 3);
  Frame();
  // The position is still that of the press. Letting the move overtake the waiting release would
  // give (3, 3) here.
  EXPECT_EQ(Input::mousePosition(), Vec2(1, 1));
  EXPECT_TRUE(Input::MousePressed(0));
  Frame();
  EXPECT_TRUE(Input::MouseReleased(0));
  // The release and the move are applied in the same frame, in order, so the later position is the
  // one left.
  EXPECT_EQ(Input::mousePosition(), Vec2(3, 3));
}

TEST_F(InputTest, TwoFingersKeepTheirIdsPhasesAndDeltas) {
  // Looks a finger up by id, because its index changes when an earlier finger is lifted. It gives
  // null for a finger that is not reported.
  auto find = [](int id) -> const Touch* {
    for (const Touch& t : Input::touches())
      if (t.fingerId == id) return &t;
    return nullptr;
  };
  input->TouchDown(7, 100, 100);
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::TouchAt(0).fingerId, 7);
  EXPECT_EQ(Input::TouchAt(0).phase, TouchPhase::Began);
  EXPECT_EQ(Input::TouchAt(0).deltaPosition, Vec2(0));

  input->TouchMove(7, 110, 95);
  input->TouchDown(3, 500, 300);
  Frame();
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::TouchAt(0).fingerId, 7);  // in the order they went down, not by id
  EXPECT_EQ(Input::TouchAt(1).fingerId, 3);
  EXPECT_EQ(find(7)->phase, TouchPhase::Moved);
  EXPECT_EQ(find(7)->position, Vec2(110, 95));
  // From (100, 100) to (110, 95) is 10 across and -5 down the y values.
  EXPECT_EQ(find(7)->deltaPosition, Vec2(10, -5));
  EXPECT_EQ(find(3)->phase, TouchPhase::Began);

  // Several moves in one frame: the delta is since the previous frame.
  input->TouchMove(3, 510, 300);
  // Only the last position counts against the previous frame: from (500, 300) to (520, 310) gives
  // (20, 10), not the (10, 10) of the last move alone.
  input->TouchMove(3, 520, 310);
  Frame();
  // Finger 7 had no event in this frame, so its phase and delta are reset and do not repeat the
  // last move.
  EXPECT_EQ(find(7)->phase, TouchPhase::Stationary);
  EXPECT_EQ(find(7)->deltaPosition, Vec2(0));
  EXPECT_EQ(find(3)->phase, TouchPhase::Moved);
  EXPECT_EQ(find(3)->deltaPosition, Vec2(20, 10));

  // The lift carries a position of its own, which still counts as movement: 112 - 110 = 2. The
  // finger stays in the list for this one frame so that its Ended phase can be read.
  input->TouchUp(7, 112, 95);
  Frame();
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(find(7)->phase, TouchPhase::Ended);
  EXPECT_EQ(find(7)->deltaPosition, Vec2(2, 0));
  EXPECT_EQ(find(3)->phase, TouchPhase::Stationary);

  Frame();  // the lifted finger is gone; the other keeps its id at a new index
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::TouchAt(0).fingerId, 3);
  EXPECT_EQ(find(7), nullptr);

  // The same finger id can go down again once it has gone.
  input->TouchDown(7, 1, 1);
  Frame();
  ASSERT_NE(find(7), nullptr);
  EXPECT_EQ(find(7)->phase, TouchPhase::Began);
}

TEST_F(InputTest, ATapBetweenFramesBeginsThenEnds) {
  input->TouchDown(0, 50, 60);
  input->TouchUp(0, 50, 60);
  input->TouchDown(0, 70, 80);  // a second tap of the same finger waits its turn
  std::vector<TouchPhase> phases;
  for (int i = 0; i < 4; ++i) {
    Frame();
    // The count stays at 1 throughout: the second tap starts only after the first has been
    // reported as ended, so the same id is never listed twice.
    ASSERT_EQ(Input::touchCount(), 1) << "frame " << i + 1;
    phases.push_back(Input::TouchAt(0).phase);
  }
  // The second tap is never lifted, so the fourth frame finds it resting.
  EXPECT_EQ(phases, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Ended, TouchPhase::Began,
                                             TouchPhase::Stationary}));
  EXPECT_EQ(Input::TouchAt(0).position, Vec2(70, 80));
}

TEST_F(InputTest, WithoutMultiTouchOnlyTheFirstFingerIsReported) {
  Input::SetMultiTouchEnabled(false);
  EXPECT_FALSE(Input::multiTouchEnabled());
  input->TouchDown(4, 10, 10);
  input->TouchDown(5, 20, 20);
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::TouchAt(0).fingerId, 4);

  input->TouchUp(4, 10, 10);
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::TouchAt(0).phase, TouchPhase::Ended);
  Frame();  // the second finger, still down, is not promoted
  // Finger 5 went down while another was tracked, and it stays unreported until it is lifted.
  EXPECT_EQ(Input::touchCount(), 0);

  input->TouchUp(5, 20, 20);
  // Two frames are run so that the lifted finger is fully gone before the next one goes down.
  Frame();
  Frame();
  input->TouchDown(6, 30, 30);  // with no finger down, the next one is the first again
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::TouchAt(0).fingerId, 6);

  Input::SetMultiTouchEnabled(true);
  input->TouchDown(8, 40, 40);
  Frame();
  // Fingers 6 and 8 are both listed; switching multi-touch back on keeps the finger already down.
  EXPECT_EQ(Input::touchCount(), 2);
}

TEST_F(InputTest, BadEventsAreLoggedAndIgnored) {
  // The capture covers both the queuing and the frame, so the checks below do not depend on which
  // of the two logs the warning.
  Log::Capture log;
  input->TouchMove(9, 1, 1);
  input->TouchUp(9, 1, 1);
  input->TouchDown(1, 1, 1);
  input->TouchDown(1, 2, 2);
  input->MouseDown(0, 0, 5);
  input->MouseMove(NAN, 3);
  input->KeyDown(KeyId::None);
  Frame();
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "touch move for finger 9, which is not down"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "touch up for finger 9, which is not down"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "finger 1, which is already down"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "mouse button 5"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "not a number"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "not a key"));
  ASSERT_EQ(Input::touchCount(), 1);
  // The second press of finger 1 asked for (2, 2); staying at (1, 1) shows that it was dropped and
  // did not move the touch.
  EXPECT_EQ(Input::TouchAt(0).position, Vec2(1, 1));
  EXPECT_EQ(Input::mousePosition(), Vec2(0, 0));

  // An index out of range is logged and gives a default touch, so the caller gets a value and no
  // exception.
  Touch none = Input::TouchAt(3);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "index 3 is out of range (1 touches)"));
  EXPECT_EQ(none.fingerId, 0);

  EXPECT_FALSE(Input::ButtonHeld("Fire9"));
  // A different query for the same unknown name adds no second message, as the count below shows.
  EXPECT_FALSE(Input::ButtonPressed("Fire9"));
  EXPECT_EQ(log.Count("Input: unknown button 'Fire9' (known: Fire1, Jump, Submit, Cancel)"), 1u);  // read every frame, logged once
  // Button numbers outside 0 to 2 simply read as not held.
  EXPECT_FALSE(Input::MouseHeld(-1));
  EXPECT_FALSE(Input::MouseHeld(3));
}

TEST_F(InputTest, ScreenSizeDefaultsAndRejectsNonsense) {
  EXPECT_EQ(Screen::width(), 1280);
  EXPECT_EQ(Screen::height(), 720);
  Screen::SetSize(800, 480);
  EXPECT_EQ(Screen::width(), 800);
  Log::Capture log;
  // The size is refused as a whole when one side is bad, so the last good size stays in force.
  Screen::SetSize(0, 480);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "0x480 is not a screen size; keeping 800x480"));
  EXPECT_EQ(Screen::width(), 800);
  EXPECT_EQ(Screen::height(), 480);
}

TEST_F(InputTest, IdleSleepStaysAwakeUntilTheGameSaysOtherwise) {
  EXPECT_EQ(Screen::idleSleep(), Screen::kStayAwake);
  Screen::SetIdleSleep(30);
  EXPECT_EQ(Screen::idleSleep(), 30);
  Screen::SetIdleSleep(Screen::kSystemIdleSleep);
  EXPECT_EQ(Screen::idleSleep(), Screen::kSystemIdleSleep);
  Log::Capture log;
  // A refused value leaves the previous setting alone, which is why the system setting chosen
  // above is still read afterwards.
  Screen::SetIdleSleep(-3);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Screen.SetIdleSleep: -3 is not a time-out"));
  EXPECT_EQ(Screen::idleSleep(), Screen::kSystemIdleSleep);
  Screen::SetIdleSleep(Screen::kStayAwake);
  EXPECT_EQ(Screen::idleSleep(), Screen::kStayAwake);
}

TEST(InputWithoutSystem, FacadesReadNeutralValues) {
  Engine engine;
  engine.Step(1.0 / 60);
  // With no system in the engine there is none to fetch, and the reads below must still return
  // values without failing.
  EXPECT_EQ(InputSystem::Get(), nullptr);
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_TRUE(Input::touches().empty());
  EXPECT_FALSE(Input::MouseHeld(0));
  EXPECT_FALSE(Input::KeyPressed(KeyId::F));
  EXPECT_FALSE(Input::ButtonPressed("Fire1"));
  EXPECT_EQ(Input::mousePosition(), Vec2(0));
  EXPECT_EQ(Screen::width(), 1280);
  EXPECT_EQ(Screen::height(), 720);
  EXPECT_EQ(Screen::idleSleep(), Screen::kStayAwake);  // kept by the engine, not the input system
}

TEST(KeyNames, ParseCaseInsensitivelyWithAliases) {
  struct Case {
    const char* name;
    KeyId code;
  };
  // None is the answer for an unknown name as well as for "None" itself, so a caller cannot tell
  // the two apart. "F1" must not match "F" or "F11" by its beginning.
  for (const Case& c : {Case{"F", KeyId::F}, Case{"f", KeyId::F}, Case{"Z", KeyId::Z},
                        Case{"Escape", KeyId::Escape}, Case{"back", KeyId::Escape}, Case{"BACK", KeyId::Escape},
                        Case{"enter", KeyId::Return}, Case{"LeftControl", KeyId::LeftControl},
                        Case{"F11", KeyId::F11}, Case{"None", KeyId::None}, Case{"Q", KeyId::None},
                        Case{"", KeyId::None}, Case{"F1", KeyId::None}}) {
    EXPECT_EQ(KeyIdFromName(c.name), c.code) << c.name;
  }
  // Turns each key into its name and back. Aliases such as "back" are not covered by this, since
  // KeyIdName gives a single name for a key.
  for (KeyId k : {KeyId::F, KeyId::Z, KeyId::Escape, KeyId::Space, KeyId::Return, KeyId::LeftControl,
                    KeyId::P, KeyId::R, KeyId::F11})
    EXPECT_EQ(KeyIdFromName(KeyIdName(k)), k) << KeyIdName(k);
}

}  // namespace
