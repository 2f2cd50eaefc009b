/*
 * Keeps a local date and time that either follows the machine's clock or runs on from a chosen
 * moment at the pace of the engine's real time. The state belongs to the engine, and without an
 * engine or a set state every reading falls back to the machine. Text passes through Parse, Check
 * and Join to become a time, and through Split on its way back out. The script command and the
 * dump section registered at the end work through the same functions.
 */
#include "core/Calendar.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Engine.h"
#include "core/ParseNumber.h"
#include "core/ScriptCommands.h"
#include "core/Utf8.h"

namespace eng {

namespace {

using std::chrono::days;
using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

// What the engine's calendar was set to; absent or unset: the machine's clock.
struct CalendarState {
  bool set = false;
  // The calendar's reading at the moment it was set; Now() adds the real time elapsed since
  // realAtSet, so the two are only meaningful as a pair.
  LocalTime base{};
  double realAtSet = 0;
};

// Real time is a sum of frame steps: a whole second may come out a hair short.
constexpr double kSecondSlack = 1e-6;

constexpr const char* kForm = "YYYY-MM-DDTHH:MM:SS, e.g. 2026-12-24T17:00:00";
constexpr const char* kUsage = "date YYYY-MM-DDTHH:MM:SS | date +N[d|h|m|s] | date -N[d|h|m|s] | date machine";

std::string Two(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

// The digits of text[at, at + n) as a number; -1 when one is not a digit.
int Digits(std::string_view text, size_t at, size_t n) {
  int v = 0;
  for (size_t i = at; i < at + n; ++i) {
    // Callers must make sure at + n lies within the text, as there is no bounds check here.
    if (text[i] < '0' || text[i] > '9') return -1;
    v = v * 10 + (text[i] - '0');
  }
  return v;
}

CommandResult DateCommand(const std::vector<std::string>& args) {
  if (args.size() != 1) return CommandResult::Fail(std::string("usage: ") + kUsage);
  const std::string& word = args[0];
  if (word == "machine") {
    Calendar::FollowMachine();
    return CommandResult::Ok();
  }
  if (!word.empty() && (word[0] == '+' || word[0] == '-')) {
    std::string_view amount = std::string_view(word).substr(1);
    long long unit = 1;
    if (!amount.empty()) {
      const char u = amount.back();
      // A missing unit letter means seconds, so "+90" moves by 90. For "+2h" the unit becomes
      // 3600, the amount is cut to "2", and the move is 7200 seconds.
      const long long perUnit = u == 'd' ? 86400 : u == 'h' ? 3600 : u == 'm' ? 60 : u == 's' ? 1 : 0;
      if (perUnit) {
        unit = perUnit;
        amount.remove_suffix(1);
      }
    }
    // Far more than the calendar's years span, and far from overflowing.
    const long long most = 400'000'000'000LL / unit;
    long long n = 0;
    // The lower bound of 0 refuses a second sign, as in "+-5". The upper bound is already divided
    // by the unit, so n * unit stays within 400 billion.
    std::string why = ParseNumber(amount, 0LL, most, n);
    if (!why.empty()) return CommandResult::Fail("date: " + why + " in '" + PrintableText(word) + "' (" + kUsage + ")");
    const seconds by(word[0] == '-' ? -n * unit : n * unit);
    // Checked before moving because neither Move nor Set checks the range; a refused move leaves
    // the calendar as it was.
    if (!Calendar::InRange(Calendar::Now() + by))
      return CommandResult::Fail("date: moving by " + PrintableText(word) + " would leave the years " +
                                 std::to_string(Calendar::kMinYear) + " to " + std::to_string(Calendar::kMaxYear));
    Calendar::Move(by);
    return CommandResult::Ok();
  }
  LocalTime t;
  std::string why = Calendar::Parse(word, t);
  if (!why.empty()) return CommandResult::Fail("date: " + why);
  Calendar::Set(t);
  return CommandResult::Ok();
}

}  // namespace

LocalTime Calendar::MachineNow() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  // Without a local conversion the UTC count is used as if it were local time.
  if (!localtime_r(&now, &local)) return LocalTime(seconds(now));
  // tm counts years from 1900 and months from 0.
  LocalDateTime d{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour,        local.tm_min,     std::min(local.tm_sec, 59)};  // a leap second
  if (!Check(d).empty()) return LocalTime(seconds(now));
  return Join(d);
}

LocalTime Calendar::Now() {
  Engine* e = Engine::Current();
  const CalendarState* s = e ? e->FindModuleState<CalendarState>() : nullptr;
  if (!s || !s->set) return MachineNow();
  const double elapsed = e->realTime() - s->realAtSet;
  // Only whole seconds are added. With an elapsed time of 2.9999999 the slack lifts the sum just
  // past 3, so the result is 3 rather than 2.
  return s->base + seconds(static_cast<long long>(std::floor(elapsed + kSecondSlack)));
}

LocalTime Calendar::Today() { return std::chrono::floor<days>(Now()); }

// Fractional and signed: 36 hours give 1.5, and the result is negative when `to` is the earlier
// time.
double Calendar::DaysBetween(LocalTime from, LocalTime to) {
  return static_cast<double>((to - from).count()) / 86400.0;
}

LocalDateTime Calendar::Split(LocalTime t) {
  // Rounding down, not toward zero, keeps the time of day non-negative before 1970: one second
  // before the epoch is 23:59:59 on 1969-12-31.
  const auto day = std::chrono::floor<days>(t);
  const std::chrono::year_month_day ymd{day};
  const std::chrono::hh_mm_ss<seconds> hms{t - day};
  return {int(ymd.year()),           int(unsigned(ymd.month())),         int(unsigned(ymd.day())),
          int(hms.hours().count()), int(hms.minutes().count()), int(hms.seconds().count())};
}

std::string Calendar::Check(const LocalDateTime& d) {
  if (d.year < kMinYear || d.year > kMaxYear)
    return "year " + std::to_string(d.year) + " is outside " + std::to_string(kMinYear) + " to " +
           std::to_string(kMaxYear);
  if (d.month < 1 || d.month > 12) return "month " + std::to_string(d.month) + " is not 1 to 12";
  // A negative day is raised to 0 before the unsigned conversion, and the test below still refuses
  // it. ok() knows month lengths and leap years, so 2023-02-29 fails and 2024-02-29 passes.
  const std::chrono::year_month_day ymd{std::chrono::year(d.year), std::chrono::month(unsigned(d.month)),
                                        std::chrono::day(unsigned(std::max(d.day, 0)))};
  if (d.day < 1 || !ymd.ok())
    return "day " + std::to_string(d.day) + " is not a day of " + std::to_string(d.year) + "-" + Two(d.month);
  if (d.hour < 0 || d.hour > 23) return "hour " + std::to_string(d.hour) + " is not 0 to 23";
  if (d.minute < 0 || d.minute > 59) return "minute " + std::to_string(d.minute) + " is not 0 to 59";
  if (d.second < 0 || d.second > 59) return "second " + std::to_string(d.second) + " is not 0 to 59";
  return "";
}

// Does no validation itself; fields from outside must pass Check first.
LocalTime Calendar::Join(const LocalDateTime& d) {
  const std::chrono::year_month_day ymd{std::chrono::year(d.year), std::chrono::month(unsigned(d.month)),
                                        std::chrono::day(unsigned(d.day))};
  return std::chrono::local_days(ymd) + hours(d.hour) + minutes(d.minute) + seconds(d.second);
}

bool Calendar::InRange(LocalTime t) {
  return t >= Join({kMinYear, 1, 1, 0, 0, 0}) && t <= Join({kMaxYear, 12, 31, 23, 59, 59});
}

std::string Calendar::Format(LocalTime t) {
  const LocalDateTime d = Split(t);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", d.year, d.month, d.day, d.hour, d.minute,
                d.second);
  return buf;
}

// Returns "" on success, otherwise the reason, leaving `out` untouched.
std::string Calendar::Parse(std::string_view text, LocalTime& out) {
  const std::string quoted = "'" + PrintableText(text) + "'";
  constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:dd";
  // The length is compared first, so the loop and the fixed offsets below never read past the
  // text.
  bool shaped = text.size() == kShape.size();
  for (size_t i = 0; shaped && i < kShape.size(); ++i)
    shaped = kShape[i] == 'd' ? (text[i] >= '0' && text[i] <= '9') : text[i] == kShape[i];
  if (!shaped) return quoted + " is not a date and time (expected " + kForm + ")";
  const LocalDateTime d{Digits(text, 0, 4),  Digits(text, 5, 2),  Digits(text, 8, 2),
                        Digits(text, 11, 2), Digits(text, 14, 2), Digits(text, 17, 2)};
  std::string why = Check(d);
  if (!why.empty()) return quoted + " is not a real date and time: " + why;
  out = Join(d);
  return "";
}

// Records the engine's real time along with the new base, so counting restarts from zero. The
// range is left to the caller.
void Calendar::Set(LocalTime t) {
  Engine& e = Engine::Get();
  CalendarState& s = e.ModuleState<CalendarState>();
  s.set = true;
  s.base = t;
  s.realAtSet = e.realTime();
}

// Starts from the current reading, so moving a calendar that follows the machine detaches it from
// the machine's clock.
void Calendar::Move(seconds by) { Set(Now() + by); }

void Calendar::FollowMachine() {
  if (Engine* e = Engine::Current())
    if (CalendarState* s = e->FindModuleState<CalendarState>()) s->set = false;
}

bool Calendar::followsMachine() {
  Engine* e = Engine::Current();
  const CalendarState* s = e ? e->FindModuleState<CalendarState>() : nullptr;
  return !s || !s->set;
}

void RegisterCalendarCommands() {
  ScriptCommands::Register("date", kUsage, DateCommand);
  StateDump::Register("calendar", [] {
    return nlohmann::json{{"now", Calendar::Format(Calendar::Now())},
                          {"today", Calendar::Format(Calendar::Today())},
                          {"followsMachine", Calendar::followsMachine()}};
  });
}

}  // namespace eng
