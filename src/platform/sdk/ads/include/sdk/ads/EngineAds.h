#pragma once
// The EngineAds network's SDK on the desktop, over the simulated networks of AdService.h (network
// name kName in the settings file). Its shape is the network's: once started with a game id it
// keeps its placements loaded by itself (those of the settings file's "placements", else
// kPagePlacement and kVideoPlacement), says whether a placement is ready, and shows one with a
// callback that gets the outcome.
//
// The outcome comes on the SDK's own thread (AdService.h): hand it to the main thread first.
#include <functional>
#include <string>

#include "sdk/ads/AdService.h"

namespace eng::sdk {

enum class EngineAdsOutcome : int {
  Failed = 0,    // nothing was shown (not started, not ready, no such placement, the show failed)
  Skipped = 1,   // a video closed before its end
  Finished = 2,  // a page closed, or a video played to its end and closed
};
const char* EngineAdsOutcomeName(EngineAdsOutcome o);

using EngineAdsCallback = std::function<void(EngineAdsOutcome outcome)>;

class EngineAds {
 public:
  static constexpr const char* kName = "EngineAds";
  // The placements served when the settings name none: the default one (a page) and a video.
  static constexpr const char* kPagePlacement = "page";
  static constexpr const char* kVideoPlacement = "rewarded";

  // Whether the network runs on this platform (the settings' "supported").
  static bool RunsHere();
  // Starts the SDK for the current engine; its placements begin loading.
  static void Start(const std::string& gameId);
  static bool started();
  // Whether the default placement, or a named one, has an ad loaded. A placement whose load
  // failed begins another.
  static bool HasAd();
  static bool HasAd(const std::string& placement);
  // Shows the default placement, or a named one; `done` gets the outcome once.
  static void Display(EngineAdsCallback done);
  static void Display(const std::string& placement, EngineAdsCallback done);
};

}  // namespace eng::sdk
