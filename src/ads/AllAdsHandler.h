#pragma once
// The ad network waterfall's owner of AdMob and EngineAds, and the networks AdManager calls
// (`AdManager::networks`). Each show first tries its own network and, when that has nothing
// loaded, falls through to the others in a fixed order:
//
//   interstitials   AdMob -> Audience Network -> EngineAds
//                   EngineAds (failed) -> AdMob -> Audience Network
//                   Audience Network -> AdMob -> EngineAds
//   rewarded        the same orders, then the toast "Video not ready to display"
//
// EngineAds is a fallback only while the rotation holds its code (SetEngineAdsFallbacks). When
// an interstitial fails to load, the other network is asked once per request cycle (each
// RequestAdWithDelay re-arms it). One latch, IsRewardVideoRequested, marks a rewarded video in
// progress on any network: every rewarded show refuses while it is set. Each shown video reports
// its outcome once to AdManager::VideoWatchedSuccessfully.
//
// The SDKs' events come on their own thread; every handler here runs on the main thread, at the
// start of the frame after the event (MainThreadHandler.h).
//
// Lives on a long-lived object of the start-up scene with FacebookAdHandler beside it
// (CreateAdNetworkObjects in AdNetworkObjects.h). `instance` is set when it is created and
// cleared when it is destroyed.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdNetworks.h"
#include "core/Component.h"
#include "sdk/ads/AdMob.h"
#include "sdk/ads/EngineAds.h"

class AllAdsHandler : public eng::Component, public AdNetworks {
 public:
  static AllAdsHandler* instance;

  // Built-in Audience Network placements, until the remote configuration gives others.
  static constexpr const char* kBuiltInFBInterstitialID = "482913705126348_730215948360001";
  static constexpr const char* kBuiltInFBRewardedID = "482913705126348_730215948360002";

  std::shared_ptr<eng::sdk::AdMobPage> AdmobInterstitial;
  std::shared_ptr<eng::sdk::AdMobVideo> AdmobRewardBasedVideo;
  // Ids of the operator's ad accounts, set in the scene.
  std::string AdmobAdUnitID;
  std::string AdmobRewardID;
  std::string EngineAdsGameID;
  std::string EngineAdsPlacementId = eng::sdk::EngineAds::kVideoPlacement;
  std::string FBInterstitialID = kBuiltInFBInterstitialID;
  std::string FBRewardedID = kBuiltInFBRewardedID;
  std::string FLURRY_ANDROID_API_KEY;

  int32_t IsFBAdsOn = 0;
  bool IsEnableEngineAdsInterstital = false;
  bool IsEnableEngineAdsReward = false;
  bool IsEngineAdsAdRequested = false;
  bool IsEngineAdsVideoRequested = false;
  bool IsRequestedAdmobRewardBasedVideo = false;
  bool IsRewardVideoRequested = false;
  bool IsVideoRewarded = false;
  int32_t RequestNextAdInFail = 0;
  int32_t RequestCount = 0;

  // Becomes instance and AdManager's networks (when AdManager exists).
  void OnCreated() override;
  // Starts AdMob and subscribes its video's events.
  void OnFirstFrame() override;
  void OnDestroyed() override;

  // EngineAds, and Audience Network when it is on; once the configuration has been read.
  void InitAdTypes() override;
  void RequestAdmobInterstitial();
  void RequestAdmobRewardBasedVideo();
  void ShowAdmobInterstitial();
  void ShowEngineAdsAd();
  void ShowAdmobRewardBasedVideo();
  void ShowEngineAdsRewardedVideoAd();
  // The fallbacks when Audience Network has nothing loaded.
  void ShowOtherInterstitialAd();
  void ShowOtherRewardedAd();
  // A plain request: no targeting, no test devices.
  eng::sdk::AdMobRequest CreateAdRequest();

  // AdMob's interstitial events.
  void AdmobInterstitialLoaded();
  void AdmobInterstitialFailedToLoad(const std::string& message);
  void AdmobInterstitialOpening();
  void AdmobInterstitialClosed();
  void AdmobInterstitialLeftGame();
  // AdMob's rewarded-video events.
  void AdmobVideoLoaded();
  void AdmobVideoFailedToLoad(const std::string& message);
  void AdmobVideoOpening();
  void AdmobVideoStarted();
  void AdmobVideoRewarded();
  void AdmobVideoClosed();
  void AdmobVideoLeftGame();
  // EngineAds' show results.
  void AdCallbackhandler(eng::sdk::EngineAdsOutcome result);
  void VideoAdCallbackhandler(eng::sdk::EngineAdsOutcome result);

  // --- AdNetworks (by network code: 2 AdMob, 3 EngineAds, 4 Audience Network)
  void SetEngineAdsFallbacks(bool interstitial, bool rewarded) override;
  void RearmInterstitialFallback() override;
  void RequestInterstitial(int code) override;
  void ShowInterstitial(int code) override;
  void RequestRewardedVideo(int code) override;
  void ShowRewardedVideo(int code) override;

  // Writes a one-time ad-shown marker: stored with 1 and passed to AdManager's PassEvent, once
  // per install.
  static void PassAdShownMarker(const std::string& key);
  // "Admob_Normal_", "FB_Normal_" followed by AdManager's CurrentPageName.
  static std::string CurrentPageName();

 private:
  bool AdmobInterstitialReady() const;
  void Outcome(bool isRewarded);
  // A replaced interstitial still on the screen: kept until it closes.
  std::vector<std::shared_ptr<eng::sdk::AdMobPage>> closing_;
};

// Adds the "AllAdsHandler" and "FacebookAdHandler" sections to the automation driver's dump.
void RegisterAdNetworkDumps();
