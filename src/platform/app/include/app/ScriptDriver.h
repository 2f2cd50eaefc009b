#pragma once
// The automation driver: runs a script of one command a line between frames. Built-in commands:
//   wait SECONDS | frames N | dump [FILE] | expect FIELD OP VALUE | until FIELD OP VALUE [max SECONDS]
//   | pref int|float|string KEY VALUE | quit
// `until` runs frames until the comparison holds (downloads finish in real time; a script waits
// for them this way and stays deterministic in what it checks), failing the script once SECONDS
// of frame time (default kDefaultUntilSeconds) have passed without it.
// Modules add theirs through ScriptCommands. Words may be double-quoted ("" is the empty word).
// Lines are read as the script runs, so a pipe feeds the game as it goes; a line is at most
// kMaxLineBytes long.
#include <functional>
#include <istream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/ScriptCommands.h"

namespace eng {

class Engine;

struct ScriptLine {
  int number = 0;
  std::vector<std::string> words;
  // The built-ins' numbers, converted once when the line is read: wait, until (its limit) and
  // pref float use `real`, frames and pref int `whole`.
  double real = 0;
  long long whole = 0;
};

// Splits a line into words; false with a reason on an unterminated quote.
bool SplitScriptWords(const std::string& line, std::vector<std::string>& words, std::string& error);

// Splits and checks one line of text into `line` (its number is left as it is); false with the
// reason. A line of no words (blank, or a comment) is fine.
bool ParseScriptLine(const std::string& text, ScriptLine& line, std::string& error);

// Finds FIELD in a dump: dotted ("render.cameras.0.object") or a JSON pointer ("/prefs/").
const nlohmann::json* LookupField(const nlohmann::json& dump, const std::string& field);

// Compares a dumped value with a script value by OP (== != < <= > >= contains).
bool CompareField(const nlohmann::json& actual, const std::string& op, const std::string& expected, std::string& error);

// The `world` section: how many scene objects there are and one hash over every object's name,
// active flag and world position, rotation and scale, taken roots first in creation order and
// each one's children in order, so that two runs that did the same give the same hash.
nlohmann::json DumpWorld(const Engine& engine);

// The whole dump: the registered sections plus scene, clock, world, prefs and recent log lines.
// Keys and strings that are not valid UTF-8 have their bad bytes written as \xNN, with a warning
// naming each (once a run: the engine keeps what it warned about), so the dump is always valid JSON.
nlohmann::json BuildDump(Engine& engine);

class ScriptDriver {
 public:
  enum class Status { Running, Finished, Failed, BadScript };
  static constexpr size_t kMaxLineBytes = 64 * 1024;
  static constexpr double kMaxWaitSeconds = 1e9;
  static constexpr double kDefaultUntilSeconds = 60;

  // `in` must outlive the driver. With checkAhead (for a file: the stream must be seekable) every
  // line is read and checked first, and a bad one makes status BadScript before any frame runs;
  // otherwise a bad line is found when the script reaches it.
  ScriptDriver(std::istream& in, std::string sourceName, bool checkAhead = false);
  Status status() const { return status_; }
  const std::string& message() const { return message_; }
  int exitCode() const;  // 0 finished, 1 failed expectation or command, 2 bad script

  // Where `dump` text goes: FILE, or "" for standard output. Returns false when it cannot write.
  using DumpWriter = std::function<bool(const std::string& file, const std::string& text)>;
  void SetDumpWriter(DumpWriter writer) { writeDump_ = std::move(writer); }

  // Whether `until` holds frames to the wall clock while it waits (default on). The fuzzing
  // harness turns it off: it runs thousands of scripts and downloads nothing.
  void SetUntilHoldsWallClock(bool on) { untilHoldsWallClock_ = on; }

  // Called before each frame; runs commands until one needs frames to pass.
  void BeforeFrame(Engine& engine, double frameDt);

 private:
  enum class Read { Line, End, TooLong };
  Read ReadLine(std::string& text);
  bool NextLine();  // false at the end or on a bad line
  bool RunLine(Engine& engine, const ScriptLine& line, double frameDt);
  bool RunUntil(Engine& engine, const ScriptLine& line);
  void Fail(int lineNumber, const std::string& what, Status s = Status::Failed);

  std::istream& in_;
  std::string source_;
  int lineNumber_ = 0;
  ScriptLine line_;  // the line being run
  Status status_ = Status::Running;
  std::string message_;
  std::function<bool()> waiting_;
  double frameDt_ = 0;  // of the frame about to run
  DumpWriter writeDump_;
  bool untilHoldsWallClock_ = true;
};

}  // namespace eng
