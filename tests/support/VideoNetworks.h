#pragma once
// Stands in for the ad network waterfall in tests of what a rewarded video pays: every video
// request shows at once and, when `reportOutcome`, ends as `watchToEnd` says; otherwise the test
// reports the outcome itself (AdManager::VideoWatchedSuccessfully). Interstitials show nothing.
#include "ads/AdManager.h"
#include "ads/AdNetworks.h"

struct VideoNetworks : AdNetworks {
  bool watchToEnd = true;
  bool reportOutcome = true;
  int shown = 0;
  void InitAdTypes() override {}
  void SetEngineAdsFallbacks(bool, bool) override {}
  void RearmInterstitialFallback() override {}
  void RequestInterstitial(int) override {}
  void ShowInterstitial(int) override {}
  void RequestRewardedVideo(int) override {}
  void ShowRewardedVideo(int) override {
    ++shown;
    if (reportOutcome && AdManager::instance) AdManager::instance->VideoWatchedSuccessfully(watchToEnd);
  }
};
