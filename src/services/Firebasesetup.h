#pragma once
// Level events to the Firebase analytics service (the desktop stand-in of sdk/analytics). At its
// first frame it asks the service whether it can run; the answer comes on the service's thread
// and is handed to the main thread, where an available service is initialised (collection on,
// the sign-up trait, the user id). Every level start, completion and failure is sent, even before
// the initialisation has ended. Lives on a long-lived object of the start-up scene; `Instance` is
// set when created and cleared when destroyed.
#include <string>

#include "ads/AdTypes.h"
#include "core/Component.h"
#include "sdk/analytics/EventService.h"

class Firebasesetup : public eng::Component {
 public:
  static Firebasesetup* Instance;
  static std::string Appname;
  static constexpr const char* kServiceName = "Firebase";

  eng::sdk::Readiness dependencyStatus = eng::sdk::Readiness::Pending;
  bool firebaseInitialized = false;

  void SetGameAnalyticsEvent(PageType CurrentPage, int LvlNo);

  eng::sdk::EventService& service() { return service_; }

 protected:
  void OnCreated() override;
  void OnFirstFrame() override;
  void OnDestroyed() override;

 private:
  void InitializeFirebase();
  eng::sdk::EventService service_{kServiceName};
};
