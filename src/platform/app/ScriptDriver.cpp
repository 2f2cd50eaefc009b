/*
 * Runs an automation script against the engine between frames. The constructor reads the stream up
 * front and stops at the first bad line, so commands from ScriptCommands must be registered before
 * a driver is made. BeforeFrame then runs the stored lines in order until one fails, quits or
 * leaves a predicate in waiting_, which later calls poll before going on. dump and expect both
 * work on BuildDump's JSON; expect picks a value from it with LookupField and judges it with
 * CompareField. Errors go through Fail, which sets the status that exitCode translates.
 */
#include "app/ScriptDriver.h"

#include <cmath>
#include <fstream>
#include <iostream>
#include <set>

#include "core/Engine.h"
#include "core/Log.h"
#include "prefs/Preferences.h"

namespace eng {

namespace {

// A name added here also needs a branch in CheckBuiltin and in RunLine: CheckBuiltin passes a name
// it has no branch for, and RunLine would then look it up among the module commands.
const std::set<std::string> kBuiltins = {"wait", "frames", "dump", "expect", "pref", "quit"};
const std::set<std::string> kOps = {"==", "!=", "<", "<=", ">", ">=", "contains"};

bool ParseDouble(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  // The whole word must be consumed, so "3s" fails; isfinite turns away "inf", "nan" and overflow
  // such as 1e999.
  return end && *end == '\0' && std::isfinite(out);
}

bool ParseLong(const std::string& s, long long& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so a stale value would reject
  // a good number.
  errno = 0;
  out = std::strtoll(s.c_str(), &end, 10);
  return end && *end == '\0' && errno == 0;
}

// Checks the shape of a built-in command; "" when fine.
std::string CheckBuiltin(const std::vector<std::string>& w) {
  const std::string& c = w[0];
  // Arguments without the command word; w must hold at least that word. RunLine indexes w[1] to
  // w[3] on the strength of these counts.
  size_t n = w.size() - 1;
  double d;
  long long l;
  if (c == "wait") {
    if (n != 1 || !ParseDouble(w[1], d) || d < 0) return "wait: expected SECONDS (a number >= 0)";
  } else if (c == "frames") {
    if (n != 1 || !ParseLong(w[1], l) || l < 0) return "frames: expected N (a whole number >= 0)";
  } else if (c == "dump") {
    if (n > 1) return "dump: expected at most one FILE";
  } else if (c == "expect") {
    if (n != 3) return "expect: expected FIELD OP VALUE";
    if (!kOps.count(w[2])) return "expect: unknown operator '" + w[2] + "' (use == != < <= > >= contains)";
  } else if (c == "pref") {
    if (n != 3) return "pref: expected int|float|string KEY VALUE";
    if (w[1] == "int") {
      // RunLine narrows this value to int, so the range has to be enforced here.
      if (!ParseLong(w[3], l) || l < INT32_MIN || l > INT32_MAX) return "pref int: '" + w[3] + "' is not a 32-bit integer";
    } else if (w[1] == "float") {
      if (!ParseDouble(w[3], d)) return "pref float: '" + w[3] + "' is not a number";
    } else if (w[1] != "string") {
      return "pref: type must be int, float or string, not '" + w[1] + "'";
    }
  } else if (c == "quit") {
    if (n != 0) return "quit: takes no arguments";
  }
  return "";
}

}  // namespace

bool SplitScriptWords(const std::string& line, std::vector<std::string>& words, std::string& error) {
  words.clear();
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i >= line.size()) break;
    // A # opens a comment where a word would start; inside a word, as in a#b, it is an ordinary
    // character.
    if (line[i] == '#') break;
    std::string w;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char ch = line[i++];
        // The backslash makes the next character literal, so \" is a quote and \n is just n.
        // Unquoted words keep their backslashes.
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
    // Reached for "" too, which is how an empty argument gets through. A closing quote ends the
    // word even without a space: "a"b gives a and b.
    words.push_back(std::move(w));
  }
  return true;
}

// The result points into `dump`, so it lasts no longer than that object. A key that itself
// contains a dot can't be reached in the dotted form and needs the pointer form.
const nlohmann::json* LookupField(const nlohmann::json& dump, const std::string& field) {
  if (!field.empty() && field[0] == '/') {
    try {
      nlohmann::json::json_pointer p(field);
      return dump.contains(p) ? &dump.at(p) : nullptr;
    } catch (const std::exception&) {
      return nullptr;
    }
  }
  const nlohmann::json* cur = &dump;
  size_t start = 0;
  // For log.0.text the keys are log, 0 (an array index) and text. The <= lets a trailing dot yield
  // one last empty key instead of being ignored.
  while (start <= field.size()) {
    size_t dot = field.find('.', start);
    std::string key = field.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    if (cur->is_object()) {
      auto it = cur->find(key);
      if (it == cur->end()) return nullptr;
      cur = &*it;
    } else if (cur->is_array()) {
      long long idx;
      if (!ParseLong(key, idx) || idx < 0 || static_cast<size_t>(idx) >= cur->size()) return nullptr;
      cur = &(*cur)[static_cast<size_t>(idx)];
    } else {
      return nullptr;
    }
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return cur;
}

bool CompareField(const nlohmann::json& actual, const std::string& op, const std::string& expectedText,
                  std::string& error) {
  // With exceptions off, text that isn't JSON comes back discarded. So 5 is a number, true a
  // boolean, and Menu falls through to a string.
  nlohmann::json expected = nlohmann::json::parse(expectedText, nullptr, false);
  if (expected.is_discarded()) expected = expectedText;  // a bare word is a string
  if (op == "contains") {
    // A non-string expectation is searched for as its JSON text: 12 is found in "level 12".
    if (actual.is_string()) return actual.get<std::string>().find(expected.is_string() ? expected.get<std::string>()
                                                                                       : expected.dump()) !=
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
    // The tolerance is relative above 1 and absolute below: expecting 100 allows 0.0001 either
    // way, expecting 0 allows 0.000001. It widens <= and >=, while < and > compare exactly.
    double eps = 1e-6 * std::max(1.0, std::fabs(b));
    if (op == "==") return std::fabs(a - b) <= eps;
    if (op == "!=") return std::fabs(a - b) > eps;
    if (op == "<") return a < b;
    if (op == "<=") return a <= b + eps;
    if (op == ">") return a > b;
    if (op == ">=") return a >= b - eps;
  }
  // The raw text is tried as well because a stored string "42" would otherwise differ from the
  // script's 42, which parsed as a number.
  if (op == "==") return actual == expected || (actual.is_string() && actual.get<std::string>() == expectedText);
  if (op == "!=") return !(actual == expected || (actual.is_string() && actual.get<std::string>() == expectedText));
  // Strings order character by character, so "10" comes before "9". Mixed types fall through to
  // the error below.
  if (actual.is_string() && expected.is_string()) {
    const auto& a = actual.get_ref<const std::string&>();
    const auto& b = expected.get_ref<const std::string&>();
    if (op == "<") return a < b;
    if (op == "<=") return a <= b;
    if (op == ">") return a > b;
    if (op == ">=") return a >= b;
  }
  error = "cannot order " + actual.dump() + " and " + expected.dump();
  return false;
}

nlohmann::json BuildDump(Engine& engine) {
  // The registered sections come first; a section named scene, clock, prefs or log is replaced by
  // the assignments below.
  nlohmann::json j = StateDump::Build();
  j["scene"] = {{"name", engine.activeScene().name}, {"buildIndex", engine.activeScene().buildIndex}};
  j["clock"] = {{"time", engine.time()},
                {"scale", engine.clockScale()},
                {"realTime", engine.realTime()},
                {"frameTime", engine.frameTime()},
                {"frame", engine.frameCount()}};
  nlohmann::json prefs = nlohmann::json::object();
  for (auto& e : Preferences::All()) {
    // Each preference keeps its stored type in the JSON, which decides whether expect compares it
    // as a number or as text.
    std::visit([&](auto&& v) { prefs[e.key] = v; }, e.value);
  }
  j["prefs"] = prefs;
  nlohmann::json log = nlohmann::json::array();
  for (auto& l : Log::Recent(50)) log.push_back({{"level", Log::LevelName(l.level)}, {"text", l.text}});
  j["log"] = log;
  return j;
}

ScriptDriver::ScriptDriver(std::istream& in, std::string sourceName) : source_(std::move(sourceName)) {
  std::string text;
  int number = 0;
  while (std::getline(in, text)) {
    // Blank and comment lines count too, so messages give the line's real position in the source.
    ++number;
    ScriptLine line;
    line.number = number;
    std::string err;
    if (!SplitScriptWords(text, line.words, err)) {
      Fail(line, err, Status::BadScript);
      return;
    }
    if (line.words.empty()) continue;
    const std::string& cmd = line.words[0];
    if (kBuiltins.count(cmd)) {
      std::string why = CheckBuiltin(line.words);
      if (!why.empty()) {
        Fail(line, why, Status::BadScript);
        return;
      }
    } else if (!ScriptCommands::Find(cmd)) {
      Fail(line, "unknown command '" + cmd + "'", Status::BadScript);
      return;
    }
    // `cmd` refers into line.words and must not be used after this move.
    lines_.push_back(std::move(line));
  }
}

int ScriptDriver::exitCode() const {
  switch (status_) {
    // A run that ends while the script is still going counts as success.
    case Status::Running:
    case Status::Finished: return 0;
    case Status::Failed: return 1;
    case Status::BadScript: return 2;
  }
  return 1;
}

void ScriptDriver::Fail(const ScriptLine& line, const std::string& what, Status s) {
  status_ = s;
  message_ = source_ + ":" + std::to_string(line.number) + ": " + what;
}

void ScriptDriver::BeforeFrame(Engine& engine, double frameDt) {
  if (status_ != Status::Running) return;
  // Stored before the predicate is polled, because the one set by wait subtracts it.
  frameDt_ = frameDt;
  if (waiting_) {
    if (!waiting_()) return;
    waiting_ = nullptr;
  }
  while (next_ < lines_.size()) {
    // next_ moves on before the line runs, so a line that starts a wait is not run again when the
    // wait ends.
    const ScriptLine& line = lines_[next_++];
    if (!RunLine(engine, line, frameDt)) return;  // finished, failed, or waiting for frames
    if (status_ != Status::Running) return;
  }
  if (status_ == Status::Running) status_ = Status::Finished;
}

// True lets the next line run within the same frame; false hands control back to the frame loop,
// with status_ or waiting_ telling why.
bool ScriptDriver::RunLine(Engine& engine, const ScriptLine& line, double frameDt) {
  const auto& w = line.words;
  const std::string& cmd = w[0];
  if (cmd == "wait") {
    // Counted in the frames' own times: in a window they vary (a screenshot makes a long one).
    const double s = std::stod(w[1]);
    if (s <= 0) return true;
    auto left = std::make_shared<double>(s - frameDt);  // this frame is the first
    waiting_ = [this, left] {
      // With wait 0.04 and frames of 0.02, `left` starts at 0.02, the next call brings it to 0 and
      // the one after goes on, so two frames run. The small margin keeps a rounding remainder from
      // costing an extra frame.
      if (*left <= 1e-9) return true;
      *left -= frameDt_;
      return false;
    };
    return false;
  }
  if (cmd == "frames") {
    const long long n = std::stoll(w[1]);
    if (n <= 0) return true;
    auto left = std::make_shared<long long>(n);
    waiting_ = [left] { return (*left)-- <= 0; };
    // For frames 1 this takes the count from 1 to 0, and the next BeforeFrame finds 0 and goes on
    // after exactly one frame.
    waiting_();  // this frame is the first of the n
    return false;
  }
  if (cmd == "dump") {
    std::string text = BuildDump(engine).dump(2);
    if (w.size() == 2) {
      std::ofstream f(w[1]);
      // One test covers both a file that didn't open and a failed write, since output to a failed
      // stream leaves it failed.
      if (!(f << text << "\n")) {
        Fail(line, "dump: cannot write " + w[1]);
        return false;
      }
    } else {
      std::cout << text << std::endl;
    }
    return true;
  }
  if (cmd == "expect") {
    // Built afresh for each expect, so it sees what earlier commands in the same frame changed.
    // `actual` points into it.
    nlohmann::json dump = BuildDump(engine);
    const nlohmann::json* actual = LookupField(dump, w[1]);
    if (!actual) {
      Fail(line, "expect: no field '" + w[1] + "' in the dump");
      return false;
    }
    std::string err;
    if (!CompareField(*actual, w[2], w[3], err)) {
      Fail(line, "expect " + w[1] + " " + w[2] + " " + w[3] + " failed: actual " + actual->dump() +
                     (err.empty() ? "" : " (" + err + ")"));
      return false;
    }
    return true;
  }
  if (cmd == "pref") {
    bool ok = w[1] == "int"     ? Preferences::SetInt(w[2], static_cast<int>(std::stoll(w[3])))
              : w[1] == "float" ? Preferences::SetFloat(w[2], std::stof(w[3]))
                                : Preferences::SetString(w[2], w[3]);
    if (!ok) {
      Fail(line, "pref: the store refused the write of '" + w[2] + "'");
      return false;
    }
    return true;
  }
  if (cmd == "quit") {
    // Set here because returning false skips the end-of-script step in BeforeFrame; lines after
    // quit never run.
    status_ = Status::Finished;
    engine.RequestQuit();
    return false;
  }
  // The constructor turned away unknown names, so the entry is used without a null check; commands
  // must stay registered while the script runs.
  const ScriptCommands::Entry* e = ScriptCommands::Find(cmd);
  std::vector<std::string> args(w.begin() + 1, w.end());
  CommandResult r = e->handler(args);
  if (!r.ok) {
    Fail(line, r.error.empty() ? cmd + " failed" : r.error);
    return false;
  }
  if (r.untilDone) {
    // Polled once at once, so a command that is already done costs no frame.
    if (r.untilDone()) return true;
    waiting_ = std::move(r.untilDone);
    waitingLine_ = &line;
    return false;
  }
  return true;
}

}  // namespace eng
