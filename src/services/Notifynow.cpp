/*
 * Schedules the series of reminders when the object is created. OnCreated picks the text and delay
 * at the stored position into members, and CheckNotificationsnow schedules from those members and
 * moves the stored position on. The two methods therefore hand the position over through the
 * preferences, and the members must be set before each call.
 */
#include "services/Notifynow.h"

#include <chrono>
#include <climits>

#include "core/Calendar.h"
#include "core/Log.h"
#include "core/Random.h"
#include "prefs/Preferences.h"
#include "sdk/notifications/LocalReminders.h"
#include "services/ExternalInterfaceHandler.h"
#include "state/GameStatics.h"

using eng::Log;
using eng::Preferences;

Notifynow* Notifynow::Instance = GameStatic(&Instance, "Notifynow::Instance", nullptr);

void Notifynow::OnCreated() {
  Log::Info("Notify Awake Start..");
  Instance = this;
  ids_.InitState(static_cast<uint64_t>(eng::Calendar::Now().time_since_epoch().count()));
  // Returning before CancelAll matters: it leaves the reminders of a finished series in place.
  if (Preferences::GetInt("Stopnotification", 0) == 1) return;
  Log::Info("Notify Awake end..");
  eng::sdk::LocalReminders::CancelAll();
  if (Allnotificaiontexts.empty()) return;
  // Each pass reads the position again, because it moves only when Schedule succeeds. A refused
  // reminder is tried again in the next pass, and the number of texts limits the passes.
  for (size_t pass = 0; pass < Allnotificaiontexts.size(); ++pass) {
    Notificationindexvalue = Preferences::GetInt("Notificationtimerindex", 0);
    if (Notificationindexvalue < 0 || static_cast<size_t>(Notificationindexvalue) >= Allnotificaiontexts.size() ||
        static_cast<size_t>(Notificationindexvalue) >= AllTimervalueinhrs.size())
      continue;
    Timervalueinhrs = AllTimervalueinhrs[Notificationindexvalue];
    content = Allnotificaiontexts[Notificationindexvalue];
    CheckNotificationsnow();
  }
}

void Notifynow::OnDestroyed() {
  if (Instance == this) Instance = nullptr;
}

void Notifynow::CheckNotificationsnow() {
  Log::Info("---- CheckNotificationsnow 111111");
  Log::Info("---- CheckNotificationsnow 2222");
  eng::sdk::ReminderLook look;
  look.sound = look.vibration = look.light = true;
  look.smallIcon = "heart";
  look.ticker = "Ticker";
  look.color[0] = 0.f;
  look.color[1] = 0.5f;
  look.color[2] = 0.f;
  look.color[3] = 1.f;
  look.largeIcon = "app_icon";
  look.opensApp = true;
  const int id = ids_.Range(0, INT_MAX);
  Log::Info("---- CheckNotificationsnow 333 Send custom");
  std::string why;
  if (!eng::sdk::LocalReminders::Schedule(id, std::chrono::hours(Timervalueinhrs),
                                          std::string(ExternalInterfaceHandler::kProductName), " " + content, look,
                                          &why)) {
    Log::Error("------- Notification manager exception");
    Log::Info("notifications: " + why);
    return;
  }
  const int next = Notificationindexvalue + 1;
  Preferences::SetInt("Notificationtimerindex", next);
  // With nine texts, scheduling position 8 gives 9, which ends the series.
  if (static_cast<size_t>(next) >= Allnotificaiontexts.size()) Preferences::SetInt("Stopnotification", 1);
}
