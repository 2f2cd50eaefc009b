/*
 * Feeds one block of bytes to ScriptDriver as a script, once with checkAhead on and, if that ends
 * in BadScript, once more with it off so that the two messages can be compared. Each pass goes
 * through RunOnce, which opens its own preference store and engine, steps frames until the driver
 * or engine stops or the frame cap is reached, and returns a Run. A failed check goes to Broken,
 * which aborts the process.
 */
#include "ScriptFuzzTarget.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "app/ScriptDriver.h"
#include "core/Calendar.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "core/Utf8.h"
#include "input/Input.h"
#include "input/InputCommands.h"
#include "prefs/Preferences.h"

using namespace eng;

namespace {

constexpr int kMaxFrames = 64;

[[noreturn]] void Broken(const std::string& what) {
  std::fprintf(stderr, "script fuzz: %s\n", what.c_str());
  std::abort();
}

bool CheckDump(const std::string&, const std::string& text) {
  if (!IsValidUtf8(text)) Broken("a dump is not valid UTF-8");
  // Passing false for exceptions makes the parser return a discarded value on bad text, so the
  // fault reaches Broken instead of being thrown through the driver.
  if (nlohmann::json::parse(text, nullptr, false).is_discarded()) Broken("a dump is not valid JSON");
  return true;
}

struct Run {
  ScriptDriver::Status status;
  std::string message;
};

Run RunOnce(const std::string& text, bool checkAhead) {
  Preferences::OpenInMemory();
  Run r;
  {
    Engine engine;
    engine.AddService<InputSystem>();
    RegisterInputCommands();  // the vocabulary is the engine's
    RegisterCalendarCommands();
    std::istringstream in(text);
    ScriptDriver driver(in, "fuzz", checkAhead);
    driver.SetDumpWriter(CheckDump);
    driver.SetUntilHoldsWallClock(false);
    for (int f = 0; f < kMaxFrames && driver.status() == ScriptDriver::Status::Running && !engine.quitRequested();
         ++f) {
      driver.BeforeFrame(engine, 1.0 / 60);
      // BeforeFrame can end the script, and the engine must not step again once it has.
      if (driver.status() != ScriptDriver::Status::Running) break;
      engine.Step(1.0 / 60);
    }
    r = {driver.status(), driver.message()};
    // A script still Running at the frame cap expects 0, the same as one that finished.
    const int expected = r.status == ScriptDriver::Status::Failed      ? 1
                         : r.status == ScriptDriver::Status::BadScript ? 2
                                                                       : 0;
    if (driver.exitCode() != expected) Broken("exit code " + std::to_string(driver.exitCode()) + " for its status");
    if (expected != 0 && r.message.rfind("fuzz", 0) != 0) Broken("a failure without the script's name: " + r.message);
  }
  // The inner block has already destroyed the driver and engine, so neither outlives the open
  // store.
  Preferences::Close();
  return r;
}

}  // namespace

bool RunScriptInput(const uint8_t* data, size_t size) {
  static const bool setUp = [] {
    Log::SetQuiet(true);
    return true;
  }();
  (void)setUp;
  const std::string text(reinterpret_cast<const char*>(data), size);
  Run ahead = RunOnce(text, true);
  if (ahead.status == ScriptDriver::Status::BadScript) {
    // Read as it goes, the same first bad line must stop it, unless something else does first.
    Run lazy = RunOnce(text, false);
    if (lazy.status == ScriptDriver::Status::BadScript && lazy.message != ahead.message)
      Broken("checked ahead: " + PrintableText(ahead.message) + "; as it went: " + PrintableText(lazy.message));
  }
  Log::ClearRecent();
  return ahead.status != ScriptDriver::Status::BadScript;
}
