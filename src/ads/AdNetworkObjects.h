#pragma once
// Where the ad networks come from: the start-up scene's long-lived object that carries
// AllAdsHandler with FacebookAdHandler beside it.
#include <cstdint>
#include <functional>
#include <string>

class AllAdsHandler;

// The ids of the operator's ad accounts, as the start-up scene sets them.
inline constexpr const char* kAdmobAdUnitID = "sniper-admob-interstitial";
inline constexpr const char* kAdmobRewardID = "sniper-admob-rewarded";
inline constexpr const char* kEngineAdsGameID = "sniper-engineads-game";
inline constexpr const char* kFlurryApiKey = "sniper-flurry-key";

// Creates the object ("AllAdsHandler", kept across scene loads) with both handlers, which becomes
// AdManager's `networks` when both exist. Call it with AdManager's object (in its build batch or
// right after), before the first frame, so that AdManager's first rotation sets the EngineAds
// fallbacks; a second call returns the handler that exists.
AllAdsHandler* CreateAdNetworkObjects();

// What the remote configuration writes into AllAdsHandler (XMLLoadHandler's links): each does
// nothing while no AllAdsHandler exists.
struct AdNetworkConfigSetters {
  std::function<void(int32_t IsFBAdsOn)> setIsFBAdsOn;
  std::function<void(const std::string& id)> setFBInterstitialID;
  std::function<void(const std::string& id)> setFBRewardedID;
};
AdNetworkConfigSetters AdNetworkConfigLinks();
