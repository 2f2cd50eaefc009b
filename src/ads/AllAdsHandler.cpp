/*
 * Loads and shows interstitials and rewarded videos by network code, moving on to another network
 * when the chosen one has nothing ready. Calls enter through the AdNetworks methods near the end,
 * which hand over to one method per network. SDK results come back through OnMainThread into the
 * event handlers, which report to AdManager and start a retry, a replacement or the next load.
 * Boolean guards link the two halves: a request or show sets one and a later event clears it, so a
 * guard left set blocks further requests or shows.
 */
#include "ads/AllAdsHandler.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "ads/AdManager.h"
#include "ads/FacebookAdHandler.h"
#include "ads/MainThreadHandler.h"
#include "core/Log.h"
#include "core/ScriptCommands.h"
#include "prefs/Preferences.h"
#include "sdk/ads/AdService.h"
#include "state/GameStatics.h"

AllAdsHandler* AllAdsHandler::instance = GameStatic(&instance, "AllAdsHandler::instance", nullptr);

using eng::Log;
using eng::sdk::AdMob;
using eng::sdk::EngineAds;
using eng::sdk::EngineAdsOutcome;

namespace {

const char* Bool(bool b) { return b ? "true" : "false"; }

bool RotationHas(const std::vector<int32_t>& list, int code) {
  return std::find(list.begin(), list.end(), code) != list.end();
}

// Gives false without an AdManager, so a failed load then starts no request on another network.
bool InterstitialRotationHas(int code) {
  return AdManager::instance && RotationHas(AdManager::instance->RotationAdsList, code);
}

// The pacing's record of which network's interstitial went up.
void Shown(int code) {
  if (AdManager::instance) AdManager::instance->InterstitialShown(code);
}

// Falls back to the log so that the message is not lost when there is no AdManager to display it.
void Toast(const std::string& msg) {
  if (AdManager::instance)
    AdManager::instance->ShowToast(msg);
  else
    Log::Info("Toast: " + msg);
}

}  // namespace

// --- Lifecycle

void AllAdsHandler::OnCreated() {
  // The remote configuration must write IsFBAdsOn after this point, because creation sets it back
  // to 0.
  instance = this;
  IsFBAdsOn = 0;
  IsEnableEngineAdsInterstital = false;
  IsEnableEngineAdsReward = false;
  if (AdManager::instance && !AdManager::instance->networks) AdManager::instance->networks = this;
}

void AllAdsHandler::OnFirstFrame() {
  // Repeats the attempt made in OnCreated, for the case where AdManager came into being after this
  // handler. A networks pointer that is already set is left alone.
  if (AdManager::instance && !AdManager::instance->networks) AdManager::instance->networks = this;
  IsRequestedAdmobRewardBasedVideo = false;
  IsRewardVideoRequested = false;
  AdMob::Start(AdmobAdUnitID);
  AdmobRewardBasedVideo = AdMob::VideoSlot();
  // Without a video slot there is nothing to subscribe to. The pointer stays null, which is why
  // the rewarded methods test it before use.
  if (!AdmobRewardBasedVideo) return;
  eng::sdk::AdMobVideoEvents e;
  e.fetched = OnMainThread(this, [this] { AdmobVideoLoaded(); });
  e.fetchFailed = OnMainThread<std::string>(this, [this](const std::string& m) { AdmobVideoFailedToLoad(m); });
  e.opening = OnMainThread(this, [this] { AdmobVideoOpening(); });
  e.started = OnMainThread(this, [this] { AdmobVideoStarted(); });
  e.earned = OnMainThread(this, [this] { AdmobVideoRewarded(); });
  e.closed = OnMainThread(this, [this] { AdmobVideoClosed(); });
  e.leftGame = OnMainThread(this, [this] { AdmobVideoLeftGame(); });
  // One subscription covers the whole life of the handler, since the video object is reused for
  // each load. Interstitial pages are made anew and subscribed one by one.
  AdmobRewardBasedVideo->Subscribe(std::move(e));
}

void AllAdsHandler::OnDestroyed() {
  if (AdmobInterstitial) AdmobInterstitial->Release();
  AdmobInterstitial.reset();
  closing_.clear();
  // The SDK's one video object outlives this handler: it must not report to it any more.
  if (AdmobRewardBasedVideo) AdmobRewardBasedVideo->Subscribe({});
  AdmobRewardBasedVideo.reset();
  // Clears the pointer only if it is this object, so networks set by another owner survive. The
  // same test protects instance when a newer handler has already replaced this one.
  if (AdManager::instance && AdManager::instance->networks == this) AdManager::instance->networks = nullptr;
  if (instance == this) instance = nullptr;
}

void AllAdsHandler::InitAdTypes() {
  if (EngineAds::RunsHere()) EngineAds::Start(EngineAdsGameID);
  // IsFBAdsOn has to be set before this call, and just the value 1 turns Audience Network on; 0 or
  // 2 leaves it uninitialised.
  if (IsFBAdsOn == 1 && FacebookAdHandler::instance) FacebookAdHandler::instance->InitAdTypes();
}

// --- Markers

std::string AllAdsHandler::CurrentPageName() {
  // Without an AdManager the name is empty, so a marker key built from it ends at its prefix,
  // "Admob_Normal_".
  return AdManager::instance ? AdManager::instance->CurrentPageName : std::string();
}

void AllAdsHandler::PassAdShownMarker(const std::string& key) {
  // The presence of the key is the guard, not its value. With CurrentPageName "Menu" the key is
  // "Admob_Normal_Menu", so each page name gets a marker of its own.
  if (eng::Preferences::HasKey(key)) return;
  if (AdManager::instance) AdManager::instance->StartRoutine(AdManager::instance->PassEvent(key));
  eng::Preferences::SetInt(key, 1);
}

// --- Interstitial preload

eng::sdk::AdMobRequest AllAdsHandler::CreateAdRequest() {
  Log::Info("----- Admobe CreateAdRequest");
  return {};
}

bool AllAdsHandler::AdmobInterstitialReady() const { return AdmobInterstitial && AdmobInterstitial->fetched(); }

// Leaves a fetched page in place. Otherwise it puts the old page aside or releases it, then makes,
// subscribes and fetches a new one. Subscribing comes before Fetch so that no result can arrive
// without a handler.
void AllAdsHandler::RequestAdmobInterstitial() {
  Log::Info("----------  Admob RequestInterstitial Ad 11111111");
  if (AdmobInterstitialReady()) {
    Log::Info("------ Admob Ad Ready Already(interstitial) so returning");
    return;
  }
  if (AdmobInterstitial) {
    // Still on the screen: it stays until it closes. Still loading: it is dropped.
    if (eng::sdk::AdService* s = eng::sdk::AdService::Current();
        s && s->state(AdmobInterstitial->id()) == eng::sdk::AdState::Showing)
      closing_.push_back(AdmobInterstitial);
    else
      AdmobInterstitial->Release();
  }
  AdmobInterstitial = AdMob::MakePage(AdmobAdUnitID);
  // Each handler knows its page: a replaced one's late news changes nothing.
  const eng::sdk::AdMobPage* page = AdmobInterstitial.get();
  // Compares addresses and never dereferences page, so a handler may still run after its page was
  // released.
  auto current = [this, page] { return AdmobInterstitial.get() == page; };
  eng::sdk::AdMobPageEvents e;
  e.fetched = OnMainThread(this, [this, current] {
    if (current()) AdmobInterstitialLoaded();
  });
  e.fetchFailed = OnMainThread<std::string>(this, [this, current](const std::string& m) {
    if (current()) AdmobInterstitialFailedToLoad(m);
  });
  e.opening = OnMainThread(this, [this, current] {
    if (current()) AdmobInterstitialOpening();
  });
  e.closed = OnMainThread(this, [this, current, page] {
    if (current()) return AdmobInterstitialClosed();
    // Drops the reference that kept a replaced page alive while it was on the screen. The current
    // page takes the branch above instead and is released in AdmobInterstitialClosed.
    std::erase_if(closing_, [page](const auto& p) { return p.get() == page; });
  });
  e.leftGame = OnMainThread(this, [this, current] {
    if (current()) AdmobInterstitialLeftGame();
  });
  AdmobInterstitial->Subscribe(std::move(e));
  AdmobInterstitial->Fetch(CreateAdRequest());
}

void AllAdsHandler::AdmobInterstitialLoaded() { Log::Info("------- Admob interstitial loaded"); }

void AllAdsHandler::AdmobInterstitialFailedToLoad(const std::string& message) {
  Log::Info("------- Admob HandleFailedToReceiveAd event received with message: " + message);
  // A failed page is discarded, so AdmobInterstitialReady gives false and the next request builds
  // a new one.
  if (AdmobInterstitial) AdmobInterstitial->Release();
  AdmobInterstitial.reset();
  // Limits the cross-network retry: the first failure finds 0, sets 1 and may load from Audience
  // Network, and a second failure finds 1 and stops. RearmInterstitialFallback sets it back to 0.
  // The retry also needs code 4 in RotationAdsList, so a rotation of 2 and 3 loads nothing here.
  if (RequestNextAdInFail == 0) {
    RequestNextAdInFail = 1;
    if (InterstitialRotationHas(AdNetworkCode::AudienceNetwork) && FacebookAdHandler::instance)
      FacebookAdHandler::instance->LoadFBInterstitial();
  }
}

void AllAdsHandler::AdmobInterstitialOpening() { Log::Info("------- Admob interstitial opening"); }

void AllAdsHandler::AdmobInterstitialClosed() {
  Log::Info("------- Admob interstitial closed");
  // The next request makes a new one.
  if (AdmobInterstitial) AdmobInterstitial->Release();
  // With the pointer empty, AdmobInterstitialReady gives false and a closed page cannot be
  // displayed again.
  AdmobInterstitial.reset();
}

void AllAdsHandler::AdmobInterstitialLeftGame() { Log::Info("------- Admob interstitial left the game"); }

// --- Interstitial show

void AllAdsHandler::ShowAdmobInterstitial() {
  // Tries the networks in order and stops at the first that qualifies. The marker is written in
  // this branch alone; the two fallback methods that display an AdMob page do not write it.
  if (AdmobInterstitialReady()) {
    AdmobInterstitial->Display();
    Shown(AdNetworkCode::AdMob);
    PassAdShownMarker("Admob_Normal_" + CurrentPageName());
  } else if (FacebookAdHandler::instance && FacebookAdHandler::instance->IsInterstitialLoaded) {
    Log::Info("---------- Show Facebook Interstitial Ad call.. as Admob not ready");
    FacebookAdHandler::instance->ShowFBInterstitial();
  } else if (IsEnableEngineAdsInterstital) {
    ShowEngineAdsAd();
  }
}

void AllAdsHandler::ShowEngineAdsAd() {
  const bool ready = EngineAds::HasAd();
  Log::Info(std::string("------ ShowEngineAdsAd IsEngineAdsAdRequested=") + Bool(IsEngineAdsAdRequested) +
            " ready=" + Bool(ready));
  // One EngineAds interstitial may be pending at a time. The flag stays set until
  // AdCallbackhandler receives the result.
  if (IsEngineAdsAdRequested || !ready) return;
  EngineAds::Display(
      OnMainThread<EngineAdsOutcome>(this, [this](const EngineAdsOutcome& r) { AdCallbackhandler(r); }));
  // Setting the flag after Display works because the result is delivered at the start of a later
  // frame, so AdCallbackhandler cannot clear it before it is set.
  IsEngineAdsAdRequested = true;
  Shown(AdNetworkCode::EngineAds);
}

// Ends the pending state for any result, then looks for a replacement only after a failure.
// EngineAds is not tried again here, which keeps a failing network from calling itself in a loop.
void AllAdsHandler::AdCallbackhandler(EngineAdsOutcome result) {
  IsEngineAdsAdRequested = false;
  Log::Info(std::string("------ EngineAds interstitial result=") + eng::sdk::EngineAdsOutcomeName(result));
  if (result != EngineAdsOutcome::Failed) return;
  // ShowEngineAdsAd already recorded EngineAds as shown, so the failure is reported first and the
  // replacement's record follows it.
  if (AdManager::instance) AdManager::instance->InterstitialShowFailed(AdNetworkCode::EngineAds);
  if (AdmobInterstitialReady()) {
    AdmobInterstitial->Display();
    Shown(AdNetworkCode::AdMob);
  } else if (FacebookAdHandler::instance && FacebookAdHandler::instance->IsInterstitialLoaded) {
    FacebookAdHandler::instance->ShowFBInterstitial();
  } else {
    Log::Info("------ EngineAds interstitial failed and no other network has one loaded");
  }
}

// Has no Audience Network branch because it stands in for that network; calling back into it could
// go round in circles.
void AllAdsHandler::ShowOtherInterstitialAd() {
  if (AdmobInterstitialReady()) {
    AdmobInterstitial->Display();
    Shown(AdNetworkCode::AdMob);
  } else if (IsEnableEngineAdsInterstital) {
    ShowEngineAdsAd();
  } else {
    Log::Info("------ No ads to show");
  }
}

// --- Rewarded preload

void AllAdsHandler::RequestAdmobRewardBasedVideo() {
  // The flag covers both loading and loaded: it is set here and stays set until the video fails to
  // load, pays its reward or closes. A repeated request in between returns without a second Fetch.
  if (IsRequestedAdmobRewardBasedVideo) {
    Log::Info("---- Request Admob Reward based video alreay loaded so returing");
    return;
  }
  IsRequestedAdmobRewardBasedVideo = true;
  if (AdmobRewardBasedVideo) AdmobRewardBasedVideo->Fetch(CreateAdRequest(), AdmobRewardID);
}

void AllAdsHandler::AdmobVideoLoaded() { Log::Info("------- Admob rewarded video loaded"); }

void AllAdsHandler::AdmobVideoFailedToLoad(const std::string& message) {
  Log::Info("------- Admob rewarded video failed to load with message: " + message);
  // Must be cleared before the retry below, or RequestAdmobRewardBasedVideo would return at once.
  IsRequestedAdmobRewardBasedVideo = false;
  // Allows one automatic retry: the first failure finds 0, fetches again and sets 1, and the next
  // one stops. A reward or a close sets the count back to 0. Later calls to RequestRewardedVideo
  // can still fetch in the meantime.
  if (RequestCount == 0) {
    RequestAdmobRewardBasedVideo();
    RequestCount = 1;
  }
}

void AllAdsHandler::AdmobVideoOpening() {
  Log::Info("------- Admob rewarded video opening");
  // Forgets the result of the previous video, so that closing this one early is not reported as
  // rewarded.
  IsVideoRewarded = false;
}

void AllAdsHandler::AdmobVideoStarted() {
  Log::Info("------- Admob rewarded video started");
  IsVideoRewarded = false;
}

// Only notes the reward. The outcome goes to AdManager from AdmobVideoClosed, which reads
// IsVideoRewarded, so a video that was rewarded and then closed is reported once.
void AllAdsHandler::AdmobVideoRewarded() {
  Log::Info("------- Admob rewarded video rewarded");
  IsVideoRewarded = true;
  RequestCount = 0;
  IsRequestedAdmobRewardBasedVideo = false;
  IsRewardVideoRequested = false;
}

void AllAdsHandler::AdmobVideoClosed() {
  Log::Info(std::string("------- Admob rewarded video closed IsVideoRewarded=") +
            Bool(IsVideoRewarded));
  Outcome(IsVideoRewarded);
  RequestCount = 0;
  // Has to be false before the request at the end, which would otherwise return without loading
  // the next video. The count set to 0 above gives that load its one retry.
  IsRequestedAdmobRewardBasedVideo = false;
  IsRewardVideoRequested = false;
  RequestAdmobRewardBasedVideo();
}

void AllAdsHandler::AdmobVideoLeftGame() {
  Log::Info("------- Admob rewarded video left the game");
}

// AdMob's close and EngineAds' result both report through here, which keeps the check for a
// missing AdManager in one place.
void AllAdsHandler::Outcome(bool isRewarded) {
  if (AdManager::instance)
    AdManager::instance->VideoWatchedSuccessfully(isRewarded);
  else
    Log::Warning(std::string("A rewarded video ended (rewarded=") + Bool(isRewarded) + ") but AdManager is gone");
}

// --- Rewarded show

void AllAdsHandler::ShowAdmobRewardBasedVideo() {
  const bool loaded = AdmobRewardBasedVideo && AdmobRewardBasedVideo->fetched();
  Log::Info(std::string("--------- ShowAdmobRewardBasedVideo isloaded=") + Bool(loaded));
  // Tested before a network is chosen, so a rewarded video in progress also blocks the Audience
  // Network and EngineAds fallbacks below.
  if (IsRewardVideoRequested) {
    Log::Info("-------- ShowAdmobRewardBasedVideo is returning IsRewardVideoRequested true");
    return;
  }
  if (loaded) {
    Log::Info("---------- Show Admob RewardBased Video call.. ");
    IsRewardVideoRequested = true;
    AdmobRewardBasedVideo->Display();
    PassAdShownMarker("Admob_Reward");
  } else if (FacebookAdHandler::instance && FacebookAdHandler::instance->IsRewardLoaded) {
    Log::Info("---------- Show Facebook RewardBased Video call.. as Admob not ready ");
    FacebookAdHandler::instance->ShowFBRewardBasedVideo();
  } else if (IsEnableEngineAdsReward) {
    ShowEngineAdsRewardedVideoAd();
  } else {
    Toast("--------- Video not ready to display");
    Log::Info("---------- No rewarded video loaded");
  }
}

void AllAdsHandler::ShowEngineAdsRewardedVideoAd() {
  if (IsRewardVideoRequested) {
    Log::Info("-------- ShowEngineAdsRewardedVideoAd is returning IsRewardVideoRequested true");
    return;
  }
  if (IsEngineAdsVideoRequested) return;
  EngineAds::Display(EngineAdsPlacementId, OnMainThread<EngineAdsOutcome>(this, [this](const EngineAdsOutcome& r) {
                       VideoAdCallbackhandler(r);
                     }));
  IsEngineAdsVideoRequested = true;
  // Sets the shared latch as well as EngineAds' own flag, so ShowAdmobRewardBasedVideo refuses too
  // while this video runs. VideoAdCallbackhandler clears both.
  IsRewardVideoRequested = true;
}

void AllAdsHandler::VideoAdCallbackhandler(EngineAdsOutcome result) {
  Log::Info(std::string("------ EngineAds video result=") + eng::sdk::EngineAdsOutcomeName(result));
  // Both flags are released before the result is handled, so the replacement chosen after a
  // failure starts from a clear state.
  IsEngineAdsVideoRequested = false;
  IsRewardVideoRequested = false;
  switch (result) {
    case EngineAdsOutcome::Finished: Outcome(true); break;
    case EngineAdsOutcome::Skipped: Outcome(false); break;
    // A failure reports no outcome from here. If AdMob has a video fetched, that one is displayed
    // and its own close reports true or false.
    case EngineAdsOutcome::Failed:
      if (AdmobRewardBasedVideo && AdmobRewardBasedVideo->fetched()) {
        // Its close reports the outcome; the latch marks it in progress meanwhile.
        IsRewardVideoRequested = true;
        AdmobRewardBasedVideo->Display();
      } else if (FacebookAdHandler::instance && FacebookAdHandler::instance->IsRewardLoaded) {
        FacebookAdHandler::instance->ShowFBRewardBasedVideo();
      } else {
        Toast("Video not ready to display");
      }
      break;
  }
}

// Used in place of Audience Network when its handler does not exist, so it tries just AdMob and
// EngineAds before giving up with the toast.
void AllAdsHandler::ShowOtherRewardedAd() {
  if (AdmobRewardBasedVideo && AdmobRewardBasedVideo->fetched()) {
    IsRewardVideoRequested = true;
    AdmobRewardBasedVideo->Display();
  } else if (IsEnableEngineAdsReward) {
    ShowEngineAdsRewardedVideoAd();
  } else {
    Toast("Video not ready to display");
  }
}

// --- AdNetworks

void AllAdsHandler::SetEngineAdsFallbacks(bool interstitial, bool rewarded) {
  // The two flags govern EngineAds as a fallback only. When its own code 3 comes up,
  // ShowInterstitial and ShowRewardedVideo call it whatever the flags say.
  IsEnableEngineAdsInterstital = interstitial;
  IsEnableEngineAdsReward = rewarded;
}

void AllAdsHandler::RearmInterstitialFallback() { RequestNextAdInFail = 0; }

// Code 3 and unknown codes load nothing. EngineAds has no request step in this class: its
// interstitial is just checked with HasAd at show time.
void AllAdsHandler::RequestInterstitial(int code) {
  if (code == AdNetworkCode::AdMob)
    RequestAdmobInterstitial();
  else if (code == AdNetworkCode::AudienceNetwork && FacebookAdHandler::instance)
    FacebookAdHandler::instance->LoadFBInterstitial();
}

void AllAdsHandler::ShowInterstitial(int code) {
  if (code == AdNetworkCode::AdMob) {
    ShowAdmobInterstitial();
  } else if (code == AdNetworkCode::EngineAds) {
    // EngineAds' own turn does not fall through at once when HasAd is false; other networks are
    // tried only after a Failed result.
    ShowEngineAdsAd();
  } else if (code == AdNetworkCode::AudienceNetwork) {
    if (FacebookAdHandler::instance)
      FacebookAdHandler::instance->ShowFBInterstitial();
    else
      ShowOtherInterstitialAd();
  }
}

void AllAdsHandler::RequestRewardedVideo(int code) {
  if (code == AdNetworkCode::AdMob)
    RequestAdmobRewardBasedVideo();
  else if (code == AdNetworkCode::AudienceNetwork && FacebookAdHandler::instance)
    FacebookAdHandler::instance->LoadFBRewardedVideo();
}

void AllAdsHandler::ShowRewardedVideo(int code) {
  if (code == AdNetworkCode::AdMob) {
    ShowAdmobRewardBasedVideo();
  } else if (code == AdNetworkCode::EngineAds) {
    ShowEngineAdsRewardedVideoAd();
  } else if (code == AdNetworkCode::AudienceNetwork) {
    if (FacebookAdHandler::instance)
      FacebookAdHandler::instance->ShowFBRewardBasedVideo();
    else
      ShowOtherRewardedAd();
  }
}

// --- Dump

void RegisterAdNetworkDumps() {
  // The section looks instance up each time it is written, so it may be registered before the
  // handler exists. Without a handler it holds just "instance": false.
  eng::StateDump::Register("AllAdsHandler", [] {
    nlohmann::json j;
    AllAdsHandler* a = AllAdsHandler::instance;
    j["instance"] = a != nullptr;
    if (!a) return j;
    j["AdmobInterstitial"] = a->AdmobInterstitial != nullptr;
    j["AdmobInterstitialLoaded"] = a->AdmobInterstitial && a->AdmobInterstitial->fetched();
    j["AdmobVideoLoaded"] = a->AdmobRewardBasedVideo && a->AdmobRewardBasedVideo->fetched();
    j["IsFBAdsOn"] = a->IsFBAdsOn;
    j["IsEnableEngineAdsInterstital"] = a->IsEnableEngineAdsInterstital;
    j["IsEnableEngineAdsReward"] = a->IsEnableEngineAdsReward;
    j["IsEngineAdsAdRequested"] = a->IsEngineAdsAdRequested;
    j["IsEngineAdsVideoRequested"] = a->IsEngineAdsVideoRequested;
    j["IsRequestedAdmobRewardBasedVideo"] = a->IsRequestedAdmobRewardBasedVideo;
    j["IsRewardVideoRequested"] = a->IsRewardVideoRequested;
    j["IsVideoRewarded"] = a->IsVideoRewarded;
    j["RequestNextAdInFail"] = a->RequestNextAdInFail;
    j["RequestCount"] = a->RequestCount;
    j["FBInterstitialID"] = a->FBInterstitialID;
    j["FBRewardedID"] = a->FBRewardedID;
    return j;
  });
  eng::StateDump::Register("FacebookAdHandler", [] {
    nlohmann::json j;
    FacebookAdHandler* f = FacebookAdHandler::instance;
    j["instance"] = f != nullptr;
    if (!f) return j;
    j["interstitialAd"] = f->interstitialAd != nullptr;
    j["rewardedVideoAd"] = f->rewardedVideoAd != nullptr;
    j["IsInterstitialLoaded"] = f->IsInterstitialLoaded;
    j["IsRewardLoaded"] = f->IsRewardLoaded;
    j["IsVideoRewarded"] = f->IsVideoRewarded;
    return j;
  });
}
