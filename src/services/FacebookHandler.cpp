/*
 * Connects the game to the social network SDK for start-up, login and sharing. OnCreated starts
 * the SDK or, if it already runs, just counts the app open. Start, login and share requests each
 * pass a lambda that leads the answer to a method here, which logs it. Those lambdas test a
 * reference to the handler before using it, so an answer that comes too late is dropped.
 */
#include "services/FacebookHandler.h"

#include "ads/AdManager.h"
#include "core/Log.h"
#include "core/Object.h"
#include "core/ScriptCommands.h"
#include "sdk/social/SocialNetwork.h"
#include "state/GameStatics.h"

using eng::Log;
using eng::sdk::SocialNetwork;

FacebookHandler* FacebookHandler::instance = GameStatic(&instance, "FacebookHandler::instance", nullptr);

void FacebookHandler::OnCreated() {
  instance = this;
  // The started state belongs to the SDK, not to this object, so a handler created later finds it
  // true and must not start the SDK again.
  if (SocialNetwork::started()) {
    Log::Info("------- FB already initialized call activate app");
    SocialNetwork::CountAppOpen();
    return;
  }
  Log::Info("------- FB not initialized call Init");
  // Both captures are needed: `self` tells whether the component still exists, and `this` gives
  // access to the methods a Ref to the base class does not offer.
  eng::Ref<eng::Component> self(this);
  SocialNetwork::Start([self, this] { if (self) InitCallback(); },
                            [self, this](bool shown) { if (self) OnHideUnity(shown); });
}

void FacebookHandler::OnDestroyed() {
  if (instance == this) instance = nullptr;
}

void FacebookHandler::InitCallback() {
  Log::Info("------ InitCallback");
  if (SocialNetwork::started()) {
    Log::Info("------- FB initialized successfully");
    SocialNetwork::CountAppOpen();
  } else {
    Log::Info("Failed to Initialize the Facebook SDK");
  }
}

void FacebookHandler::OnHideUnity(bool isGameShown) {
  Log::Info(std::string("------- FB is game shown: ") + (isGameShown ? "True" : "False"));
}

void FacebookHandler::FBLogIn() {
  if (SocialNetwork::connected()) {
    FBLogOut();
    return;
  }
  eng::Ref<eng::Component> self(this);
  SocialNetwork::Connect(perms, [self, this](const eng::sdk::ConnectAnswer& r) { if (self) AuthCallback(r); });
}

void FacebookHandler::FBLogOut() { SocialNetwork::Disconnect(); }

void FacebookHandler::AuthCallback(const eng::sdk::ConnectAnswer& result) {
  // The connection state decides, not the answer's fields, so every outcome without a connection
  // ends here.
  if (!SocialNetwork::connected()) {
    Log::Info("User cancelled login");
    return;
  }
  Log::Info("------ FB login successfull");
  Log::Info(result.member);
  for (const std::string& p : result.scopes) Log::Info(p);
}

void FacebookHandler::FBShare() {
  const std::string url = AdManager::instance ? AdManager::instance->ShareUrl : std::string();
  eng::Ref<eng::Component> self(this);
  SocialNetwork::Recommend(url, "", "", "", [self, this](const eng::sdk::RecommendAnswer& r) {
    if (self) ShareCallback(r);
  });
}

void FacebookHandler::ShareCallback(const eng::sdk::RecommendAnswer& result) {
  if (result.declined || !result.error.empty()) {
    Log::Info("ShareLink Error: " + result.error);
  } else if (result.entryId.empty()) {
    Log::Info("-------- ShareLink success!");
  } else {
    Log::Info("ShareLink Error 222: " + result.entryId);
    Log::Info(result.entryId);
  }
}

void RegisterFacebookHandlerDump() {
  eng::StateDump::Register("FacebookHandler", [] {
    // The instance is looked up each time the dump runs, and perms is left out when there is no
    // handler.
    const FacebookHandler* f = FacebookHandler::instance;
    nlohmann::json j;
    j["instance"] = f != nullptr;
    if (f) j["perms"] = f->perms;
    return j;
  });
}
