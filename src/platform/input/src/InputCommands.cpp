/*
 * Turns the text commands of the automation driver into InputSystem calls, and reports the input
 * state as JSON. Each command checks all its arguments before it looks for the system, so a bad
 * one queues nothing and fails with the reason. A good one only queues events, which show once a
 * frame begins. A drag also returns a function that feeds in the rest of the movement frame by
 * frame.
 */
#include "input/InputCommands.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/ScriptCommands.h"
#include "input/Input.h"

namespace eng {

namespace {

using Args = std::vector<std::string>;

// Writes out only on success. The whole string must be a number, so "12px" fails because parsing
// stops at the "p".
bool ParseFloat(const std::string& s, float& out) {
  if (s.empty()) return false;
  // strtof sets errno on a range error but never clears it, so an old value would look like a
  // failure.
  errno = 0;
  char* end = nullptr;
  float v = std::strtof(s.c_str(), &end);
  if (errno != 0 || end != s.c_str() + s.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

bool ParseInt(const std::string& s, int& out) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  // The bounds are tested while the value is still a long, so the cast to int below cannot lose
  // anything.
  if (errno != 0 || end != s.c_str() + s.size() || v < -1000000 || v > 1000000) return false;
  out = static_cast<int>(v);
  return true;
}

// Parses the numbers args[first..]; names the first bad one.
bool ParseFloats(const Args& args, size_t first, std::vector<float>& out, std::string& bad) {
  // After a failure, out still holds the numbers before the bad one, so callers must check the
  // result first.
  out.clear();
  for (size_t i = first; i < args.size(); ++i) {
    float v;
    if (!ParseFloat(args[i], v)) {
      bad = args[i];
      return false;
    }
    out.push_back(v);
  }
  return true;
}

// Sets fail only when it returns null; the caller then returns fail as its own result.
InputSystem* System(const char* cmd, CommandResult& fail) {
  InputSystem* s = InputSystem::Get();
  if (!s) fail = CommandResult::Fail(std::string(cmd) + ": no input system in the engine");
  return s;
}

// The arguments start after the command name, so a[0] is the action.
CommandResult MouseCommand(const Args& a) {
  const char* usage = "mouse: expected down|move|up X Y [BUTTON]";
  if (a.size() < 3 || a.size() > 4) return CommandResult::Fail(usage);
  const std::string& what = a[0];
  if (what != "down" && what != "move" && what != "up")
    return CommandResult::Fail(std::string(usage) + ", got '" + what + "'");
  float x, y;
  if (!ParseFloat(a[1], x) || !ParseFloat(a[2], y))
    return CommandResult::Fail("mouse: X and Y must be numbers, got '" + a[1] + "' '" + a[2] + "'");
  int button = 0;
  if (a.size() == 4) {
    if (what == "move") return CommandResult::Fail("mouse: move takes no button");
    // InputSystem checks the range too, but only logs a warning; checking here lets the driver see
    // the failure.
    if (!ParseInt(a[3], button) || button < 0 || button > 2)
      return CommandResult::Fail("mouse: BUTTON must be 0, 1 or 2, got '" + a[3] + "'");
  }
  CommandResult fail;
  InputSystem* s = System("mouse", fail);
  if (!s) return fail;
  if (what == "down") s->MouseDown(x, y, button);
  else if (what == "up") s->MouseUp(x, y, button);
  else s->MouseMove(x, y);
  return CommandResult::Ok();
}

// Ok means the event was queued. A move or up for a finger that is not down is only noticed when
// the event is applied, and then shows as a warning in the log.
CommandResult TouchCommand(const Args& a) {
  const char* usage = "touch: expected down|move|up ID X Y";
  if (a.size() != 4) return CommandResult::Fail(usage);
  const std::string& what = a[0];
  if (what != "down" && what != "move" && what != "up")
    return CommandResult::Fail(std::string(usage) + ", got '" + what + "'");
  int id;
  if (!ParseInt(a[1], id) || id < 0) return CommandResult::Fail("touch: ID must be a whole number >= 0, got '" + a[1] + "'");
  float x, y;
  if (!ParseFloat(a[2], x) || !ParseFloat(a[3], y))
    return CommandResult::Fail("touch: X and Y must be numbers, got '" + a[2] + "' '" + a[3] + "'");
  CommandResult fail;
  InputSystem* s = System("touch", fail);
  if (!s) return fail;
  if (what == "down") s->TouchDown(id, x, y);
  else if (what == "up") s->TouchUp(id, x, y);
  else s->TouchMove(id, x, y);
  return CommandResult::Ok();
}

// Queues the press at once and leaves the moves and the release to untilDone, so the command is
// finished only when that returns true.
CommandResult DragCommand(const Args& a) {
  if (a.size() != 5) return CommandResult::Fail("drag: expected X1 Y1 X2 Y2 SECONDS");
  std::vector<float> v;
  std::string bad;
  if (!ParseFloats(a, 0, v, bad)) return CommandResult::Fail("drag: '" + bad + "' is not a number");
  if (v[4] < 0) return CommandResult::Fail("drag: SECONDS must not be negative, got '" + a[4] + "'");
  CommandResult fail;
  InputSystem* s = System("drag", fail);
  if (!s) return fail;
  // Not null here: System found the input system through the current engine.
  Engine* engine = Engine::Current();
  const Vec2 from(v[0], v[1]), to(v[2], v[3]);
  const double seconds = std::strtod(a[4].c_str(), nullptr);  // as written: 0.1 is not 0.1f
  const double start = engine->realTime();
  s->MouseDown(from.x, from.y);
  CommandResult r;
  // Called before each frame: real frame time since the press decides how far along the line.
  r.untilDone = [from, to, seconds, start] {
    // Looks both up again on each call instead of capturing pointers, since the engine may go
    // while the drag runs; the drag then just ends.
    InputSystem* in = InputSystem::Get();
    Engine* e = Engine::Current();
    if (!in || !e) return true;
    double elapsed = e->realTime() - start;
    // Also keeps the division below from being by zero: with SECONDS 0 this branch is taken on the
    // first call. The queue still puts the release a frame after the press.
    if (elapsed + 1e-6 >= seconds) {  // frame times summed need not add up exactly
      in->MouseMove(to.x, to.y);
      in->MouseUp(to.x, to.y);
      return true;
    }
    // For "drag 0 0 100 0 0.5", 0.125 seconds after the press gives 0.125 / 0.5 = 0.25, so the
    // pointer is moved to x 25.
    Vec2 p = from + (to - from) * static_cast<float>(elapsed / seconds);
    in->MouseMove(p.x, p.y);
    return false;
  };
  return r;
}

// The name may be an alias in any case, such as "enter". "None" is refused like an unknown name,
// as both come back as KeyId::None.
CommandResult KeyCommand(const Args& a) {
  if (a.empty() || a.size() > 2) return CommandResult::Fail("key: expected NAME [down|up]");
  KeyId k = KeyIdFromName(a[0]);
  if (k == KeyId::None)
    return CommandResult::Fail("key: unknown key '" + a[0] + "' (F, Z, Escape or back, Space, Return, LeftControl, P, R, F11)");
  if (a.size() == 2 && a[1] != "down" && a[1] != "up")
    return CommandResult::Fail("key: expected NAME [down|up], got '" + a[1] + "'");
  CommandResult fail;
  InputSystem* s = System("key", fail);
  if (!s) return fail;
  // The short form needs no second command, because KeyPress queues the release as well.
  if (a.size() == 1) s->KeyPress(k);
  else if (a[1] == "down") s->KeyDown(k);
  else s->KeyUp(k);
  return CommandResult::Ok();
}

const char* PhaseName(TouchPhase p) {
  switch (p) {
    case TouchPhase::Began: return "Began";
    case TouchPhase::Moved: return "Moved";
    case TouchPhase::Stationary: return "Stationary";
    case TouchPhase::Ended: return "Ended";
    case TouchPhase::Canceled: return "Canceled";
  }
  // Reached only for a value outside the enum. Without a default case, compilers can warn when a
  // new phase is not handled.
  return "?";
}

// Reads through Input, so it shows what the game sees: under a hold, the mouse position and any
// key that passes are still reported.
nlohmann::json DumpInput() {
  nlohmann::json j;
  Vec2 m = Input::mousePosition();
  j["mouse"] = {{"x", m.x}, {"y", m.y}};
  nlohmann::json held = nlohmann::json::array();
  for (int b = 0; b < 3; ++b)
    if (Input::MouseHeld(b)) held.push_back(b);
  j["mouseButtons"] = held;
  nlohmann::json keys = nlohmann::json::array();
  // Listed by hand, so a new KeyId has to be added here and to the name table to appear by name in
  // the dump.
  for (KeyId k : {KeyId::F, KeyId::Z, KeyId::Escape, KeyId::Space, KeyId::Return, KeyId::LeftControl,
                    KeyId::P, KeyId::R, KeyId::F11})
    if (Input::KeyHeld(k)) keys.push_back(KeyIdName(k));
  j["keys"] = keys;
  nlohmann::json touches = nlohmann::json::array();
  for (const Touch& t : Input::touches())
    touches.push_back({{"fingerId", t.fingerId}, {"x", t.position.x}, {"y", t.position.y}, {"phase", PhaseName(t.phase)}});
  j["touches"] = touches;
  j["screen"] = {{"width", Screen::width()}, {"height", Screen::height()}, {"idleSleep", Screen::idleSleep()}};
  // Who holds the input away from the game (what the game reads above is then empty).
  nlohmann::json holders = nlohmann::json::array();
  // Asks the system itself, because Input has no read for the holders. Without a system the list
  // stays empty.
  if (InputSystem* s = InputSystem::Get())
    for (const std::string& h : s->holders()) holders.push_back(h);
  j["heldBy"] = holders;
  return j;
}

}  // namespace

void RegisterInputCommands() {
  ScriptCommands::Register("mouse", "mouse down|move|up X Y [BUTTON]", MouseCommand);
  ScriptCommands::Register("touch", "touch down|move|up ID X Y", TouchCommand);
  ScriptCommands::Register("drag", "drag X1 Y1 X2 Y2 SECONDS", DragCommand);
  ScriptCommands::Register("key", "key NAME [down|up]", KeyCommand);
  StateDump::Register("input", DumpInput);
}

}  // namespace eng
