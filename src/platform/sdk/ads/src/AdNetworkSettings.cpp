/*
 * Turns JSON settings files into one set of settings per network, noting and skipping what it
 * cannot use instead of failing. LoadAdNetworkSettings puts the bundled file and then the user's
 * through ParseAdNetworkSettings, handing the first result in as the defaults of the second, so
 * the user's file wins field by field. Within a network, a FieldReader checks each value and
 * either stores it or keeps the old one and adds a line to the ignored list. Those lines end up in
 * the log and stay in the result.
 */
#include "sdk/ads/AdNetworkSettings.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "core/JsonText.h"
#include "core/Log.h"

namespace eng::sdk {

namespace {

using nlohmann::json;

// 1048576 bytes; a file of exactly that size is still read.
constexpr size_t kMaxFileBytes = 1u << 20;

const AdNetworkSettings& BuiltIn() {
  // Static, because Of hands out a reference to it that must outlive the call.
  static const AdNetworkSettings kBuiltIn{};
  return kBuiltIn;
}

std::string Number(double v) {
  std::ostringstream out;
  // Stream formatting keeps messages short: 0.5 prints as "0.5", where std::to_string would give
  // "0.500000".
  out << v;
  return out.str();
}

// The value as the file has it, short enough for a log line.
std::string Shown(const json& v) {
  std::string text = JsonToText(v);
  // 37 bytes and three dots make 40, so the result never exceeds the limit.
  if (text.size() > 40) text = text.substr(0, 37) + "...";
  return text;
}

// Reads the fields of one network. A missing key leaves the field alone in silence; a bad value
// leaves it alone and is noted. The field must therefore already hold its default when a reader is
// called. The network name and the ignored list are held by reference and have to outlive the
// reader.
class FieldReader {
 public:
  FieldReader(std::string_view source, const std::string& network, std::vector<std::string>& ignored)
      : source_(source), network_(network), ignored_(ignored) {}

  void Share(const json& o, const char* key, double& field) {
    const json* v = Find(o, key);
    if (!v) return;
    // is_number has to come first, since get<double> throws on a text or an object. Both ends are
    // allowed: 0 and 1 pass, 1.01 is refused.
    if (!v->is_number() || !std::isfinite(v->get<double>()) || v->get<double>() < 0 || v->get<double>() > 1)
      return Ignore(key, *v, "is not a share from 0 to 1", Number(field));
    field = v->get<double>();
  }
  // Seconds from 0 (or above 0 when `positive`) to the most a setting may hold.
  void Seconds(const json& o, const char* key, double& field, bool positive) {
    const json* v = Find(o, key);
    if (!v) return;
    const bool number = v->is_number() && std::isfinite(v->get<double>());
    // The 0 only fills in for a value that is not a number, which the test below refuses by
    // `number` whatever d is. A real 0 passes for loadSeconds but not for videoSeconds, which is
    // read with `positive`.
    const double d = number ? v->get<double>() : 0;
    if (!number || d < 0 || (positive && d <= 0) || d > AdNetworkSettings::kMaxSeconds)
      return Ignore(key, *v,
                    std::string("is not a time in seconds from ") + (positive ? "above 0" : "0") + " to " +
                        Number(AdNetworkSettings::kMaxSeconds),
                    Number(field));
    field = d;
  }
  void Text(const json& o, const char* key, std::string& field) {
    const json* v = Find(o, key);
    if (!v) return;
    if (!v->is_string() || v->get_ref<const std::string&>().size() > AdNetworkSettings::kMaxTextBytes)
      return Ignore(key, *v, "is not a text of at most " + std::to_string(AdNetworkSettings::kMaxTextBytes) + " bytes",
                    "\"" + field + "\"");
    field = v->get<std::string>();
  }
  void Flag(const json& o, const char* key, bool& field) {
    const json* v = Find(o, key);
    if (!v) return;
    if (!v->is_boolean()) return Ignore(key, *v, "is not true or false", field ? "true" : "false");
    field = v->get<bool>();
  }
  void Seed(const json& o, const char* key, uint32_t& field) {
    const json* v = Find(o, key);
    if (!v) return;
    // The range is checked in long long before the cast, so 4294967296 is refused instead of
    // wrapping to 0. A number written as 3.0 counts as a float in the JSON library and is refused
    // too.
    if (!v->is_number_integer() || v->get<long long>() < 0 || v->get<long long>() > 0xffffffffLL)
      return Ignore(key, *v, "is not a whole number from 0 to 4294967295", std::to_string(field));
    field = static_cast<uint32_t>(v->get<long long>());
  }
  void Placements(const json& o, const char* key, std::map<std::string, AdFormat, std::less<>>& field) {
    const json* v = Find(o, key);
    if (!v) return;
    if (!v->is_object()) return Ignore(key, *v, "is not an object of placement names", "the default placements");
    // Filled on the side so that one bad entry leaves the field untouched. A good object replaces
    // the whole map and is not merged: if the bundled file has "a" and "b" and the user's has only
    // "c", just "c" remains.
    std::map<std::string, AdFormat, std::less<>> read;
    for (const auto& [name, format] : v->items()) {
      if (name.empty() || name.size() > AdNetworkSettings::kMaxTextBytes || !format.is_string() ||
          (format != "page" && format != "video"))
        return Ignore(key, *v, "names a placement that is not \"page\" or \"video\"", "the default placements");
      read[name] = format == "page" ? AdFormat::Page : AdFormat::Video;
    }
    field = std::move(read);
  }
  void Unknown(const std::string& key) {
    ignored_.push_back(std::string(source_) + ": \"" + network_ + "\"." + key + " is no setting; ignored");
  }

 private:
  // A key whose value is null is found, not treated as missing, so the readers refuse it and say
  // so.
  const json* Find(const json& o, const char* key) {
    auto it = o.find(key);
    return it == o.end() ? nullptr : &*it;
  }
  void Ignore(const char* key, const json& v, const std::string& why, const std::string& kept) {
    ignored_.push_back(std::string(source_) + ": \"" + network_ + "\"." + key + " " + Shown(v) + " " + why + "; " +
                       kept + " is used");
  }
  std::string_view source_;
  const std::string& network_;
  std::vector<std::string>& ignored_;
};

// Must match the keys read in ParseAdNetworkSettings: a key read there but left out here would
// take effect and still be reported as no setting.
constexpr const char* kKeys[] = {"fillRate", "loadSeconds",  "loadError", "videoSeconds", "videoClosableEarly",
                                 "supported", "showError", "validated", "seed",         "placements"};

bool Known(const std::string& key) {
  for (const char* k : kKeys)
    if (key == k) return true;
  return false;
}

// The file's text; false when it is missing (nothing said) or unreadable (`problem` set).
bool ReadFile(const std::string& path, std::string& text, std::string& problem) {
  std::error_code ec;
  // The error_code forms keep the filesystem calls from throwing. A path whose existence cannot be
  // checked counts as missing.
  if (path.empty() || !std::filesystem::exists(path, ec)) return false;
  if (!std::filesystem::is_regular_file(path, ec)) {
    problem = path + " is not a file";
    return false;
  }
  const auto size = std::filesystem::file_size(path, ec);
  // The size is checked before opening, so an oversized file is never pulled into memory. When
  // file_size fails it returns the largest value, which is why the message looks at ec first.
  if (ec || size > kMaxFileBytes) {
    problem = path + (ec ? " cannot be read" : " is over " + std::to_string(kMaxFileBytes) + " bytes");
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    problem = path + " cannot be read";
    return false;
  }
  std::ostringstream all;
  all << in.rdbuf();
  text = all.str();
  return true;
}

}  // namespace

const char* AdFormatName(AdFormat f) { return f == AdFormat::Page ? "page" : "video"; }

// The reference points into this object's map or to the built-in values, so it must not be kept
// after the map's entry is gone.
const AdNetworkSettings& AdSettingsRead::Of(std::string_view network) const {
  auto it = networks.find(network);
  return it == networks.end() ? BuiltIn() : it->second;
}

AdSettingsRead ParseAdNetworkSettings(std::string_view text, const AdSettingsRead& defaults, std::string_view source) {
  // Starting from a copy carries over the earlier file's networks, sources and ignored lines, and
  // a file that is refused whole still returns them.
  AdSettingsRead out = defaults;
  json root;
  std::string error;
  if (ReadJson(text, root, &error) != JsonRead::Ok || !root.is_object()) {
    out.ignored.push_back(std::string(source) + " is not a JSON object of networks (" +
                          (error.empty() ? "a " + std::string(root.type_name()) : error) +
                          "); the whole file is ignored");
    return out;
  }
  out.sources.emplace_back(source);
  for (const auto& [network, fields] : root.items()) {
    if (!fields.is_object()) {
      out.ignored.push_back(std::string(source) + ": \"" + network + "\" is not an object of settings; ignored");
      continue;
    }
    // Fields this file leaves out keep their earlier values: with fillRate 0.5 in the bundled file
    // and only seed 7 in the user's, the network ends with both. A network new to the files starts
    // from the built-in values.
    AdNetworkSettings s = defaults.Of(network);
    FieldReader r(source, network, out.ignored);
    r.Share(fields, "fillRate", s.fillRate);
    r.Seconds(fields, "loadSeconds", s.loadSeconds, false);
    r.Text(fields, "loadError", s.loadError);
    r.Seconds(fields, "videoSeconds", s.videoSeconds, true);
    r.Flag(fields, "videoClosableEarly", s.videoClosableEarly);
    r.Flag(fields, "supported", s.supported);
    r.Text(fields, "showError", s.showError);
    r.Flag(fields, "validated", s.validated);
    r.Seed(fields, "seed", s.seed);
    r.Placements(fields, "placements", s.placements);
    for (const auto& [key, value] : fields.items())
      if (!Known(key)) r.Unknown(key);
    out.networks[network] = std::move(s);
  }
  return out;
}

AdSettingsRead LoadAdNetworkSettings(const std::string& userFile, const std::string& bundledFile) {
  AdSettingsRead read;
  // The order gives the precedence: the later file overrides the earlier.
  for (const std::string* file : {&bundledFile, &userFile}) {
    std::string text, problem;
    // The parsed result begins with the lines already in `read`, so logging starts from this mark;
    // otherwise the bundled file's warnings would be logged again with the user's.
    const size_t before = read.ignored.size();
    if (ReadFile(*file, text, problem)) {
      read = ParseAdNetworkSettings(text, read, *file);
    } else if (!problem.empty()) {
      read.ignored.push_back(problem + "; ignored");
    } else if (!file->empty()) {
      // A missing file is normal and only worth an information line; an empty path says nothing at
      // all.
      Log::Info("ad networks: no " + *file +
                (file == &userFile ? "; the defaults are used" : "; the built-in values are used"));
    }
    for (size_t i = before; i < read.ignored.size(); ++i) Log::Warning("ad networks: " + read.ignored[i]);
  }
  for (const std::string& source : read.sources) Log::Info("ad networks: settings read from " + source);
  return read;
}

}  // namespace eng::sdk
