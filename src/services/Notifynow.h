#pragma once
// The series of reminders that invites the player back, scheduled once per device: when it is
// created, unless the stored "Stopnotification" is 1, it cancels every reminder the game has
// scheduled and schedules reminder i (one per text of Allnotificaiontexts, at most nine) to come
// AllTimervalueinhrs[i] hours from now, counting them in "Notificationtimerindex" and setting
// "Stopnotification" once the last text is scheduled. Reminders go through the local reminders of
// sdk/notifications. Lives on a long-lived object of the start-up scene; `Instance` is set when
// created and cleared when destroyed.
#include <array>
#include <string>
#include <vector>

#include "core/Component.h"
#include "core/Random.h"

class Notifynow : public eng::Component {
 public:
  static Notifynow* Instance;

  // A scene setting: the reminder texts, in sending order (set before the object is created).
  std::vector<std::string> Allnotificaiontexts;
  std::array<int, 9> AllTimervalueinhrs{3, 24, 48, 72, 120, 168, 360, 528, 720};
  int Timervalueinhrs = 10;
  std::string content;
  int Notificationindexvalue = 0;

 protected:
  void OnCreated() override;
  void OnDestroyed() override;

 private:
  void CheckNotificationsnow();
  // The ids are drawn from a generator of their own (seeded by the calendar), so scheduling
  // the series leaves the game's seeded sequence as it was.
  eng::Random ids_;
};
