#pragma once
// Reading the game's JSON data files with errors that name the file and the field.
//
// Every problem is logged at once (eng::Log::Error, or Warning for an ignored unknown field) as
// "FILE: FIELD: what is wrong", and kept so that callers and tests can see what a file got wrong.
// A reader never throws: a value that is missing or wrong yields the default it was asked with.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Math.h"

namespace scenes {

using eng::Vec2;
using eng::Vec3;
using eng::Vec4;

struct DataProblem {
  std::string file;
  std::string field;  // "people[2].route[0].at"; "" for the file as a whole
  std::string message;
  bool warning = false;
  std::string text() const;  // "FILE: FIELD: message"
};

class DataReader;

// A place in a JSON document: the value there (if any) and its field path.
class DataNode {
 public:
  DataNode(DataReader& reader, const nlohmann::json* value, std::string path)
      : reader_(&reader), value_(value), path_(std::move(path)) {}

  bool present() const { return value_ && !value_->is_null(); }
  bool isObject() const { return value_ && value_->is_object(); }
  bool isArray() const { return value_ && value_->is_array(); }
  bool isString() const { return value_ && value_->is_string(); }
  const std::string& path() const { return path_; }
  const nlohmann::json* json() const { return value_; }
  DataReader& reader() const { return *reader_; }

  DataNode operator[](std::string_view key) const;
  DataNode operator[](size_t index) const;
  size_t size() const;  // elements of an array, else 0

  // Records a problem at this node.
  void Error(std::string_view message) const;
  void Warning(std::string_view message) const;

  // Typed reads. `required` reports a missing value; a present value of the wrong type or out of
  // range is always reported. The default is returned whenever the value cannot be used.
  float Float(float def, bool required = false, float lo = -1e30f, float hi = 1e30f) const;
  int Int(int def, bool required = false, int lo = -(1 << 30), int hi = 1 << 30) const;
  bool Bool(bool def, bool required = false) const;
  std::string String(std::string def, bool required = false, bool nonEmpty = false) const;
  // A list of exactly `n` numbers.
  std::optional<std::vector<float>> Numbers(size_t n, bool required = false) const;
  // [x, z] or [x, y, z]; `hasY` tells which was given. Nothing (after an error) when neither.
  std::optional<Vec3> Point(bool required, bool* hasY = nullptr) const;
  Vec3 Vector3(Vec3 def, bool required = false) const;
  // [r, g, b] or [r, g, b, a], each 0..1.
  Vec4 Color(Vec4 def, bool required = false) const;
  // An object node that is required (or absent); reports a value of another type.
  bool ExpectObject(bool required) const;
  bool ExpectArray(bool required, size_t minSize = 0) const;
  // Warns about every key of this object outside `known` (a misspelt field is ignored otherwise).
  void AllowOnly(std::initializer_list<std::string_view> known) const;

 private:
  DataReader* reader_;
  const nlohmann::json* value_;
  std::string path_;
};

class DataReader {
 public:
  // `file` names the source in messages (usually its path).
  explicit DataReader(std::string file) : file_(std::move(file)) {}

  // Reads and parses the file; false (with a problem recorded) when it cannot.
  bool LoadFile(const std::string& path);
  // Parses text instead of a file (tests, generated data).
  bool LoadText(std::string_view text);

  DataNode root() { return DataNode(*this, &doc_, ""); }
  const std::string& file() const { return file_; }

  void Report(std::string field, std::string message, bool warning = false);
  const std::vector<DataProblem>& problems() const { return problems_; }
  size_t errorCount() const;
  bool ok() const { return errorCount() == 0; }

 private:
  std::string file_;
  nlohmann::json doc_;
  std::vector<DataProblem> problems_;
};

// Joins problems as one message per line.
std::string JoinProblems(const std::vector<DataProblem>& problems);

}  // namespace scenes
