#pragma once
// What the pacing engine asks of the ad networks (the waterfall of AllAdsHandler and
// FacebookAdHandler). AdManager holds one through `networks`; without one no ad network exists:
// interstitial turns pass showing nothing and rewarded videos end as not watched.
//
// Codes are AdNetworkCode values. A rewarded video that shows reports its outcome once to
// AdManager::VideoWatchedSuccessfully, on the main thread. Request calls may throw; AdManager
// catches and logs.
class AdNetworks {
 public:
  virtual ~AdNetworks() = default;

  // Initialises the networks that wait for the remote configuration.
  virtual void InitAdTypes() = 0;
  // Whether EngineAds may serve as the last interstitial and rewarded fallback.
  virtual void SetEngineAdsFallbacks(bool interstitial, bool rewarded) = 0;
  // Allows one cross-network retry when the next interstitial load fails.
  virtual void RearmInterstitialFallback() = 0;

  virtual void RequestInterstitial(int code) = 0;
  virtual void ShowInterstitial(int code) = 0;
  virtual void RequestRewardedVideo(int code) = 0;
  virtual void ShowRewardedVideo(int code) = 0;
};
