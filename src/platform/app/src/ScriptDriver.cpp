/*
 * Runs a text script against the engine, one command per line, between frames. BeforeFrame reads
 * and runs lines until one has to wait; the wait is kept as a callback in waiting_, asked again
 * before later frames, and the script goes on once it returns true. Parsing leaves words and
 * converted numbers in a ScriptLine, so RunLine need not check a built-in's shape again. The
 * commands dump, expect and until share BuildDump, which gathers engine state as JSON; LookupField
 * finds a value in it and CompareField tests it. Failures set status_ and message_, which exitCode
 * maps to a number.
 */
#include "app/ScriptDriver.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <limits>
#include <set>
#include <thread>

#include "core/Engine.h"
#include "core/JsonText.h"
#include "core/Log.h"
#include "core/ParseNumber.h"
#include "core/SceneObject.h"
#include "core/Transform.h"
#include "core/Utf8.h"
#include "prefs/Preferences.h"

namespace eng {

namespace {

// A name added here also needs a branch in ParseBuiltin and in RunLine; without the latter,
// RunLine would look it up as a registered command.
const std::set<std::string> kBuiltins = {"wait", "frames", "dump", "expect", "until", "pref", "quit"};
const std::set<std::string> kOps = {"==", "!=", "<", "<=", ">", ">=", "contains"};

// Checks the shape of a built-in command and converts its numbers into `line`; "" when fine.
std::string ParseBuiltin(ScriptLine& line) {
  const auto& w = line.words;
  const std::string& c = w[0];
  // Number of arguments. w[0] exists because ParseScriptLine returns before this for a line
  // without words.
  size_t n = w.size() - 1;
  if (c == "wait") {
    if (n != 1) return "wait: expected SECONDS";
    std::string why = ParseNumber(w[1], 0.0, ScriptDriver::kMaxWaitSeconds, line.real);
    if (!why.empty()) return "wait: " + why;
  } else if (c == "frames") {
    if (n != 1) return "frames: expected N";
    std::string why = ParseNumber(w[1], 0LL, std::numeric_limits<long long>::max(), line.whole);
    if (!why.empty()) return "frames: " + why;
  } else if (c == "dump") {
    if (n > 1) return "dump: expected at most one FILE";
  } else if (c == "expect") {
    if (n != 3) return "expect: expected FIELD OP VALUE";
    if (!kOps.count(w[2]))
      return "expect: unknown operator '" + PrintableText(w[2]) + "' (use == != < <= > >= contains)";
    nlohmann::json value;
    // Only nesting that is too deep is refused. Text that is not JSON passes, since CompareField
    // takes it as a plain string.
    if (ReadJson(w[3], value) == JsonRead::TooDeep)
      return "expect: VALUE is nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
  } else if (c == "until") {
    // With a limit the words are, for example, until clock.time > 5 max 30: five arguments, with
    // max as w[4].
    if (n != 3 && !(n == 5 && w[4] == "max")) return "until: expected FIELD OP VALUE [max SECONDS]";
    if (!kOps.count(w[2]))
      return "until: unknown operator '" + PrintableText(w[2]) + "' (use == != < <= > >= contains)";
    nlohmann::json value;
    if (ReadJson(w[3], value) == JsonRead::TooDeep)
      return "until: VALUE is nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
    // Set before the optional max is read, so a line without one keeps the default limit.
    line.real = ScriptDriver::kDefaultUntilSeconds;
    if (n == 5) {
      std::string why = ParseNumber(w[5], 0.0, ScriptDriver::kMaxWaitSeconds, line.real);
      if (!why.empty()) return "until: max " + why;
    }
  } else if (c == "pref") {
    if (n != 3) return "pref: expected int|float|string KEY VALUE";
    if (w[1] == "int") {
      int v = 0;
      std::string why = ParseNumber(w[3], std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), v);
      if (!why.empty()) return "pref int: " + why;
      line.whole = v;
    } else if (w[1] == "float") {
      float v = 0;
      const float big = std::numeric_limits<float>::max();
      std::string why = ParseNumber(w[3], -big, big, v);
      if (!why.empty()) return "pref float: " + why;
      line.real = v;
    } else if (w[1] != "string") {
      return "pref: type must be int, float or string, not '" + PrintableText(w[1]) + "'";
    }
  } else if (c == "quit") {
    if (n != 0) return "quit: takes no arguments";
  }
  return "";
}

// %g drops needless zeros, so a limit of 30 reads as 30 and not as 30.000000.
std::string SecondsText(double seconds) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", seconds);
  return buf;
}

// A step of the path to a value in a dump, kept on the stack while walking it; joined into text
// only for a value that needs a warning.
struct PathStep {
  // Null for the outermost step. Neither the parent nor the text behind key is owned, so both must
  // outlive this step; the walk ensures it by recursing while they are still in scope.
  const PathStep* parent;
  std::string_view key;
};

// Goes from the innermost step outwards and puts each key in front, so a step "name" under "prefs"
// gives prefs.name. A null path gives an empty string.
std::string JoinPath(const PathStep* p) {
  std::string out;
  for (; p; p = p->parent) out = std::string(p->key) + (out.empty() ? "" : "." + out);
  return out;
}

// Repairs j in place, depth first, and adds the path of each altered string or key to changed. An
// object's keys are repaired before its values are visited, so the paths of those values are built
// from keys that are already escaped.
void EscapeInvalidText(nlohmann::json& j, const PathStep* path, std::vector<std::string>& changed) {
  if (j.is_string()) {
    auto& s = j.get_ref<std::string&>();
    if (!IsValidUtf8(s)) {
      s = EscapeInvalidUtf8(s);
      changed.push_back(JoinPath(path));
    }
  } else if (j.is_array()) {
    for (size_t i = 0; i < j.size(); ++i) {
      std::string index = std::to_string(i);
      PathStep step{path, index};
      EscapeInvalidText(j[i], &step, changed);
    }
  } else if (j.is_object()) {
    bool badKey = false;
    for (auto it = j.begin(); it != j.end() && !badKey; ++it) badKey = !IsValidUtf8(it.key());
    if (badKey) {
      // Keys of a JSON object cannot be edited in place, so the object is rebuilt. Values are
      // moved out while the old keys stay, which keeps the loop over j valid until j is replaced.
      nlohmann::json fixed = nlohmann::json::object();
      for (auto it = j.begin(); it != j.end(); ++it) {
        std::string key = EscapeInvalidUtf8(it.key());
        if (key != it.key()) {
          PathStep step{path, key};
          changed.push_back(JoinPath(&step));
        }
        fixed[key] = std::move(it.value());
      }
      j = std::move(fixed);
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
      PathStep step{path, it.key()};
      EscapeInvalidText(it.value(), &step, changed);
    }
  }
}

// The places a run's dumps have warned about.
struct WarnedPlaces {
  // Lives in the engine's module state, so successive dumps share it.
  std::set<std::string> paths;
};

// Escapes what a JSON writer would refuse and says so, once a run for each place (up to a limit,
// so that a store full of such keys neither floods the log nor grows the set without end).
// Recent log lines move along the list, so they are named together.
void EscapeInvalidText(nlohmann::json& j, bool logLines = false) {
  constexpr size_t kMaxWarned = 256;
  std::set<std::string>& warned = Engine::Get().ModuleState<WarnedPlaces>().paths;
  std::vector<std::string> changed;
  EscapeInvalidText(j, nullptr, changed);
  // One fixed name takes a single entry in the set, however many log lines were altered.
  if (logLines && !changed.empty()) changed = {"a line of log"};
  for (const std::string& path : changed) {
    if (warned.size() >= kMaxWarned) break;
    if (!warned.insert(path).second) continue;
    // The entry that fills the set prints the closing message instead of its own path: 255 places
    // are named, the 256th ends the warnings, and later dumps stop at the size test above.
    if (warned.size() == kMaxWarned)
      Log::Warning("dump: more text that is not valid UTF-8; escaped as \\xNN without further warnings");
    else
      Log::Warning("dump: " + path + " is not valid UTF-8; its bad bytes are written as \\xNN");
  }
}

bool WriteDump(const std::string& file, const std::string& text) {
  if (file.empty()) {
    // std::endl flushes, so a write that fails on the way out shows in the stream state returned
    // next.
    std::cout << text << std::endl;
    return static_cast<bool>(std::cout);
  }
  std::ofstream f(file);
  return static_cast<bool>(f << text << "\n");
}

}  // namespace

// White space separates words, and a # at the start of a word ends the line, while a#b is one
// word. Quotes count only at the start of a word; inside them spaces and # are kept, and "" gives
// an empty word. A backslash there takes the next character as it is, so \" is a quote and \n is
// just the letter n. The closing quote ends the word even with no space after it: "a"b gives a and
// b.
bool SplitScriptWords(const std::string& line, std::vector<std::string>& words, std::string& error) {
  words.clear();
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i >= line.size()) break;
    if (line[i] == '#') break;
    std::string w;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char ch = line[i++];
        if (ch == '\\' && i < line.size()) {
          w.push_back(line[i++]);
        } else if (ch == '"') {
          closed = true;
          break;
        } else {
          w.push_back(ch);
        }
      }
      if (!closed) {
        error = "unterminated quote";
        return false;
      }
    } else {
      while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) w.push_back(line[i++]);
    }
    words.push_back(std::move(w));
  }
  return true;
}

// An empty or comment-only line succeeds with no words, so callers must test for that before using
// words[0]. Built-ins are looked up first and win over a registered command of the same name. For
// registered commands only the name is checked here; their arguments are first seen by the
// handler.
bool ParseScriptLine(const std::string& text, ScriptLine& line, std::string& error) {
  if (!SplitScriptWords(text, line.words, error)) return false;
  if (line.words.empty()) return true;
  const std::string& cmd = line.words[0];
  if (kBuiltins.count(cmd)) {
    error = ParseBuiltin(line);
    return error.empty();
  }
  if (!ScriptCommands::Find(cmd)) {
    error = "unknown command '" + PrintableText(cmd) + "'";
    return false;
  }
  return true;
}

// Follows a dotted path such as clock.time or, after a leading slash, a JSON pointer; null means
// there is no such field. The result points into dump and is valid only while dump lives
// unchanged. Dots split keys, so a preference named a.b can be reached only as /prefs/a.b.
const nlohmann::json* LookupField(const nlohmann::json& dump, const std::string& rawField) {
  // Dumps carry invalid UTF-8 escaped; a field names it the same way.
  const std::string field = EscapeInvalidUtf8(rawField);
  if (!field.empty() && field[0] == '/') {
    // The library throws on a malformed pointer such as /a~2b; the script sees that as a missing
    // field.
    try {
      nlohmann::json::json_pointer p(field);
      return dump.contains(p) ? &dump.at(p) : nullptr;
    } catch (const std::exception&) {
      return nullptr;
    }
  }
  const nlohmann::json* cur = &dump;
  size_t start = 0;
  // The <= matters for a trailing dot: "a." must still look up an empty key inside a, where <
  // would stop early and return a itself.
  while (start <= field.size()) {
    size_t dot = field.find('.', start);
    std::string key = field.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    if (cur->is_object()) {
      auto it = cur->find(key);
      if (it == cur->end()) return nullptr;
      cur = &*it;
    } else if (cur->is_array()) {
      size_t idx = 0;
      // The empty test has to come first, because size() - 1 wraps around to a huge number for an
      // empty array.
      if (cur->empty() || !ParseNumber(key, size_t{0}, cur->size() - 1, idx).empty()) return nullptr;
      cur = &(*cur)[idx];
    } else {
      return nullptr;
    }
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return cur;
}

// A test that is merely untrue returns false and leaves error alone; error is set only when the
// two values cannot be tested in this way. The expected text is read as JSON first, so 12 is a
// number, true a boolean and abc a string.
bool CompareField(const nlohmann::json& actual, const std::string& op, const std::string& expectedText,
                  std::string& error) {
  const std::string text = EscapeInvalidUtf8(expectedText);  // as the dump holds it
  nlohmann::json expected;
  switch (ReadJson(text, expected)) {
    case JsonRead::Ok: break;
    case JsonRead::NotJson: expected = text; break;  // a bare word is a string
    case JsonRead::TooDeep:
      error = "the value is nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
      return false;
  }
  // A string is searched for the value's text, a list matches an equal element or a string element
  // that holds the value, and an object is tested for a key of that name.
  if (op == "contains") {
    if (actual.is_string()) return actual.get<std::string>().find(expected.is_string() ? expected.get<std::string>()
                                                                                       : JsonToText(expected)) !=
                                   std::string::npos;
    if (actual.is_array()) {
      for (auto& e : actual)
        if (e == expected || (e.is_string() && expected.is_string() &&
                              e.get<std::string>().find(expected.get<std::string>()) != std::string::npos))
          return true;
      return false;
    }
    if (actual.is_object()) return expected.is_string() && actual.contains(expected.get<std::string>());
    error = "contains needs a string, list or object";
    return false;
  }
  if (actual.is_number() && expected.is_number()) {
    double a = actual.get<double>(), b = expected.get<double>();
    // The tolerance is 1e-6, scaled up with expected values above 1: for 2000 it is 0.002. ==, <=
    // and >= allow for it but < and > do not, so 5.0000001 is both == 5 and > 5.
    double eps = 1e-6 * std::max(1.0, std::fabs(b));
    if (op == "==") return std::fabs(a - b) <= eps;
    if (op == "!=") return std::fabs(a - b) > eps;
    if (op == "<") return a < b;
    if (op == "<=") return a <= b + eps;
    if (op == ">") return a > b;
    if (op == ">=") return a >= b - eps;
  }
  // The second test compares with the raw text, so a stored string 12 equals an unquoted 12 even
  // though that was read as a number.
  if (op == "==") return actual == expected || (actual.is_string() && actual.get<std::string>() == text);
  if (op == "!=") return !(actual == expected || (actual.is_string() && actual.get<std::string>() == text));
  // Strings are ordered by their bytes, so b comes after Z. Other pairs, such as two booleans or a
  // string and a number, fall through to the error.
  if (actual.is_string() && expected.is_string()) {
    const auto& a = actual.get_ref<const std::string&>();
    const auto& b = expected.get_ref<const std::string&>();
    if (op == "<") return a < b;
    if (op == "<=") return a <= b;
    if (op == ">") return a > b;
    if (op == ">=") return a >= b;
  }
  error = "cannot order " + JsonToText(actual) + " and " + JsonToText(expected);
  return false;
}

// Reduces the scene to two counts and one hash, so that two runs can be compared by a short text.
// The hash covers names, active flags, positions, rotations and scales in visiting order; the same
// objects in another order give another hash.
nlohmann::json DumpWorld(const Engine& engine) {
  // FNV-1a over the values' bytes taken low byte first, so the hash does not depend on the machine.
  uint64_t hash = 14695981039346656037ull;
  auto mixByte = [&](uint8_t b) {
    hash ^= b;
    hash *= 1099511628211ull;
  };
  auto mixFloat = [&](float f) {
    if (f == 0.f) f = 0.f;  // -0 and +0 are the same place
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    for (int i = 0; i < 4; ++i) mixByte(static_cast<uint8_t>(bits >> (8 * i)));
  };
  size_t count = 0, active = 0;
  std::vector<const Transform*> stack;
  auto visit = [&](const Transform& root) {
    // An explicit stack replaces recursion, so a deep hierarchy cannot exhaust the call stack.
    stack.assign(1, &root);
    while (!stack.empty()) {
      const Transform* t = stack.back();
      stack.pop_back();
      const SceneObject& o = t->sceneObject();
      ++count;
      // Counts the object's own flag without looking at its parents.
      active += o.selfActive();
      for (char c : o.name) mixByte(static_cast<uint8_t>(c));
      // The zero byte marks where the name ends, so the bytes that follow cannot be taken for more
      // of it.
      mixByte(0);
      mixByte(o.selfActive() ? 1 : 0);
      const Vec3 p = t->position(), s = t->lossyScale();
      const Quat r = t->rotation();
      for (float f : {p.x, p.y, p.z, r.w, r.x, r.y, r.z, s.x, s.y, s.z}) mixFloat(f);
      // Pushed last to first because the stack returns the latest push first; children are then
      // visited in their own order.
      for (auto it = t->children().rbegin(); it != t->children().rend(); ++it) stack.push_back(*it);
    }
  };
  for (auto& o : engine.objects())
    if (!o->transform().parent()) visit(o->transform());
  // Sixteen hex digits and the terminating zero. As text the hash keeps all 64 bits even in JSON
  // readers that hold numbers as doubles.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return {{"objects", count}, {"active", active}, {"hash", text}};
}

// The sections added here replace any of the same name from StateDump::Build. Each call gathers
// everything anew, so a waiting until pays for a full dump before each frame.
nlohmann::json BuildDump(Engine& engine) {
  nlohmann::json j = StateDump::Build();
  j["scene"] = {{"name", engine.activeScene().name}, {"buildIndex", engine.activeScene().buildIndex}};
  j["clock"] = {{"time", engine.time()},
                {"scale", engine.clockScale()},
                {"held", engine.gameClockHeld()},
                {"realTime", engine.realTime()},
                {"frameTime", engine.frameTime()},
                {"frame", engine.frameCount()}};
  j["world"] = DumpWorld(engine);
  nlohmann::json prefs = nlohmann::json::object();
  for (auto& e : Preferences::All()) {
    std::visit([&](auto&& v) { prefs[e.key] = v; }, e.value);
  }
  j["prefs"] = prefs;
  EscapeInvalidText(j);
  // After the rest, so that its warnings are among the recent lines.
  nlohmann::json log = nlohmann::json::array();
  for (auto& l : Log::Recent(50)) log.push_back({{"level", Log::LevelName(l.level)}, {"text", l.text}});
  EscapeInvalidText(log, true);
  j["log"] = std::move(log);
  return j;
}

// With checkAhead the whole script is parsed before any command runs, so a typing mistake on the
// last line is reported at the start. This pass finds bad syntax, bad numbers and unknown
// commands, but not conditions that will fail.
ScriptDriver::ScriptDriver(std::istream& in, std::string sourceName, bool checkAhead)
    : in_(in), source_(std::move(sourceName)), writeDump_(WriteDump) {
  if (!checkAhead) return;
  while (NextLine()) {
  }
  // NextLine also returns false for a bad line; its message must stand, so the script is not
  // rewound.
  if (status_ != Status::Running) return;
  in_.clear();
  std::streambuf* sb = in_.rdbuf();
  // The first pass used up the input. A source that cannot seek, such as a pipe, ends here as a
  // bad script.
  if (!sb || sb->pubseekpos(0, std::ios::in) != std::streampos(0)) {
    Fail(0, "cannot read the script again from its start", Status::BadScript);
    return;
  }
  // The real pass counts from the top again, so its messages name the right lines.
  lineNumber_ = 0;
}

// 0 also covers a script that is still running; 1 is a command that failed and 2 a script that
// could not be read or parsed.
int ScriptDriver::exitCode() const {
  switch (status_) {
    case Status::Running:
    case Status::Finished: return 0;
    case Status::Failed: return 1;
    case Status::BadScript: return 2;
  }
  return 1;
}

void ScriptDriver::Fail(int lineNumber, const std::string& what, Status s) {
  status_ = s;
  message_ = source_ + (lineNumber > 0 ? ":" + std::to_string(lineNumber) : std::string()) + ": " + what;
}

// Reads byte by byte from the buffer, so an endless line stops at kMaxLineBytes instead of filling
// memory. A last line without a newline still counts as a line; End means that nothing was left to
// read.
ScriptDriver::Read ScriptDriver::ReadLine(std::string& text) {
  text.clear();
  std::streambuf* sb = in_.rdbuf();
  if (!sb) return Read::End;
  bool any = false;
  for (;;) {
    const int c = sb->sbumpc();
    if (c == std::char_traits<char>::eof()) return any ? Read::Line : Read::End;
    any = true;
    if (c == '\n') return Read::Line;
    // Tested after the newline, so a line of exactly kMaxLineBytes is still accepted.
    if (text.size() >= kMaxLineBytes) return Read::TooLong;
    text.push_back(static_cast<char>(c));
  }
}

// Puts the next line that has a command into line_, counting the blank ones it skips. False means
// either the end or a bad line; callers tell them apart by status_, which is still Running at the
// end.
bool ScriptDriver::NextLine() {
  std::string text;
  for (;;) {
    const Read r = ReadLine(text);
    if (r == Read::End) return false;
    ++lineNumber_;
    if (r == Read::TooLong) {
      Fail(lineNumber_, "line is longer than " + std::to_string(kMaxLineBytes) + " bytes", Status::BadScript);
      return false;
    }
    ScriptLine line;
    line.number = lineNumber_;
    std::string err;
    if (!ParseScriptLine(text, line, err)) {
      Fail(lineNumber_, err, Status::BadScript);
      return false;
    }
    if (line.words.empty()) continue;
    line_ = std::move(line);
    return true;
  }
}

// Expects one call before each frame with that frame's length, since the waits count these calls
// and add up frameDt.
void ScriptDriver::BeforeFrame(Engine& engine, double frameDt) {
  if (status_ != Status::Running) return;
  // The waiting_ callbacks outlive the call that made them and read the current frame's length
  // from here.
  frameDt_ = frameDt;
  if (waiting_) {
    if (!waiting_()) return;
    waiting_ = nullptr;
    if (status_ != Status::Running) return;  // a wait that ended the script (until at its limit)
  }
  while (status_ == Status::Running) {
    if (!NextLine()) break;
    if (!RunLine(engine, line_, frameDt)) return;  // finished, failed, or waiting for frames
  }
  // Still Running means NextLine met the end of the script; a bad line would have set BadScript.
  if (status_ == Status::Running) status_ = Status::Finished;
}

// True lets the next line run before the same frame. False means that either waiting_ has been set
// or the status is no longer Running.
bool ScriptDriver::RunLine(Engine& engine, const ScriptLine& line, double frameDt) {
  const auto& w = line.words;
  const std::string& cmd = w[0];
  if (cmd == "wait") {
    // Counted in the frames' own times: in a window they vary (a screenshot makes a long one),
    // and one may be 0.
    if (!(line.real > 0)) return true;
    // For wait 0.05 with frames of 0.02, 0.03 is left after this frame, then 0.01, then -0.01, so
    // three frames run before the next command.
    auto left = std::make_shared<double>(line.real - frameDt);  // this frame is the first
    waiting_ = [this, left] {
      // The margin absorbs rounding: taking 0.1 from 1 ten times leaves about 1e-16, which would
      // otherwise cost one more frame.
      if (*left <= 1e-9) return true;
      *left -= frameDt_;
      return false;
    };
    return false;
  }
  if (cmd == "frames") {
    const long long n = line.whole;
    if (n <= 0) return true;
    auto left = std::make_shared<long long>(n);
    waiting_ = [left] { return (*left)-- <= 0; };
    // For frames 2 this call lowers the count to 1, the next frame's to 0, and the one after finds
    // 0 and goes on, so exactly two frames run.
    waiting_();  // this frame is the first of the n
    return false;
  }
  if (cmd == "dump") {
    // An empty name, also one written as "", sends the dump to standard output.
    const std::string file = w.size() == 2 ? w[1] : "";
    if (!writeDump_(file, JsonToText(BuildDump(engine), 2))) {
      Fail(line.number,
           file.empty() ? "dump: cannot write to standard output" : "dump: cannot write " + PrintableText(file));
      return false;
    }
    return true;
  }
  if (cmd == "expect") {
    // actual points into this dump, so it has to stay alive until the message below is built.
    nlohmann::json dump = BuildDump(engine);
    const nlohmann::json* actual = LookupField(dump, w[1]);
    if (!actual) {
      Fail(line.number, "expect: no field '" + PrintableText(w[1]) + "' in the dump");
      return false;
    }
    std::string err;
    if (!CompareField(*actual, w[2], w[3], err)) {
      Fail(line.number, "expect " + PrintableText(w[1]) + " " + w[2] + " " + PrintableText(w[3]) +
                            " failed: actual " + JsonToText(*actual) + (err.empty() ? "" : " (" + err + ")"));
      return false;
    }
    return true;
  }
  if (cmd == "until") return RunUntil(engine, line);
  if (cmd == "pref") {
    // The casts lose nothing, because ParseBuiltin read the value as an int or a float and only
    // widened it for storage.
    bool ok = w[1] == "int"     ? Preferences::SetInt(w[2], static_cast<int>(line.whole))
              : w[1] == "float" ? Preferences::SetFloat(w[2], static_cast<float>(line.real))
                                : Preferences::SetString(w[2], w[3]);
    // A write that could not be saved is still in effect for this run.
    if (!ok && Preferences::saveProblem().empty()) {
      Fail(line.number, "pref: the store refused the write of '" + PrintableText(w[2]) + "'");
      return false;
    }
    return true;
  }
  if (cmd == "quit") {
    // Counts as success, so exitCode gives 0, and lines after quit are not run.
    status_ = Status::Finished;
    engine.RequestQuit();
    return false;
  }
  const ScriptCommands::Entry* e = ScriptCommands::Find(cmd);
  if (!e) {  // unregistered since the line was read
    Fail(line.number, "unknown command '" + PrintableText(cmd) + "'", Status::BadScript);
    return false;
  }
  std::vector<std::string> args(w.begin() + 1, w.end());
  CommandResult r = e->handler(args);
  if (!r.ok) {
    Fail(line.number, r.error.empty() ? cmd + " failed" : r.error);
    return false;
  }
  // A command can hand back a condition to wait for. It is asked at once and kept for later frames
  // only if it does not hold yet.
  if (r.untilDone) {
    if (r.untilDone()) return true;
    waiting_ = std::move(r.untilDone);
    return false;
  }
  return true;
}

// Checks before each frame, the first one included, so a condition that already holds costs no
// frame. The limit is counted in the frames' own times, as wait counts them; while it waits, a
// frame does not start before the wall clock has caught up with the frame time run so far, so
// headless frames (which run as fast as they can) give a download the real time the limit names.
bool ScriptDriver::RunUntil(Engine& engine, const ScriptLine& line) {
  using Clock = std::chrono::steady_clock;
  // Copied because the callback below outlives this call and must not depend on line. The engine
  // is captured by reference and has to outlive the wait.
  const std::string field = line.words[1], op = line.words[2], value = line.words[3];
  const int number = line.number;
  const double limit = line.real;
  const Clock::time_point began = Clock::now();
  auto left = std::make_shared<double>(limit);
  // True means the wait is over, either because the condition holds or because the limit was
  // reached; in the second case Fail has already changed the status.
  auto check = [this, &engine, field, op, value, number, limit, left, began]() {
    nlohmann::json dump = BuildDump(engine);
    const nlohmann::json* actual = LookupField(dump, field);
    std::string err;
    if (actual && CompareField(*actual, op, value, err)) return true;
    // Tested after the comparison, so the condition gets a last look when the time is up. With max
    // 0 it is checked exactly once.
    if (*left <= 1e-9) {
      Fail(number, "until " + PrintableText(field) + " " + op + " " + PrintableText(value) + " still false after " +
                       SecondsText(limit) + " s: " +
                       (actual ? "actual " + JsonToText(*actual) + (err.empty() ? "" : " (" + err + ")")
                               : "no field '" + PrintableText(field) + "' in the dump"));
      return true;
    }
    // limit - *left is the frame time counted so far: with a limit of 30 and 29.5 left, this
    // sleeps until 0.5 s after began. A moment already past causes no delay.
    if (untilHoldsWallClock_)
      std::this_thread::sleep_until(began + std::chrono::duration_cast<Clock::duration>(
                                                std::chrono::duration<double>(limit - *left)));
    *left -= frameDt_;
    return false;
  };
  // The first check may have failed the script at once, so the next line may run only if the
  // status is still Running.
  if (check()) return status_ == Status::Running;
  waiting_ = std::move(check);
  return false;
}

}  // namespace eng
