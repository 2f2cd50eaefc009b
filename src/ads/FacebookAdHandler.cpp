/*
 * Loads, shows and disposes of the Audience Network's two kinds of ad. A load replaces the ad
 * held, subscribes its events and fetches; the fetched event sets the loaded flag, which a show
 * needs and clears. A replaced ad still on the screen moves to closing_ and leaves it on its close
 * event. Event handlers tell the current ad from a replaced one by its address, and reach this
 * object only through OnMainThread, so the flags and pointers are touched on the main thread
 * alone.
 */
#include "ads/FacebookAdHandler.h"

#include <algorithm>

#include "ads/AdManager.h"
#include "ads/AllAdsHandler.h"
#include "ads/MainThreadHandler.h"
#include "core/Log.h"
#include "sdk/ads/AdService.h"
#include "state/GameStatics.h"

FacebookAdHandler* FacebookAdHandler::instance = GameStatic(&instance, "FacebookAdHandler::instance", nullptr);

using eng::Log;
using eng::sdk::AudienceNetwork;

namespace {

const char* Bool(bool b) { return b ? "true" : "false"; }

// With no ad service the ad counts as not showing, so Retire releases it at once.
bool Showing(const eng::sdk::AudienceNetworkAd& ad) {
  eng::sdk::AdService* s = eng::sdk::AdService::Current();
  return s && s->state(ad.id()) == eng::sdk::AdState::Showing;
}

}  // namespace

void FacebookAdHandler::OnCreated() { instance = this; }

// Events posted but not yet run are dropped by OnMainThread once this component is gone.
// `instance` is cleared only while it still points here, so that a handler created since keeps its
// place.
void FacebookAdHandler::OnDestroyed() {
  if (interstitialAd) interstitialAd->Release();
  if (rewardedVideoAd) rewardedVideoAd->Release();
  interstitialAd.reset();
  rewardedVideoAd.reset();
  closing_.clear();
  Log::Info("FacebookAdHandler was destroyed!");
  if (instance == this) instance = nullptr;
}

void FacebookAdHandler::InitAdTypes() { AudienceNetwork::Start(); }

// Takes over the caller's pointer, leaving the member empty for the next ad; null is accepted for
// a first load. An ad on the screen must outlive its replacement, since its close event is still
// to come; its close handler then calls Forget.
void FacebookAdHandler::Retire(std::shared_ptr<eng::sdk::AudienceNetworkAd> ad) {
  if (!ad) return;
  if (Showing(*ad))
    closing_.push_back(std::move(ad));
  else
    ad->Release();
}

// Compares addresses only and never reads through `ad`, so an ad that is not in the list changes
// nothing.
void FacebookAdHandler::Forget(const eng::sdk::AudienceNetworkAd* ad) {
  std::erase_if(closing_, [ad](const auto& a) { return a.get() == ad; });
}

// --- Interstitial

void FacebookAdHandler::LoadFBInterstitial() {
  Log::Info("---- LoadFBInterstitial");
  // A loaded ad that has not been shown is kept, so repeated calls do not fetch a second one.
  if (IsInterstitialLoaded) {
    Log::Info("--- FB Interstitial alread loaded so returning..");
    return;
  }
  // What is left here is an ad that is still fetching, has failed, or has been shown, since the
  // loaded case returned above.
  Retire(std::move(interstitialAd));
  const std::string id =
      AllAdsHandler::instance ? AllAdsHandler::instance->FBInterstitialID : AllAdsHandler::kBuiltInFBInterstitialID;
  interstitialAd = AudienceNetwork::MakePage(id);
  interstitialAd->BindOwner(sceneObject());
  const eng::sdk::AudienceNetworkPage* ad = interstitialAd.get();
  // True while the ad that raised the event is still the one held. Without it, a late event from a
  // replaced ad could mark its successor as loaded before that one has been fetched.
  auto current = [this, ad] { return interstitialAd.get() == ad; };
  eng::sdk::AudienceNetworkPageEvents e;
  e.fetched = OnMainThread(this, [this, current] {
    if (!current()) return;
    IsInterstitialLoaded = true;
    Log::Info("FBInterstitial ad loaded.");
  });
  e.fetchFailed = OnMainThread<std::string>(this, [current](const std::string& error) {
    if (!current()) return;
    Log::Info("FBInterstitial ad failed to load with error: " + error);
    AllAdsHandler* all = AllAdsHandler::instance;
    // Lets one failure pass the request on: the mark goes from 0 to 1 even when AdMob is not in
    // the rotation, and while it stays 1 further failures request nothing.
    if (all && all->RequestNextAdInFail == 0) {
      all->RequestNextAdInFail = 1;
      if (AdManager::instance && std::find(AdManager::instance->RotationAdsList.begin(),
                                           AdManager::instance->RotationAdsList.end(),
                                           AdNetworkCode::AdMob) != AdManager::instance->RotationAdsList.end())
        all->RequestAdmobInterstitial();
    }
  });
  e.impression = OnMainThread(this, [] { Log::Info("FBInterstitial ad logged impression."); });
  e.tapped = OnMainThread(this, [] { Log::Info("FBInterstitial ad clicked."); });
  e.closed = OnMainThread(this, [this, current, ad] {
    Log::Info("FBInterstitial ad did close.");
    // A replaced ad sits in closing_ and is dropped there; the ad now held must stay untouched.
    if (!current()) return Forget(ad);
    interstitialAd->Release();
    interstitialAd.reset();
  });
  // Subscribed before the fetch starts, so that no answer can arrive without a handler.
  interstitialAd->Subscribe(std::move(e));
  interstitialAd->Fetch();
}

void FacebookAdHandler::ShowFBInterstitial() {
  Log::Info(std::string("--------- ShowFBInterstitial isloaded=") + Bool(IsInterstitialLoaded));
  if (IsInterstitialLoaded && interstitialAd) {
    interstitialAd->Display();
    // Cleared as soon as the ad is displayed, so that the next load can start while this one is
    // still on the screen; Retire then keeps the shown ad.
    IsInterstitialLoaded = false;
    if (AdManager::instance) AdManager::instance->InterstitialShown(AdNetworkCode::AudienceNetwork);
    AllAdsHandler::PassAdShownMarker("FB_Normal_" + AllAdsHandler::CurrentPageName());
    return;
  }
  Log::Info("FB Interstitial Ad not loaded!");
  // Nothing to show here, so the request goes on to the other networks.
  if (AllAdsHandler::instance) AllAdsHandler::instance->ShowOtherInterstitialAd();
}

// --- Rewarded video

void FacebookAdHandler::LoadFBRewardedVideo() {
  Log::Info("--- LoadFBRewarded Video");
  if (IsRewardLoaded) {
    Log::Info("-- FBRewardVideo is already loaded so returning..");
    return;
  }
  Retire(std::move(rewardedVideoAd));
  const std::string id =
      AllAdsHandler::instance ? AllAdsHandler::instance->FBRewardedID : AllAdsHandler::kBuiltInFBRewardedID;
  rewardedVideoAd = AudienceNetwork::MakeVideo(id);
  rewardedVideoAd->BindOwner(sceneObject());
  const eng::sdk::AudienceNetworkVideo* ad = rewardedVideoAd.get();
  auto current = [this, ad] { return rewardedVideoAd.get() == ad; };
  eng::sdk::AudienceNetworkVideoEvents e;
  e.fetched = OnMainThread(this, [this, current] {
    if (!current()) return;
    IsRewardLoaded = true;
    // A validation belongs to one video, so a new one starts without it.
    IsVideoRewarded = false;
    Log::Info("FBRewardedVideo ad loaded.");
  });
  e.fetchFailed = OnMainThread<std::string>(this, [current](const std::string& error) {
    if (current()) Log::Info("FBRewardedVideo ad failed to load with error: " + error);
  });
  e.impression = OnMainThread(this, [] { Log::Info("FBRewardedVideo ad logged impression."); });
  e.tapped = OnMainThread(this, [] { Log::Info("FBRewardedVideo ad clicked."); });
  // Unlike the interstitial's, this handler does not stop at a replaced ad: a video the player has
  // seen must still be reported.
  e.closed = OnMainThread(this, [this, ad] { FBRewardedVideoClosed(ad); });
  e.validated = OnMainThread(this, [this] {
    Log::Info("FBRewardedVideo ad validated by server");
    IsVideoRewarded = true;
  });
  e.notValidated =
      OnMainThread(this, [] { Log::Info("FBRewardedVideo ad not validated, or no response from server"); });
  rewardedVideoAd->Subscribe(std::move(e));
  rewardedVideoAd->Fetch();
}

// Ends a video whether or not it is still the one held. The request mark is cleared before
// AdManager hears of it, so that a new request made from there is not turned away by
// ShowFBRewardBasedVideo. The address is compared after that call, because a load started
// meanwhile would already have moved this video out of rewardedVideoAd.
void FacebookAdHandler::FBRewardedVideoClosed(const eng::sdk::AudienceNetworkVideo* ad) {
  Log::Info("FBRewardedVideo ad did close.");
  if (AllAdsHandler::instance) AllAdsHandler::instance->IsRewardVideoRequested = false;
  // Any video of this network that closes counts as watched.
  if (AdManager::instance)
    AdManager::instance->VideoWatchedSuccessfully(true);
  else
    Log::Warning("A rewarded video ended (rewarded=true) but AdManager is gone");
  if (rewardedVideoAd.get() == ad) {
    rewardedVideoAd->Release();
    rewardedVideoAd.reset();
  } else {
    Forget(ad);
  }
}

void FacebookAdHandler::ShowFBRewardBasedVideo() {
  Log::Info(std::string("--------- ShowFBInterstitial isloaded=") + Bool(IsRewardLoaded));
  AllAdsHandler* all = AllAdsHandler::instance;
  // One rewarded request at a time: the mark is set just before the display and cleared when the
  // video closes.
  if (all && all->IsRewardVideoRequested) {
    Log::Info("-------- ShowFBRewardBasedVideo is returning ISRewardVideoRequested true");
    return;
  }
  if (IsRewardLoaded && rewardedVideoAd) {
    if (all) all->IsRewardVideoRequested = true;
    rewardedVideoAd->Display();
    IsRewardLoaded = false;
    AllAdsHandler::PassAdShownMarker("FB_Reward");
    return;
  }
  Log::Info("FB Interstitial Ad not loaded!");
  if (all) all->ShowOtherRewardedAd();
}
