/*
 * Starts crash reporting once the event service reports that it is available. The question goes
 * out in the first frame, and crashReportsStarted stays false until an answer has been handled.
 */
#include "services/Firebasecrashlyticsinit.h"

#include "ads/MainThreadHandler.h"
#include "core/Log.h"
#include "sdk/crash/CrashReports.h"
#include "services/Firebasesetup.h"
#include "state/GameStatics.h"

using eng::sdk::Readiness;

Firebasecrashlyticsinit* Firebasecrashlyticsinit::Instance =
    GameStatic(&Instance, "Firebasecrashlyticsinit::Instance", nullptr);

void Firebasecrashlyticsinit::OnCreated() { Instance = this; }

void Firebasecrashlyticsinit::OnDestroyed() {
  if (Instance == this) Instance = nullptr;
}

void Firebasecrashlyticsinit::OnFirstFrame() {
  // This EventService is a temporary, gone when the statement ends, so the callback uses only
  // `this` and the status it is given.
  eng::sdk::EventService(Firebasesetup::kServiceName)
      .CheckReadiness(OnMainThread<Readiness>(this, [this](const Readiness& status) {
        if (status == Readiness::Available) {
          // The folder not being writable is the reports' own to log; the game goes on.
          crashReportsStarted = eng::sdk::CrashReports::Start(eng::sdk::CrashReports::DefaultFolder());
        } else {
          eng::Log::Error(std::string("Could not resolve all Firebase dependencies: ") + eng::sdk::ReadinessName(status));
        }
      }));
}
