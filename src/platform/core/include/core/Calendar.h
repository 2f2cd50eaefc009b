#pragma once
// The local date and time the game reads for dates (a daily gift, reminders), as a wall clock:
// a day is a calendar day and a difference is a wall-clock difference, so two midnights a day
// apart are 24 hours apart even across a daylight-saving change.
//
// By default it follows the machine's local clock. Once set (a test, the `date` script command,
// the --date flag) it advances with the engine's real time from the moment it was set, in whole
// seconds, so a headless run with its fixed frame step reads the same dates on any machine.
// What is set belongs to the current engine; a new engine follows the machine again.
#include <chrono>
#include <string>
#include <string_view>

namespace eng {

// Seconds since 1970-01-01 00:00:00 on the local wall clock (no time zone).
using LocalTime = std::chrono::local_seconds;

// A local time taken apart. Month 1..12, day 1..31, hour 0..23.
struct LocalDateTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  bool operator==(const LocalDateTime&) const = default;
};

class Calendar {
 public:
  static constexpr int kMinYear = 1900, kMaxYear = 9999;

  static LocalTime Now();
  static LocalDateTime NowLocal() { return Split(Now()); }
  // Today at midnight.
  static LocalTime Today();
  static LocalTime AddDays(LocalTime t, int days) { return t + std::chrono::days(days); }
  // Whole and fractional days from `from` to `to` (negative when `to` is earlier).
  static double DaysBetween(LocalTime from, LocalTime to);

  static LocalDateTime Split(LocalTime t);
  // "" when `d` names a real moment within kMinYear..kMaxYear, else why not.
  static std::string Check(const LocalDateTime& d);
  // Only for a checked LocalDateTime.
  static LocalTime Join(const LocalDateTime& d);
  static bool InRange(LocalTime t);

  // The form of the flag and the script command: YYYY-MM-DDTHH:MM:SS, e.g. 2026-12-24T17:00:00.
  static std::string Format(LocalTime t);
  // "" with `out` set, or why the text is refused (quoting it); `out` is then untouched.
  static std::string Parse(std::string_view text, LocalTime& out);

  // From now on the calendar reads `t`, then advances with the engine's real time.
  static void Set(LocalTime t);
  // Set to Now() + by.
  static void Move(std::chrono::seconds by);
  // Back to the machine's clock.
  static void FollowMachine();
  static bool followsMachine();
  // The machine's local clock, whatever the calendar was set to.
  static LocalTime MachineNow();
};

// The `date` script command and the "calendar" dump section.
//   date YYYY-MM-DDTHH:MM:SS    set the local date and time
//   date +N | -N                move by N seconds; a suffix d, h, m or s names the unit (+1d)
//   date machine                follow the machine's clock again
void RegisterCalendarCommands();

}  // namespace eng
