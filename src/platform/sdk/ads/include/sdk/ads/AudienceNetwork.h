#pragma once
// The Audience Network's SDK on the desktop, over the simulated networks of AdService.h (network
// name kName in the settings file). Its shape is the network's: started once; a page ad
// (interstitial) or a video made for a placement id, bound to the scene object that owns it (it
// is released when that object goes), fetched, displayed once, then released.
//
// Events come on the SDK's own thread (AdService.h): hand them to the main thread before acting.
#include <functional>
#include <memory>
#include <string>

#include "sdk/ads/AdService.h"

namespace eng::sdk {

// Called on the SDK's thread; empty members are not called.
struct AudienceNetworkPageEvents {
  std::function<void()> fetched;
  std::function<void(const std::string& error)> fetchFailed;
  std::function<void()> impression;  // its page is up
  std::function<void()> tapped;
  std::function<void()> closed;
};

struct AudienceNetworkVideoEvents {
  std::function<void()> fetched;
  std::function<void(const std::string& error)> fetchFailed;
  std::function<void()> impression;
  std::function<void()> tapped;
  std::function<void()> closed;
  std::function<void()> validated;     // played to its end, and the network's server confirmed it
  std::function<void()> notValidated;  // played to its end, and the server did not confirm it
};

// What the page and the video share.
class AudienceNetworkAd {
 public:
  AudienceNetworkAd(AdFormat format, std::string placementId);
  virtual ~AudienceNetworkAd();
  AudienceNetworkAd(const AudienceNetworkAd&) = delete;
  AudienceNetworkAd& operator=(const AudienceNetworkAd&) = delete;

  const std::string& placementId() const { return placementId_; }
  // Ties it to the object that owns it: released once that object is destroyed.
  void BindOwner(SceneObject& owner);
  // Ignored while it fetches or shows. Before the SDK is started, or without a placement id, it
  // fails.
  void Fetch();
  bool fetched() const;
  // Shows it when fetched; false when it is not, or while another ad's page is up.
  bool Display();
  // No more events; a page of it on the screen goes.
  void Release();
  AdId id() const { return id_; }

 protected:
  AdId id_ = 0;
  std::string placementId_;
};

class AudienceNetworkPage : public AudienceNetworkAd {
 public:
  explicit AudienceNetworkPage(std::string placementId) : AudienceNetworkAd(AdFormat::Page, std::move(placementId)) {}
  void Subscribe(AudienceNetworkPageEvents events);
};

class AudienceNetworkVideo : public AudienceNetworkAd {
 public:
  explicit AudienceNetworkVideo(std::string placementId)
      : AudienceNetworkAd(AdFormat::Video, std::move(placementId)) {}
  void Subscribe(AudienceNetworkVideoEvents events);
};

class AudienceNetwork {
 public:
  static constexpr const char* kName = "Audience Network";
  static void Start();
  static bool started();
  static std::shared_ptr<AudienceNetworkPage> MakePage(const std::string& placementId);
  static std::shared_ptr<AudienceNetworkVideo> MakeVideo(const std::string& placementId);
};

}  // namespace eng::sdk
