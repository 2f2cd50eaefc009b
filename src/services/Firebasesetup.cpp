/*
 * Prepares an analytics service and records level starts, completions and failures with it.
 * OnFirstFrame asks for readiness, the answer is kept in dependencyStatus, and only Available
 * leads on to InitializeFirebase. SetGameAnalyticsEvent does not consult firebaseInitialized, so
 * its events do not wait for that sequence.
 */
#include "services/Firebasesetup.h"

#include "ads/MainThreadHandler.h"
#include "core/Log.h"
#include "services/ExternalInterfaceHandler.h"
#include "state/GameStatics.h"

using eng::Log;
using eng::sdk::Readiness;
namespace known = eng::sdk::known;

Firebasesetup* Firebasesetup::Instance = GameStatic(&Instance, "Firebasesetup::Instance", nullptr);
std::string Firebasesetup::Appname = GameStatic(&Appname, "Firebasesetup::Appname", std::string());

void Firebasesetup::OnCreated() { Instance = this; }

void Firebasesetup::OnDestroyed() {
  if (Instance == this) Instance = nullptr;
}

void Firebasesetup::OnFirstFrame() {
  Log::Info("--------- FireBaseNew Start");
  service_.CheckReadiness(OnMainThread<Readiness>(this, [this](const Readiness& status) {
    dependencyStatus = status;
    // After a failure the status remains readable in dependencyStatus and firebaseInitialized
    // stays false.
    if (status != Readiness::Available)
      Log::Error(std::string("Could not resolve all Firebase dependencies: ") + eng::sdk::ReadinessName(status));
    else
      InitializeFirebase();
  }));
}

void Firebasesetup::InitializeFirebase() {
  Log::Info("--------- InitializeFirebase");
  service_.SetCollecting(true);
  Log::Info("Set user properties.");
  service_.SetUserTrait(known::kSignUpMethodTrait, "Google");
  // Set before the next line, which builds the user name from it: "Sniper" and "Android" give
  // "SniperAndroid".
  Appname = std::string(ExternalInterfaceHandler::kProductName);
  service_.SetUserName(Appname + "Android");
  firebaseInitialized = true;
}

void Firebasesetup::SetGameAnalyticsEvent(PageType CurrentPage, int LvlNo) {
  Log::Info("-------------- SetGameAnalyticsEvent pagetype=" + std::string(PageTypeName(CurrentPage)));
  const char* contentType = nullptr;
  switch (CurrentPage) {
    case PageType::InGame: contentType = "Level Start"; break;
    case PageType::LC: contentType = "Level Complete"; break;
    case PageType::LF: contentType = "Level Fail"; break;
    default: return;
  }
  // All three pages share one event name and differ in the content type: finishing level 7 records
  // "Level7" with "Level Complete".
  service_.Record(known::kLevelStartEvent,
                  {{known::kLevelNameParam, "Level" + std::to_string(LvlNo)}, {known::kContentTypeParam, contentType}});
}
