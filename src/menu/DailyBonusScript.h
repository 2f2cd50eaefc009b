#pragma once
// The daily bonus's calendar: a streak of consecutive days on which the player came back after
// claiming the day before. Evaluated once when its object is created (so it must be created with
// the menu scene, before the main menu's check a second after the menu opens); the menu then
// reads isDailyBonusAvaliable and the claimed state.
//
// Stored keys: "CheckDailyBonus" (the local date, at midnight, of the last evaluation, as
// "MM/dd/yyyy HH:mm:ss": 12/24/2026 00:00:00), "CheckDailyBonusDays" (the streak day, 1 on the
// first day), "IsDailyBonusClaimed" (1 once today's bonus is claimed). Dates come from
// eng::Calendar, so a day is a calendar day.
//
// A stored date that does not read stops the evaluation: no bonus this run, nothing stored, an
// error logged. A day number below 1 or past kMaxDayNumber, and a claimed state other than 0 or
// 1, are mended (with a warning) so that the player never loses the day's coins.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/Calendar.h"
#include "core/Component.h"

class DailyBonusScript : public eng::Component {
 public:
  // Key names.
  static constexpr std::string_view _dailyBonusStrin = "CheckDailyBonus";
  static constexpr std::string_view _dailyBonusDaysCount = "CheckDailyBonusDays";
  static constexpr std::string_view _dailyBonusClaimed = "IsDailyBonusClaimed";
  // A hundred years of daily play; a longer streak can only be a damaged value.
  static constexpr int32_t kMaxDayNumber = 36525;
  // The day whose amount a damaged long streak is read as (the top amount).
  static constexpr int32_t kTopDay = 6;

  // False until evaluated; for the run only.
  static bool isDailyBonusAvaliable;
  // The stored claimed state ("IsDailyBonusClaimed", default 0), read and written on every call.
  static int32_t i_DailyBonusClaimedState();
  static void i_DailyBonusClaimedState(int32_t v);

  void OnCreated() override;

  // The evaluation against today's date (also what OnCreated runs).
  static void EvaluateDailyBonus();

  // The stored day number with damaged values mended (logged); 0 when none is stored.
  static int32_t StoredDayNumber();
  // The stored date's form, "MM/dd/yyyy HH:mm:ss", and its strict reader (false: not a date).
  static std::string FormatStoredDate(eng::LocalTime t);
  static bool ParseStoredDate(std::string_view text, eng::LocalTime& out);
};

// Adds the "DailyBonusScript" section to the automation driver's dump: available, claimed state,
// day number, stored date (null when none), today, and the open pop-up's text.
void RegisterDailyBonusDump();
