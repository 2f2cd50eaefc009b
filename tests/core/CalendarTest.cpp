// The local calendar: its text form, wall-clock days, a set calendar advancing with real time in
// whole seconds, the `date` command and its refusals.
#include "core/Calendar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Recorder.h"
#include "core/ScriptCommands.h"

using namespace eng;

namespace {

// Parse reports success as an empty text. A mistyped literal fails the test here but does not stop
// it; the caller goes on with a zero-initialized time.
LocalTime At(const char* text) {
  LocalTime t{};
  std::string why = Calendar::Parse(text, t);
  EXPECT_EQ(why, "") << text;
  return t;
}

// Runs the handler directly and gives its error, or an empty text on success. The command must be
// registered first, since the result of Find is used at once.
std::string Date(const std::vector<std::string>& args) {
  CommandResult r = ScriptCommands::Find("date")->handler(args);
  return r.ok ? "" : r.error;
}

TEST(CalendarTest, ReadsAndWritesOneStrictForm) {
  // The leap day of 2024 and both ends of the accepted years must come back unchanged, character
  // for character.
  for (const char* text : {"2026-12-24T17:00:00", "2024-02-29T23:59:59", "1900-01-01T00:00:00", "9999-12-31T23:59:59"})
    EXPECT_EQ(Calendar::Format(At(text)), text);
  EXPECT_EQ(Calendar::Split(At("2026-12-24T17:05:09")), (LocalDateTime{2026, 12, 24, 17, 5, 9}));

  struct Refused {
    const char* text;
    const char* why;
  };
  const Refused refused[] = {
      {"", "is not a date and time"},
      {"2026-12-24 17:00:00", "is not a date and time"},
      {"2026-12-24T17:00:00Z", "is not a date and time"},
      {"2026-1-24T17:00:00", "is not a date and time"},
      {"+026-12-24T17:00:00", "is not a date and time"},
      {"2026-13-01T00:00:00", "month 13 is not 1 to 12"},
      {"2026-00-01T00:00:00", "month 0 is not 1 to 12"},
      {"2025-02-29T00:00:00", "day 29 is not a day of 2025-02"},
      {"2026-04-31T00:00:00", "day 31 is not a day of 2026-04"},
      {"2026-04-00T00:00:00", "day 0 is not a day of 2026-04"},
      {"2026-12-24T24:00:00", "hour 24 is not 0 to 23"},
      {"2026-12-24T17:60:00", "minute 60 is not 0 to 59"},
      {"2026-12-24T17:00:60", "second 60 is not 0 to 59"},
      {"1899-12-31T23:59:59", "year 1899 is outside 1900 to 9999"},
  };
  for (const Refused& r : refused) {
    // t starts with a valid time so that the last check can show that a refused text leaves the
    // caller's value alone.
    LocalTime t = At("2000-01-01T00:00:00");
    const LocalTime before = t;
    std::string why = Calendar::Parse(r.text, t);
    EXPECT_NE(why.find(r.why), std::string::npos) << r.text << ": " << why;
    EXPECT_EQ(t, before) << r.text;
  }
}

// The times carry no zone, so a day is one step of the calendar even on dates when a local day
// lasts 23 or 25 hours. DaysBetween counts such a day as exactly 1.0.
TEST(CalendarTest, DaysAreCalendarDaysOnTheWallClock) {
  struct Case {
    const char* from;
    const char* next;
  };
  // Month and year ends, a leap day, and the nights the clocks change in Europe and America.
  const Case cases[] = {
      {"2026-12-31T00:00:00", "2027-01-01T00:00:00"}, {"2024-02-28T00:00:00", "2024-02-29T00:00:00"},
      {"2024-02-29T00:00:00", "2024-03-01T00:00:00"}, {"2026-03-29T00:00:00", "2026-03-30T00:00:00"},
      {"2026-10-25T00:00:00", "2026-10-26T00:00:00"}, {"2026-03-08T00:00:00", "2026-03-09T00:00:00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Calendar::Format(Calendar::AddDays(At(c.from), 1)), c.next);
    EXPECT_EQ(Calendar::DaysBetween(At(c.from), At(c.next)), 1.0) << c.from;
  }
  // Parts of a day count as fractions, twelve hours being 0.5, and an earlier second date gives a
  // negative number.
  EXPECT_EQ(Calendar::DaysBetween(At("2026-12-24T00:00:00"), At("2026-12-24T12:00:00")), 0.5);
  EXPECT_EQ(Calendar::DaysBetween(At("2026-12-24T00:00:00"), At("2026-12-22T00:00:00")), -2.0);
}

TEST(CalendarTest, ASetCalendarAdvancesWithRealTimeInWholeSeconds) {
  EngineFixture f;
  Calendar::Set(At("2026-12-24T23:59:58"));
  EXPECT_FALSE(Calendar::followsMachine());
  f.Frames(59);
  // 59 frames are just short of a second. The calendar shows completed seconds, so it changes with
  // the 60th frame.
  EXPECT_EQ(Calendar::Format(Calendar::Now()), "2026-12-24T23:59:58");
  f.Frames(1);
  EXPECT_EQ(Calendar::Format(Calendar::Now()), "2026-12-24T23:59:59");
  // A stopped game clock does not stop the calendar.
  f.engine.SetClockScale(0.f);
  f.Frames(60);
  EXPECT_EQ(Calendar::Format(Calendar::Now()), "2026-12-25T00:00:00");
  // Today is the midnight that begins the current day; it equals Now here because the clock has
  // just reached it.
  EXPECT_EQ(Calendar::Format(Calendar::Today()), "2026-12-25T00:00:00");
  // An hour of frames still lands on the second.
  f.Frames(60 * 3600);
  // 216000 frames are 3600 s; small errors in the added steps must not leave the calendar at
  // 00:59:59.
  EXPECT_EQ(Calendar::Format(Calendar::Now()), "2026-12-25T01:00:00");
}

TEST(CalendarTest, FollowsTheMachineUntilSetAndAgainWhenToldOrWithANewEngine) {
  {
    EngineFixture f;
    EXPECT_TRUE(Calendar::followsMachine());
    EXPECT_LE(std::chrono::abs(Calendar::Now() - Calendar::MachineNow()), std::chrono::seconds(5));
    // A date far from the real one, so the check below fails unless FollowMachine drops it.
    Calendar::Set(At("2001-01-01T00:00:00"));
    Calendar::FollowMachine();
    EXPECT_TRUE(Calendar::followsMachine());
    EXPECT_LE(std::chrono::abs(Calendar::Now() - Calendar::MachineNow()), std::chrono::seconds(5));
    // Still set when this engine ends, which lets the next one show that the setting does not
    // carry over.
    Calendar::Set(At("2001-01-01T00:00:00"));
  }
  EngineFixture next;
  EXPECT_TRUE(Calendar::followsMachine());
}

TEST(CalendarTest, TheDateCommandSetsMovesAndRefuses) {
  EngineFixture f;
  RegisterCalendarCommands();
  struct Step {
    const char* word;
    const char* now;  // after it, or the start of the refusal
  };
  // The steps build on one another: from 17:00 on the 25th, -3600 without a unit means seconds and
  // gives 16:00, then +90m gives 17:30.
  const Step steps[] = {
      {"2026-12-24T17:00:00", "2026-12-24T17:00:00"},
      {"+1d", "2026-12-25T17:00:00"},
      {"-3600", "2026-12-25T16:00:00"},
      {"+90m", "2026-12-25T17:30:00"},
      {"-2h", "2026-12-25T15:30:00"},
      {"+5s", "2026-12-25T15:30:05"},
      {"+0", "2026-12-25T15:30:05"},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(Date({s.word}), "") << s.word;
    EXPECT_EQ(Calendar::Format(Calendar::Now()), s.now) << s.word;
  }
  // The sign is taken off before the number is read, so "+-5" is refused for its "-5" and "+" for
  // having no number left.
  const Step refused[] = {
      {"+5x", "date: '5x' is not a whole number"},
      {"+", "date: expected a number"},
      {"+-5", "date: '-5' is out of range"},
      {"+1e3", "date: '1e3' is not a whole number"},
      {"+3000000d", "date: moving by +3000000d would leave the years 1900 to 9999"},
      {"-99999999999999", "date: '99999999999999' is out of range"},
      {"2026-02-30T00:00:00", "date: '2026-02-30T00:00:00' is not a real date and time"},
      {"tomorrow", "date: 'tomorrow' is not a date and time"},
  };
  for (const Step& s : refused) {
    std::string why = Date({s.word});
    EXPECT_EQ(why.rfind(s.now, 0), 0u) << s.word << ": " << why;
    // A refusal must leave the calendar where the last good step put it.
    EXPECT_EQ(Calendar::Format(Calendar::Now()), "2026-12-25T15:30:05") << s.word;
  }
  EXPECT_EQ(Date({}).rfind("usage: date", 0), 0u);
  EXPECT_EQ(Date({"+1d", "+1d"}).rfind("usage: date", 0), 0u);

  nlohmann::json dump = StateDump::Build()["calendar"];
  EXPECT_EQ(dump["now"], "2026-12-25T15:30:05");
  EXPECT_EQ(dump["today"], "2026-12-25T00:00:00");
  EXPECT_EQ(dump["followsMachine"], false);
  EXPECT_EQ(Date({"machine"}), "");
  EXPECT_TRUE(Calendar::followsMachine());
}

}  // namespace
