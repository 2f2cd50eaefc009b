#pragma once
// Local reminders for the desktop: what a phone's local-notification plug-in does, kept in the
// state directory as "notifications.json" (one object per reminder: id, due, title, text and
// its look), so that the schedule outlives the run as a phone's does.
//
// A reminder that falls due while the game runs is shown once and leaves the schedule: as a
// desktop notification (libnotify) when the game has a window on a desktop session, else (headless,
// or no session) only logged, with what would have been shown. Due times are on the calendar
// (core/Calendar.h), so a test or the `date` command can bring them on.
//
// A schedule file that cannot be read is moved aside to "notifications.json.corrupt-<seconds>"
// with an error logged, and an empty schedule is used; one that cannot be written is logged and
// the schedule is kept in memory for the run. Main thread only.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Calendar.h"

namespace eng::sdk {

struct ReminderLook {
  bool sound = true, vibration = true, light = true;
  std::string smallIcon;  // a name of the plug-in's own icons or of the game's pictures
  std::string largeIcon;
  std::string ticker;
  float color[4] = {1, 1, 1, 1};  // of the small icon, RGBA 0..1
  bool opensApp = true;           // tapping it brings the game up
};

struct Reminder {
  int64_t id = 0;
  LocalTime due{};
  std::string title;
  std::string text;
  ReminderLook look;
};

class LocalReminders {
 public:
  static std::string FilePath();  // in the state directory
  // Adds a reminder due `delay` from now (the calendar's now). False, with `error` set, when it
  // cannot be taken: an empty title and text, a negative delay or id, an id already scheduled.
  static bool Schedule(int64_t id, std::chrono::seconds delay, const std::string& title, const std::string& text,
                       const ReminderLook& look, std::string* error = nullptr);
  // Every reminder the game scheduled goes; the file is removed.
  static void CancelAll();
  // Due first.
  static std::vector<Reminder> Scheduled();
  // Shows the reminders that are due now (the program does it once a second by itself).
  static void ShowDue();
  // What `--notifications` prints: one line per reminder, "none scheduled" for none. Reads the
  // file in `stateDir` without an engine; an unreadable file is said so (and left alone).
  static std::string ListFile(const std::string& stateDir);

  static nlohmann::json Describe();
};

// The "notifications" dump section.
void RegisterNotificationsDump();

}  // namespace eng::sdk
