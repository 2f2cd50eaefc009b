#pragma once
// The automation driver: runs a script of one command a line between frames. Built-in commands:
//   wait SECONDS | frames N | dump [FILE] | expect FIELD OP VALUE | pref int|float|string KEY VALUE | quit
// Modules add theirs through ScriptCommands. Words may be double-quoted ("" is the empty word).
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
};

// Splits a line into words; false with a reason on an unterminated quote.
bool SplitScriptWords(const std::string& line, std::vector<std::string>& words, std::string& error);

// Finds FIELD in a dump: dotted ("StaticVariables.iTotalCoins") or a JSON pointer ("/prefs/").
const nlohmann::json* LookupField(const nlohmann::json& dump, const std::string& field);

// Compares a dumped value with a script value by OP (== != < <= > >= contains).
bool CompareField(const nlohmann::json& actual, const std::string& op, const std::string& expected, std::string& error);

// The whole dump: the registered sections plus scene, clock, prefs and recent log lines.
nlohmann::json BuildDump(Engine& engine);

class ScriptDriver {
 public:
  enum class Status { Running, Finished, Failed, BadScript };

  // Parses and checks every line up front; a bad line makes status BadScript with the message.
  ScriptDriver(std::istream& in, std::string sourceName);
  Status status() const { return status_; }
  const std::string& message() const { return message_; }
  int exitCode() const;  // 0 finished, 1 failed expectation or command, 2 bad script

  // Called before each frame; runs commands until one needs frames to pass.
  void BeforeFrame(Engine& engine, double frameDt);

 private:
  bool RunLine(Engine& engine, const ScriptLine& line, double frameDt);
  void Fail(const ScriptLine& line, const std::string& what, Status s = Status::Failed);

  std::string source_;
  std::vector<ScriptLine> lines_;
  size_t next_ = 0;
  Status status_ = Status::Running;
  std::string message_;
  std::function<bool()> waiting_;
  double frameDt_ = 0;  // of the frame about to run
  const ScriptLine* waitingLine_ = nullptr;
};

}  // namespace eng
