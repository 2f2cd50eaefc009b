#pragma once
// The Audience Network's part of the ad network waterfall: it loads and shows one interstitial
// and one rewarded video at a time, bound to its own scene object, and falls back to
// AllAdsHandler's networks when it has nothing loaded. An Audience Network video that closes
// counts as watched.
//
// The SDK's events come on its own thread; every handler here runs on the main thread, at the
// start of the frame after the event. An event of an ad this handler has replaced since is
// dropped, except its close.
//
// Lives beside AllAdsHandler (CreateAdNetworkObjects). `instance` is set when it is created and
// cleared when it is destroyed, when both ads are disposed of.
#include <memory>
#include <vector>

#include "core/Component.h"
#include "sdk/ads/AudienceNetwork.h"

class FacebookAdHandler : public eng::Component {
 public:
  static FacebookAdHandler* instance;

  std::shared_ptr<eng::sdk::AudienceNetworkPage> interstitialAd;
  std::shared_ptr<eng::sdk::AudienceNetworkVideo> rewardedVideoAd;
  bool IsInterstitialLoaded = false;
  bool IsRewardLoaded = false;
  // Set when the network's server validates a reward; not used to decide it.
  bool IsVideoRewarded = false;

  void OnCreated() override;
  void OnDestroyed() override;

  // Starts the Audience Network SDK.
  void InitAdTypes();
  void LoadFBInterstitial();
  void ShowFBInterstitial();
  void LoadFBRewardedVideo();
  void ShowFBRewardBasedVideo();

 private:
  void FBRewardedVideoClosed(const eng::sdk::AudienceNetworkVideo* ad);
  // Replaced ads still on the screen: kept until they close, so that a shown video always reports.
  std::vector<std::shared_ptr<eng::sdk::AudienceNetworkAd>> closing_;
  void Retire(std::shared_ptr<eng::sdk::AudienceNetworkAd> ad);
  void Forget(const eng::sdk::AudienceNetworkAd* ad);
};
