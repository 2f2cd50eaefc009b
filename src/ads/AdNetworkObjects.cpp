/*
 * Builds the one object that carries the ad network handlers and hands the remote configuration a
 * way to change their Facebook settings. Creation gives the handler its ids inside a batch and
 * returns it, or returns the handler that already exists. The setters share no state with the
 * creation except AllAdsHandler::instance, which they look up on each call.
 */
#include "ads/AdNetworkObjects.h"

#include "ads/AdManager.h"
#include "ads/AllAdsHandler.h"
#include "ads/FacebookAdHandler.h"
#include "ads/KeepAliveOnLoad.h"
#include "core/Engine.h"

AllAdsHandler* CreateAdNetworkObjects() {
  // Makes a repeated call harmless: the existing handler comes back with its ids untouched and no
  // second object is created.
  if (AllAdsHandler::instance) return AllAdsHandler::instance;
  eng::Engine& e = eng::Engine::Get();
  AllAdsHandler* all = nullptr;
  {
    // The ids are read when the handlers start; set them before the batch closes.
    eng::Engine::Batch batch(e);
    eng::SceneObject* go = e.CreateObject("AllAdsHandler");
    go->AddComponent<KeepAliveOnLoad>();
    all = go->AddComponent<AllAdsHandler>();
    all->AdmobAdUnitID = kAdmobAdUnitID;
    all->AdmobRewardID = kAdmobRewardID;
    all->EngineAdsGameID = kEngineAdsGameID;
    all->FLURRY_ANDROID_API_KEY = kFlurryApiKey;
    go->AddComponent<FacebookAdHandler>();
  }
  return all;
}

AdNetworkConfigSetters AdNetworkConfigLinks() {
  AdNetworkConfigSetters s;
  // The instance is tested when the value arrives, not when the setters are made, so they may be
  // handed out before the handler exists. A value arriving without a handler is dropped, not kept
  // for later.
  s.setIsFBAdsOn = [](int32_t v) {
    if (AllAdsHandler::instance) AllAdsHandler::instance->IsFBAdsOn = v;
  };
  s.setFBInterstitialID = [](const std::string& id) {
    if (AllAdsHandler::instance) AllAdsHandler::instance->FBInterstitialID = id;
  };
  s.setFBRewardedID = [](const std::string& id) {
    if (AllAdsHandler::instance) AllAdsHandler::instance->FBRewardedID = id;
  };
  return s;
}
