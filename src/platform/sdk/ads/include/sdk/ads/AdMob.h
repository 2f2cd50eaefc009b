#pragma once
// The AdMob network's SDK on the desktop, over the simulated networks of AdService.h (network
// name kName in the settings file). Its shape is the network's: started once with an id; page
// ads (interstitials) made one per unit id, fetched with a request, displayed once and then
// released; one video object for the whole SDK, fetched again for each video.
//
// Events come on the SDK's own thread (AdService.h): hand them to the main thread before acting.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sdk/ads/AdService.h"

namespace eng::sdk {

// What a fetch asks for: nothing in particular unless these are set.
struct AdMobRequest {
  std::vector<std::string> keywords;
  std::vector<std::string> testDevices;
};

// Called on the SDK's thread; empty members are not called.
struct AdMobPageEvents {
  std::function<void()> fetched;
  std::function<void(const std::string& message)> fetchFailed;
  std::function<void()> opening;
  std::function<void()> closed;
  std::function<void()> leftGame;  // the player pressed the ad, which would open its advertiser
};

struct AdMobVideoEvents {
  std::function<void()> fetched;
  std::function<void(const std::string& message)> fetchFailed;
  std::function<void()> opening;
  std::function<void()> started;   // the video begins playing (right after opening)
  std::function<void()> earned;    // played to its end: its reward is earned
  std::function<void()> closed;    // after earned when it was
  std::function<void()> leftGame;
};

// An interstitial for one unit id. Released when it goes.
class AdMobPage {
 public:
  explicit AdMobPage(std::string unitId);
  ~AdMobPage();
  AdMobPage(const AdMobPage&) = delete;
  AdMobPage& operator=(const AdMobPage&) = delete;

  const std::string& unitId() const { return unitId_; }
  void Subscribe(AdMobPageEvents events);
  // Ignored while it fetches or shows. Without a unit id it fails.
  void Fetch(const AdMobRequest& request);
  bool fetched() const;
  // Shows it when fetched; otherwise (or while another ad's page is up) nothing happens.
  void Display();
  // No more events; a page of it on the screen goes.
  void Release();
  AdId id() const { return id_; }

 private:
  AdId id_ = 0;
  std::string unitId_;
};

// The SDK's one video object.
class AdMobVideo {
 public:
  AdMobVideo();
  ~AdMobVideo();
  AdMobVideo(const AdMobVideo&) = delete;
  AdMobVideo& operator=(const AdMobVideo&) = delete;

  void Subscribe(AdMobVideoEvents events);
  // Ignored while it fetches or shows. Without a unit id it fails.
  void Fetch(const AdMobRequest& request, const std::string& unitId);
  bool fetched() const;
  void Display();
  AdId id() const { return id_; }

 private:
  AdId id_ = 0;
};

class AdMob {
 public:
  static constexpr const char* kName = "AdMob";
  // Starts the SDK for the current engine with the application's id.
  static void Start(const std::string& appId);
  static bool started();
  // The one video object of the current engine's SDK (the same on every call).
  static std::shared_ptr<AdMobVideo> VideoSlot();
  static std::shared_ptr<AdMobPage> MakePage(const std::string& unitId);
};

}  // namespace eng::sdk
