#pragma once
// How each simulated ad network behaves, and the settings file that says so per network.
//
// The file is JSON: one object per network name, each field optional (a missing one keeps its
// default):
//
//   { "AdMob": { "fillRate": 0.8, "loadSeconds": 1.5, "loadError": "", "videoSeconds": 5,
//                "videoClosableEarly": true, "supported": true, "showError": "",
//                "validated": true, "seed": 1, "placements": { "page": "page" } } }
//
// A run reads ad_networks.json in the data directory over the bundled copy in data/, which holds
// the defaults. A missing file falls back to the defaults, a file that is not a JSON object is
// ignored whole, and an impossible value (a fill rate of 7, a negative latency, a word where a
// number belongs) is ignored alone; each thing ignored is named in `ignored` and logged.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace eng::sdk {

// What an ad is: a full page that the player closes, or a video that pays when played to its end.
enum class AdFormat { Page, Video };
const char* AdFormatName(AdFormat f);  // "page", "video"

struct AdNetworkSettings {
  // Share of loads that get an ad, 0 to 1; the others fail with kNoFillError.
  double fillRate = 1.0;
  // From a load to its answer, in seconds of the engine's real time, 0 to kMaxSeconds.
  double loadSeconds = 0.5;
  // Not empty: every load fails with this message.
  std::string loadError;
  // A video's length, its countdown on the page; more than 0, at most kMaxSeconds.
  double videoSeconds = 5.0;
  // The player may close a video before its end (it then was not watched).
  bool videoClosableEarly = true;
  // The network runs on this platform; loads of one that does not fail.
  bool supported = true;
  // Not empty: every show fails with this message (reported by the networks whose SDK has a
  // result for a show).
  std::string showError;
  // A video played to its end is confirmed by the network's server.
  bool validated = true;
  // Of the fill draws (each network draws from its own generator).
  uint32_t seed = 1;
  // Named placements the network serves without being asked for an id, by format.
  std::map<std::string, AdFormat, std::less<>> placements;

  static constexpr double kMaxSeconds = 3600;
  static constexpr size_t kMaxTextBytes = 200;
};

inline constexpr const char* kNoFillError = "No fill";
inline constexpr const char* kAdSettingsFileName = "ad_networks.json";

struct AdSettingsRead {
  std::map<std::string, AdNetworkSettings, std::less<>> networks;
  // Each thing that was left out and why, as it was logged.
  std::vector<std::string> ignored;
  // The files the values came from, bundled first; empty: only the built-in values.
  std::vector<std::string> sources;

  // The settings of `network`: its entry, else the built-in values.
  const AdNetworkSettings& Of(std::string_view network) const;
};

// Reads one file's text over `defaults` (the network's entry there, else the built-in values).
// `source` names the file in what is ignored. Text that is not a JSON object leaves `defaults`
// as they are, with one line in `ignored`.
AdSettingsRead ParseAdNetworkSettings(std::string_view text, const AdSettingsRead& defaults, std::string_view source);

// The settings of a run: `bundledFile` over the built-in values, then `userFile` over those.
// Missing files are skipped (a plain log line each); everything ignored is logged as a warning.
AdSettingsRead LoadAdNetworkSettings(const std::string& userFile, const std::string& bundledFile);

}  // namespace eng::sdk
