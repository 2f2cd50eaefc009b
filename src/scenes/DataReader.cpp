/*
 * Reads a JSON document and hands out typed values, collecting every problem on the way instead of
 * stopping at the first. `DataReader` owns the parsed document and the list of problems;
 * `DataNode` is a light view of one value in it, together with the path that leads there. Indexing
 * a node gives another node, even when nothing is there, and a typed getter then checks the value,
 * reports through the reader and returns the caller's default or an empty optional. Nodes point
 * into the document, so they must not be used after the reader is gone or has loaded another text.
 */
#include "scenes/DataReader.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "core/JsonText.h"
#include "core/Log.h"

namespace scenes {

namespace {

std::string Describe(const nlohmann::json& v) {
  if (v.is_null()) return "null";
  if (v.is_boolean()) return "a boolean";
  if (v.is_number()) return "a number";
  if (v.is_string()) return "a string";
  if (v.is_array()) return "a list";
  return "an object";
}

// Uses the stream's default of six significant digits, so a number in a message can be rounded:
// 1234567 reads 1.23457e+06.
std::string Num(float v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

}  // namespace

// Gives "file: field: message", or "file: message" when the problem concerns the file as a whole
// and `field` is empty.
std::string DataProblem::text() const {
  std::string t = file;
  if (!field.empty()) t += ": " + field;
  return t + ": " + message;
}

std::string JoinProblems(const std::vector<DataProblem>& problems) {
  std::string out;
  for (auto& p : problems) {
    if (!out.empty()) out += "\n";
    out += p.text();
  }
  return out;
}

// ------------------------------------------------------------------ reader

bool DataReader::LoadFile(const std::string& path) {
  // Binary mode keeps the bytes as they are on disk, without line-end translation.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Report("", "cannot read the file");
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return LoadText(ss.str());
}

bool DataReader::LoadText(std::string_view text) {
  std::string why;
  switch (eng::ReadJson(text, doc_, &why, true)) {
    case eng::JsonRead::Ok: return true;
    case eng::JsonRead::NotJson: Report("", "not valid JSON (" + why + ")"); break;
    case eng::JsonRead::TooDeep: Report("", why); break;
  }
  // Leaves a JSON null after a failed read, so that nothing of an earlier or half-read document
  // can be taken for data.
  doc_ = nullptr;
  return false;
}

// Each problem is logged at once and also kept for the caller. The move into the list comes last
// because `text()` still needs the strings.
void DataReader::Report(std::string field, std::string message, bool warning) {
  DataProblem p{file_, std::move(field), std::move(message), warning};
  if (warning)
    eng::Log::Warning(p.text());
  else
    eng::Log::Error(p.text());
  problems_.push_back(std::move(p));
}

// Warnings do not count, so a file with nothing worse than unknown fields has an error count of 0.
size_t DataReader::errorCount() const {
  size_t n = 0;
  for (auto& p : problems_) n += p.warning ? 0 : 1;
  return n;
}

// ------------------------------------------------------------------ nodes

DataNode DataNode::operator[](std::string_view key) const {
  // The path grows even where the value is missing, so lookups can be chained without checks and a
  // message still names the full place, such as `grid.blockSize` or `buildings[2].at`. The lookup
  // itself reports nothing; that is left to the getter, which knows whether the field is required.
  std::string p = path_.empty() ? std::string(key) : path_ + "." + std::string(key);
  if (!value_ || !value_->is_object()) return DataNode(*reader_, nullptr, std::move(p));
  auto it = value_->find(key);
  return DataNode(*reader_, it == value_->end() ? nullptr : &*it, std::move(p));
}

DataNode DataNode::operator[](size_t index) const {
  std::string p = path_ + "[" + std::to_string(index) + "]";
  if (!value_ || !value_->is_array() || index >= value_->size()) return DataNode(*reader_, nullptr, std::move(p));
  return DataNode(*reader_, &(*value_)[index], std::move(p));
}

// Anything but a list has size 0, so a loop over a missing or mistyped list simply does not run.
size_t DataNode::size() const { return isArray() ? value_->size() : 0; }

void DataNode::Error(std::string_view message) const { reader_->Report(path_, std::string(message)); }
void DataNode::Warning(std::string_view message) const { reader_->Report(path_, std::string(message), true); }

// Both limits are allowed values. A number outside them is replaced by `def`, not clamped: with
// limits 0 and 10, a 12 gives `def` and not 10. `def` itself is not checked against the limits.
float DataNode::Float(float def, bool required, float lo, float hi) const {
  if (!present()) {
    if (required) Error("missing (expected a number)");
    return def;
  }
  if (!value_->is_number()) {
    Error("expected a number, found " + Describe(*value_));
    return def;
  }
  float v = value_->get<float>();
  if (!std::isfinite(v) || v < lo || v > hi) {
    Error("must be between " + Num(lo) + " and " + Num(hi) + ", found " + Num(v));
    return def;
  }
  return v;
}

int DataNode::Int(int def, bool required, int lo, int hi) const {
  if (!present()) {
    if (required) Error("missing (expected a whole number)");
    return def;
  }
  if (!value_->is_number()) {
    Error("expected a whole number, found " + Describe(*value_));
    return def;
  }
  // Read as a double so that fractions and range can be checked before the cast; converting an
  // out-of-range double to int is undefined. 3.0 is accepted as 3, while 3.5 is refused.
  double d = value_->get<double>();
  if (std::floor(d) != d) {
    Error("expected a whole number, found " + Num(float(d)));
    return def;
  }
  if (d < lo || d > hi) {
    Error("must be between " + std::to_string(lo) + " and " + std::to_string(hi) + ", found " + Num(float(d)));
    return def;
  }
  return int(d);
}

bool DataNode::Bool(bool def, bool required) const {
  if (!present()) {
    if (required) Error("missing (expected true or false)");
    return def;
  }
  if (!value_->is_boolean()) {
    Error("expected true or false, found " + Describe(*value_));
    return def;
  }
  return value_->get<bool>();
}

std::string DataNode::String(std::string def, bool required, bool nonEmpty) const {
  if (!present()) {
    if (required) Error("missing (expected a text)");
    return def;
  }
  if (!value_->is_string()) {
    Error("expected a text, found " + Describe(*value_));
    return def;
  }
  std::string s = value_->get<std::string>();
  // Only text from the file is held to `nonEmpty`; the default is returned as given, even if
  // empty.
  if (nonEmpty && s.empty()) {
    Error("must not be empty");
    return def;
  }
  return s;
}

// All or nothing: one bad element discards the whole list. The empty result lets callers such as
// `Vector3` and `Color` put in their own default.
std::optional<std::vector<float>> DataNode::Numbers(size_t n, bool required) const {
  if (!present()) {
    if (required) Error("missing (expected a list of " + std::to_string(n) + " numbers)");
    return std::nullopt;
  }
  if (!value_->is_array() || value_->size() != n) {
    Error("expected a list of " + std::to_string(n) + " numbers, found " +
          (value_->is_array() ? "a list of " + std::to_string(value_->size()) : Describe(*value_)));
    return std::nullopt;
  }
  std::vector<float> out;
  for (auto& e : *value_) {
    if (!e.is_number() || !std::isfinite(e.get<double>())) {
      Error("expected a list of " + std::to_string(n) + " numbers, found " + Describe(e) + " in it");
      return std::nullopt;
    }
    out.push_back(e.get<float>());
  }
  return out;
}

std::optional<Vec3> DataNode::Point(bool required, bool* hasY) const {
  // Set before any check, so the flag is defined on every early return. It lets the caller tell
  // [x, z], where y is filled in as 0, from a point that really gives a height of 0.
  if (hasY) *hasY = false;
  if (!present()) {
    if (required) Error("missing (expected [x, z] or [x, y, z])");
    return std::nullopt;
  }
  if (!value_->is_array() || (value_->size() != 2 && value_->size() != 3)) {
    Error("expected [x, z] or [x, y, z], found " + Describe(*value_));
    return std::nullopt;
  }
  // Passing the list's own size makes the length check in `Numbers` pass; what remains is the
  // check of each element.
  auto nums = Numbers(value_->size(), true);
  if (!nums) return std::nullopt;
  if (nums->size() == 2) return Vec3((*nums)[0], 0.f, (*nums)[1]);
  if (hasY) *hasY = true;
  return Vec3((*nums)[0], (*nums)[1], (*nums)[2]);
}

Vec3 DataNode::Vector3(Vec3 def, bool required) const {
  auto n = Numbers(3, required);
  return n ? Vec3((*n)[0], (*n)[1], (*n)[2]) : def;
}

Vec4 DataNode::Color(Vec4 def, bool required) const {
  if (!present()) {
    if (required) Error("missing (expected [r, g, b])");
    return def;
  }
  // A value that is not a list counts as 0 components and so falls into the same error as a list
  // of the wrong length.
  size_t n = value_->is_array() ? value_->size() : 0;
  if (n != 3 && n != 4) {
    Error("expected a colour [r, g, b] or [r, g, b, a], found " + Describe(*value_));
    return def;
  }
  auto nums = Numbers(n, true);
  if (!nums) return def;
  // Components are fractions, so a colour written as [255, 0, 0] is refused at its first number.
  // Alpha is checked too when given, and is 1 when left out.
  for (float c : *nums)
    if (c < 0.f || c > 1.f) {
      Error("colour components must be between 0 and 1, found " + Num(c));
      return def;
    }
  return Vec4((*nums)[0], (*nums)[1], (*nums)[2], n == 4 ? (*nums)[3] : 1.f);
}

bool DataNode::ExpectObject(bool required) const {
  if (!present()) {
    if (required) Error("missing (expected an object)");
    return false;
  }
  if (!value_->is_object()) {
    Error("expected an object, found " + Describe(*value_));
    return false;
  }
  return true;
}

// `minSize` applies only to a list that is there: a missing optional one returns false without a
// report.
bool DataNode::ExpectArray(bool required, size_t minSize) const {
  if (!present()) {
    if (required) Error("missing (expected a list)");
    return false;
  }
  if (!value_->is_array()) {
    Error("expected a list, found " + Describe(*value_));
    return false;
  }
  if (value_->size() < minSize) {
    Error("needs at least " + std::to_string(minSize) + " element" + (minSize == 1 ? "" : "s"));
    return false;
  }
  return true;
}

// Catches misspelt field names, which would otherwise go unnoticed as missing optional fields.
// They are warnings, so the rest of the object is still used. A value that is not an object is
// passed over here, since `ExpectObject` reports that.
void DataNode::AllowOnly(std::initializer_list<std::string_view> known) const {
  if (!isObject()) return;
  for (auto it = value_->begin(); it != value_->end(); ++it) {
    bool ok = false;
    for (auto k : known) ok = ok || it.key() == k;
    // Indexing by the key builds the full path for the message.
    if (!ok) (*this)[it.key()].Warning("unknown field, ignored");
  }
}

}  // namespace scenes
