/*
 * Builds the analytics, crash and reminder objects and points AdManager's event links at them. The
 * links look up each handler's Instance when an event comes, so events without a handler are
 * dropped.
 */
#include "services/ServiceObjects.h"

#include "ads/AdManager.h"
#include "ads/KeepAliveOnLoad.h"
#include "core/Engine.h"
#include "core/SceneObject.h"
#include "sdk/analytics/EventService.h"
#include "sdk/crash/CrashReports.h"
#include "sdk/notifications/LocalReminders.h"
#include "services/Firebasecrashlyticsinit.h"
#include "services/Firebasesetup.h"
#include "services/FlurryHandler.h"
#include "services/Notifynow.h"

// The order matters, since each text goes out after the delay at the same position in
// Notifynow::AllTimervalueinhrs: the sixth, about a week away, pairs with 168 hours, and the
// ninth, about a month, with 720.
const std::vector<std::string>& ReminderTexts() {
  static const std::vector<std::string> kTexts = {
      "Your rifle is cleaned and loaded. The next target is waiting.",
      "A new contract came in overnight. Are you ready, sniper?",
      "The city is quiet. Too quiet. Take your position.",
      "Your daily bonus is ready to collect.",
      "Head shots pay extra. Come back and prove your aim.",
      "A week away? The targets have grown bold.",
      "New rifles are waiting on the upgrade page.",
      "Your spotter misses you. One more mission?",
      "A month without a shot. The city needs its sniper back.",
  };
  return kTexts;
}

void CreateServiceObjects(AdManager& ads) {
  eng::Engine& e = eng::Engine::Get();
  auto make = [&e](const char* name) {
    eng::SceneObject* go = e.CreateObject(name);
    go->AddComponent<KeepAliveOnLoad>();
    return go;
  };
  make("FlurryHandler")->AddComponent<FlurryHandler>();
  make("Firebasesetup")->AddComponent<Firebasesetup>();
  make("Firebasecrashlyticsinit")->AddComponent<Firebasecrashlyticsinit>();
  // The texts are assigned after AddComponent returns, and Notifynow::OnCreated schedules nothing
  // from an empty list, so it must run after this line. Keep the call inside the build batch.
  make("Notifynow")->AddComponent<Notifynow>()->Allnotificaiontexts = ReminderTexts();

  ads.links.flurryPageEvent = [](PageType page, int LvlNo, int score) {
    if (FlurryHandler::Instance) FlurryHandler::Instance->SetGameAnalyticsEvent(page, LvlNo, score);
  };
  // Unlike the Flurry link, this one carries no score.
  ads.links.firebasePageEvent = [](PageType page, int LvlNo) {
    if (Firebasesetup::Instance) Firebasesetup::Instance->SetGameAnalyticsEvent(page, LvlNo);
  };
  ads.links.closeAppEvent = [] {
    if (FlurryHandler::Instance) FlurryHandler::Instance->SetCloseAppEvent();
  };
}

void RegisterServiceDumps() {
  eng::sdk::RegisterAnalyticsDump();
  eng::sdk::RegisterNotificationsDump();
  eng::sdk::RegisterCrashCommands();
}
