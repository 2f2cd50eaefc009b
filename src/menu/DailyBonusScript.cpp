/*
 * Decides once per creation whether today carries a bonus and which streak day it is. The
 * evaluation compares the stored date with today, using the claimed flag to tell a continued
 * streak from a broken one, and then writes date and day back. The result is split between a
 * static flag, which lasts for the run, and the preferences, which the pop-up reads later.
 * Anything that reads the flag must therefore run after OnCreated.
 */
#include "menu/DailyBonusScript.h"

#include <algorithm>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "core/Engine.h"
#include "core/Log.h"
#include "core/ScriptCommands.h"
#include "core/Utf8.h"
#include "menu/DailyBonusUIHandler.h"
#include "prefs/Preferences.h"
#include "state/GameStatics.h"
#include "ui/Text.h"

using eng::Calendar;
using eng::Log;
using eng::Preferences;

bool DailyBonusScript::isDailyBonusAvaliable = GameStatic(&isDailyBonusAvaliable, "DailyBonusScript::isDailyBonusAvaliable", false);

namespace {

std::string Key(std::string_view k) { return "\"" + std::string(k) + "\""; }

// The claimed state as the evaluation takes it: anything but 0 and 1 counts as claimed.
int32_t ClaimedForEvaluation() {
  // A damaged flag counts as claimed: on the same day it offers no second payment, and on the next
  // day the streak still goes on.
  const int32_t claimed = DailyBonusScript::i_DailyBonusClaimedState();
  if (claimed == 0 || claimed == 1) return claimed;
  Log::Warning("DailyBonus: the claimed state " + std::to_string(claimed) + " under " +
               Key(DailyBonusScript::_dailyBonusClaimed) + " is neither 0 nor 1; read as 1 (claimed)");
  return 1;
}

}  // namespace

int32_t DailyBonusScript::i_DailyBonusClaimedState() { return Preferences::GetInt(_dailyBonusClaimed, 0); }
void DailyBonusScript::i_DailyBonusClaimedState(int32_t v) { Preferences::SetInt(_dailyBonusClaimed, v); }

void DailyBonusScript::OnCreated() { EvaluateDailyBonus(); }

std::string DailyBonusScript::FormatStoredDate(eng::LocalTime t) {
  const eng::LocalDateTime d = Calendar::Split(t);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", d.month, d.day, d.year, d.hour, d.minute, d.second);
  return buf;
}

// Leaves out untouched when it returns false. The length and shape test comes first, so the fixed
// offsets used below are within the text and hold digits.
bool DailyBonusScript::ParseStoredDate(std::string_view text, eng::LocalTime& out) {
  constexpr std::string_view kShape = "dd/dd/dddd dd:dd:dd";
  if (text.size() != kShape.size()) return false;
  for (size_t i = 0; i < kShape.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (kShape[i] == 'd' ? !digit : text[i] != kShape[i]) return false;
  }
  auto num = [&](size_t at, size_t n) {
    int v = 0;
    for (size_t i = at; i < at + n; ++i) v = v * 10 + (text[i] - '0');
    return v;
  };
  // The text has the month first but the struct takes the year first: 12/24/2026 00:00:00 becomes
  // 2026, 12, 24, 0, 0, 0. The shape alone would let month 13 through, which is why the calendar
  // check follows.
  const eng::LocalDateTime d{num(6, 4), num(0, 2), num(3, 2), num(11, 2), num(14, 2), num(17, 2)};
  if (!Calendar::Check(d).empty()) return false;
  out = Calendar::Join(d);
  return true;
}

int32_t DailyBonusScript::StoredDayNumber() {
  // Zero means that neither key exists. With a date but no day number, the default 0 goes on to
  // the mending and comes back as 1.
  if (!Preferences::HasKey(_dailyBonusDaysCount) && !Preferences::HasKey(_dailyBonusStrin)) return 0;
  const int32_t n = Preferences::GetInt(_dailyBonusDaysCount, 0);
  if (n >= 1 && n <= kMaxDayNumber) return n;
  // A value of -3 becomes day 1, and 40000 becomes day 6, which still earns the top amount.
  const int32_t mended = n < 1 ? 1 : kTopDay;
  Log::Warning("DailyBonus: the day number " + std::to_string(n) + " under " + Key(_dailyBonusDaysCount) +
               " is not a streak day (1 to " + std::to_string(kMaxDayNumber) + "); read as " + std::to_string(mended));
  return mended;
}

void DailyBonusScript::EvaluateDailyBonus() {
  const eng::LocalTime today = Calendar::Today();
  // Without a stored date this is day 1, whatever the other two keys hold; both are overwritten.
  if (!Preferences::HasKey(_dailyBonusStrin)) {
    isDailyBonusAvaliable = true;
    Preferences::SetString(_dailyBonusStrin, FormatStoredDate(today));
    Preferences::SetInt(_dailyBonusDaysCount, 1);
    i_DailyBonusClaimedState(0);
    return;
  }
  // An unreadable date leaves every key as it is, because guessing a date could end or extend the
  // streak.
  const std::string text = Preferences::GetString(_dailyBonusStrin);
  eng::LocalTime last;
  if (!ParseStoredDate(text, last)) {
    isDailyBonusAvaliable = false;
    Log::Error("DailyBonus: the date \"" + eng::PrintableText(text) + "\" under " + Key(_dailyBonusStrin) +
               " does not read as MM/dd/yyyy HH:mm:ss; no daily bonus this run, nothing stored");
    return;
  }
  int32_t day = StoredDayNumber();
  // Positive when today is later than the stored date. The stored value is written from Today(), a
  // midnight, so consecutive days differ by exactly 1.
  const double sinceLast = Calendar::DaysBetween(last, today);
  const int32_t claimed = ClaimedForEvaluation();
  if (sinceLast == 1.0 && claimed == 1) {
    // Claimed yesterday: the streak goes on (and stops counting at the most a streak can be).
    isDailyBonusAvaliable = true;
    i_DailyBonusClaimedState(0);
    // Day 4 claimed yesterday becomes day 5 today; at 36525 the number stays put, so the next
    // evaluation does not take it for damage.
    day = std::min(day + 1, kMaxDayNumber);
  } else if (sinceLast > 0) {
    // A later day, after a gap or an unclaimed day: the streak starts again.
    i_DailyBonusClaimedState(0);
    isDailyBonusAvaliable = true;
    day = 1;
  } else {
    // The same day, or the clock went back.
    isDailyBonusAvaliable = claimed == 0;
  }
  Preferences::SetString(_dailyBonusStrin, FormatStoredDate(today));
  // In the branch that keeps the day, this also replaces a damaged stored number with its mended
  // value.
  Preferences::SetInt(_dailyBonusDaysCount, day);
}

void RegisterDailyBonusDump() {
  eng::StateDump::Register("DailyBonusScript", [] {
    using nlohmann::json;
    json j;
    j["available"] = DailyBonusScript::isDailyBonusAvaliable;
    j["claimedState"] = DailyBonusScript::i_DailyBonusClaimedState();
    // Read raw, without StoredDayNumber, so the dump neither mends the value nor logs a warning.
    j["day"] = Preferences::GetInt(DailyBonusScript::_dailyBonusDaysCount, 0);
    j["storedDate"] = Preferences::HasKey(DailyBonusScript::_dailyBonusStrin)
                          ? json(Preferences::GetString(DailyBonusScript::_dailyBonusStrin))
                          : json(nullptr);
    j["today"] = DailyBonusScript::FormatStoredDate(Calendar::Today());
    DailyBonusUIHandler* ui = eng::FindFirst<DailyBonusUIHandler>();
    j["popupText"] = ui && ui->_ClaimBonusTimer ? json(ui->_ClaimBonusTimer->text) : json(nullptr);
    return j;
  });
}
