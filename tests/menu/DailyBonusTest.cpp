// The daily bonus: the streak's evaluation over its three stored keys on the days a player comes
// back, the claim, the pop-up's markers and texts, the countdown to midnight, and the damaged
// values a store may hold.
#include "menu/DailyBonusScript.h"
#include "menu/DailyBonusUIHandler.h"

#include <limits>
#include <string>
#include <vector>

#include "MenuFixture.h"
#include "core/Calendar.h"
#include "core/SceneObject.h"
#include "prefs/Preferences.h"
#include "state/StaticVariables.h"
#include "ui/Image.h"
#include "ui/Text.h"

namespace {

using eng::Calendar;
using eng::Preferences;

// Parse answers with the reason for a failure and with an empty text on success. A bad date marks
// the test as failed and names the text, but the test runs on with whatever `t` holds.
eng::LocalTime At(const std::string& text) {
  eng::LocalTime t{};
  EXPECT_EQ(Calendar::Parse(text, t), "") << text;
  return t;
}

// Each test plays one or more visits over the same stored keys, so what one OpenMenuOn and Claim
// leave behind is what the next evaluation starts from.
class DailyBonusTest : public MenuFixture {
 protected:
  // The menu scene made on `when`: its DailyBonusScript evaluates as the scene's batch closes.
  void OpenMenuOn(const std::string& when) {
    // The clock has to be set first, because the evaluation reads it while Build closes its batch.
    Calendar::Set(At(when));
    Build([this] { engine.CreateObject("DailyBonus")->AddComponent<DailyBonusScript>(); });
  }

  // Presses Claim as the pop-up's button does; returns the coins it paid.
  int Claim() {
    // The pop-up is made at the first press and kept for later ones. It has neither markers nor a
    // text, so a claim must work without them.
    if (!handler) handler = engine.CreateObject("Popup")->AddComponent<DailyBonusUIHandler>();
    // The payment is the difference of two balances, so coins from earlier visits don't count.
    const int before = StaticVariables::iTotalCoins();
    handler->OnClaimClick();
    return StaticVariables::iTotalCoins() - before;
  }
  // With no day stored this gives 0, which can't be mistaken for a streak's first day, 1.
  static int Day() { return Preferences::GetInt(DailyBonusScript::_dailyBonusDaysCount, 0); }

  DailyBonusUIHandler* handler = nullptr;
};

// One visit of the menu: its date, what the evaluation says, and what a press of Claim pays
// (no press when `paid` is -1).
struct Visit {
  // A visit with `paid` 0 does press Claim and expects nothing for it, unlike -1, which leaves the
  // bonus as the evaluation made it.
  const char* when;
  bool available;
  int day;
  int paid;
};

struct Scenario {
  const char* name;
  std::vector<Visit> visits;
};

TEST_F(DailyBonusTest, StreaksGrowOnConsecutiveClaimedDaysAndRestartOtherwise) {
  // The streak goes up by one only when the stored day was claimed and today is the day after it.
  // Claimed as day 2 on 12/21, a visit on 12/23 is two days later and gives day 1 and 500 coins.
  // An unclaimed 12/21 gives the same on 12/22. On the same day, or with the clock set back, the
  // day number stays and only an unclaimed bonus is offered.
  const Scenario scenarios[] = {
      {"a claim every day: the amounts grow to 7500 and stay there",
       {{"2026-12-20T10:00:00", true, 1, 500},
        {"2026-12-21T09:00:00", true, 2, 1000},
        {"2026-12-22T22:00:00", true, 3, 1500},
        {"2026-12-23T00:00:00", true, 4, 3000},
        {"2026-12-24T23:59:59", true, 5, 5000},
        {"2026-12-25T12:00:00", true, 6, 7500},
        {"2026-12-26T12:00:00", true, 7, 7500},
        {"2026-12-27T12:00:00", true, 8, 7500}}},
      {"across the year's end and a leap day",
       {{"2026-12-31T12:00:00", true, 1, 500},
        {"2027-01-01T12:00:00", true, 2, 1000},
        {"2028-02-28T12:00:00", true, 1, 500},
        {"2028-02-29T12:00:00", true, 2, 1000},
        {"2028-03-01T12:00:00", true, 3, 1500}}},
      {"a day skipped starts again at day 1",
       {{"2026-12-20T10:00:00", true, 1, 500},
        {"2026-12-21T10:00:00", true, 2, 1000},
        {"2026-12-23T10:00:00", true, 1, 500}}},
      {"a day opened without a claim starts the next again at day 1",
       {{"2026-12-20T10:00:00", true, 1, 500},
        {"2026-12-21T10:00:00", true, 2, -1},
        {"2026-12-22T10:00:00", true, 1, 500}}},
      {"the same day again shows nothing and a second claim pays nothing",
       {{"2026-12-20T10:00:00", true, 1, 500},
        {"2026-12-20T10:00:00", false, 1, 0},
        {"2026-12-20T23:00:00", false, 1, 0},
        {"2026-12-21T08:00:00", true, 2, 1000}}},
      {"opened twice on a day before claiming: still there",
       {{"2026-12-20T10:00:00", true, 1, -1},
        {"2026-12-20T11:00:00", true, 1, 500},
        {"2026-12-20T12:00:00", false, 1, -1}}},
      {"the clock set back a day after claiming: nothing",
       {{"2026-12-20T10:00:00", true, 1, 500},
        {"2026-12-19T10:00:00", false, 1, 0}}},
      {"the clock set back without a claim: still there, same day",
       {{"2026-12-20T10:00:00", true, 1, -1},
        {"2026-12-18T10:00:00", true, 1, 500}}},
      {"forward exactly one day after claiming: the streak goes on",
       {{"2026-12-20T10:00:00", true, 1, 500},
        {"2026-12-21T10:00:00", true, 2, 1000}}},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    // An empty store and no coins make each scenario begin as a first run; otherwise its first
    // visit would continue the streak of the scenario before.
    Preferences::DeleteAll();
    StaticVariables::iTotalCoins(0);
    int total = 0;
    for (const Visit& v : s.visits) {
      SCOPED_TRACE(v.when);
      OpenMenuOn(v.when);
      EXPECT_EQ(DailyBonusScript::isDailyBonusAvaliable, v.available);
      EXPECT_EQ(Day(), v.day);
      // The evaluation moves the stored date to today on every visit, also when nothing is offered
      // or the clock went back: after 12/20, a visit on 12/19 stores 12/19.
      EXPECT_EQ(Preferences::GetString(DailyBonusScript::_dailyBonusStrin),
                DailyBonusScript::FormatStoredDate(Calendar::Today()));
      if (v.paid < 0) continue;
      EXPECT_EQ(Claim(), v.paid);
      // This holds for a press that pays 0 as well, as the state is still 1 from the claim that
      // came before it.
      EXPECT_EQ(DailyBonusScript::i_DailyBonusClaimedState(), 1);
      total += v.paid;
    }
    // The balance at the end must be the sum of the single payments, so no evaluation may add
    // coins between two presses.
    EXPECT_EQ(StaticVariables::iTotalCoins(), total);
  }
}

TEST_F(DailyBonusTest, TheFirstRunStoresTodayAtMidnightDayOneUnclaimed) {
  OpenMenuOn("2026-12-24T17:30:15");
  EXPECT_TRUE(DailyBonusScript::isDailyBonusAvaliable);
  // The time of day is dropped: 17:30:15 is stored as 00:00:00. The keys are written out here, so
  // that renaming one, which would lose the streaks already stored, fails the test.
  EXPECT_EQ(Preferences::GetString("CheckDailyBonus"), "12/24/2026 00:00:00");
  // The default of -1 tells a key that was never written from a stored 0.
  EXPECT_EQ(Preferences::GetInt("CheckDailyBonusDays", -1), 1);
  EXPECT_EQ(Preferences::GetInt("IsDailyBonusClaimed", -1), 0);

  // The capture begins after the evaluation, so the message found below comes from the claim.
  eng::Log::Capture log;
  EXPECT_EQ(Claim(), 500);
  EXPECT_TRUE(log.Contains("SHOW TOAST SUCCESS :: congratulations, 500 Coins Added Successfully"));
  EXPECT_EQ(Preferences::GetInt("IsDailyBonusClaimed", -1), 1);
}

TEST_F(DailyBonusTest, EvaluatedAtOneSecondToMidnightAndClaimedTheNextDayFollowsAtOnce) {
  OpenMenuOn("2026-12-24T23:59:59");
  EXPECT_EQ(Claim(), 500);
  // The calendar runs on with the engine's time, so two seconds from 23:59:59 lead to 00:00:01 of
  // the next day.
  Seconds(2);
  EXPECT_EQ(Calendar::Format(Calendar::Now()), "2026-12-25T00:00:01");
  // The menu scene made again after midnight.
  Build([this] { engine.CreateObject("DailyBonus")->AddComponent<DailyBonusScript>(); });
  // Calendar days count, not 24 hours: the claim was made two seconds ago, yet the date has moved
  // by one, so day 2 and its 1000 coins are due.
  EXPECT_TRUE(DailyBonusScript::isDailyBonusAvaliable);
  EXPECT_EQ(Day(), 2);
  EXPECT_EQ(Claim(), 1000);
}

TEST_F(DailyBonusTest, AStoredDateThatDoesNotReadStopsTheEvaluationAndStoresNothing) {
  // Most of these are near misses: the ISO form, a month 24, a missing time, a trailing space, a
  // 30 February, the year 1800 and a line break in place of the space. The reading has to be
  // strict about form and range alike.
  for (const char* text : {"garbage", "", "2026-12-24T00:00:00", "24/12/2026 00:00:00", "12/24/2026",
                           "12/24/2026 00:00:00 ", "02/30/2026 00:00:00", "12/24/1800 00:00:00", "12/24/2026\n00:00:00"}) {
    SCOPED_TRACE(text);
    Preferences::DeleteAll();
    Preferences::SetString("CheckDailyBonus", text);
    // Day 4, claimed, would become day 5 on a good date, so a changed number below would show that
    // the evaluation went on regardless.
    Preferences::SetInt("CheckDailyBonusDays", 4);
    Preferences::SetInt("IsDailyBonusClaimed", 1);
    StaticVariables::iTotalCoins(900);
    // Left on as if by an earlier evaluation, so the check below proves that a failed reading
    // switches it off.
    DailyBonusScript::isDailyBonusAvaliable = true;
    // Taken after the keys and coins are set, so a key that the evaluation or the claim adds shows
    // up as a different count.
    const std::vector<eng::PrefEntry> before = Preferences::All();
    eng::Log::Capture log;
    OpenMenuOn("2026-12-25T10:00:00");
    EXPECT_FALSE(DailyBonusScript::isDailyBonusAvaliable);
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "does not read as MM/dd/yyyy HH:mm:ss; no daily bonus this run, nothing stored"));
    EXPECT_EQ(Claim(), 0);
    EXPECT_EQ(Preferences::All().size(), before.size());
    EXPECT_EQ(Preferences::GetString("CheckDailyBonus"), text);
    EXPECT_EQ(Preferences::GetInt("CheckDailyBonusDays"), 4);
    EXPECT_EQ(StaticVariables::iTotalCoins(), 900);
  }
}

TEST_F(DailyBonusTest, DamagedDayNumbersAndClaimedStatesAreMendedWithAWarning) {
  struct Case {
    int storedDay;
    int claimed;
    const char* when;  // the stored date is 12/24/2026
    bool available;
    int day;
    int paid;
    const char* warning;  // "" for none
  };
  // An unusable day number is mended before the streak is worked out. The largest int is read as
  // 6, and a claimed day followed by the next date makes it 7, which pays 7500; the smallest is
  // read as 1 and becomes 2. kMaxDayNumber itself is valid, so it gives no warning, but it doesn't
  // grow further. A claimed state other than 0 or 1 counts as claimed: 7 offers nothing on the
  // same day, and -1 lets day 3 go on to day 4.
  const Case cases[] = {
      {-5, 0, "2026-12-24T10:00:00", true, 1, 500, "the day number -5 under \"CheckDailyBonusDays\" is not a streak day"},
      {0, 0, "2026-12-24T10:00:00", true, 1, 500, "the day number 0 under"},
      {std::numeric_limits<int>::max(), 1, "2026-12-25T10:00:00", true, 7, 7500, "; read as 6"},
      {std::numeric_limits<int>::min(), 1, "2026-12-25T10:00:00", true, 2, 1000, "; read as 1"},
      {DailyBonusScript::kMaxDayNumber, 1, "2026-12-25T10:00:00", true, DailyBonusScript::kMaxDayNumber, 7500, ""},
      {3, 7, "2026-12-24T10:00:00", false, 3, 0, "the claimed state 7 under \"IsDailyBonusClaimed\" is neither 0 nor 1"},
      {3, -1, "2026-12-25T10:00:00", true, 4, 3000, "read as 1 (claimed)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.storedDay) + " " + std::to_string(c.claimed) + " " + c.when);
    Preferences::DeleteAll();
    Preferences::SetString("CheckDailyBonus", "12/24/2026 00:00:00");
    Preferences::SetInt("CheckDailyBonusDays", c.storedDay);
    Preferences::SetInt("IsDailyBonusClaimed", c.claimed);
    eng::Log::Capture log;
    OpenMenuOn(c.when);
    EXPECT_EQ(DailyBonusScript::isDailyBonusAvaliable, c.available);
    EXPECT_EQ(Day(), c.day);
    EXPECT_EQ(Claim(), c.paid);
    // A warning of any wording sets this, so the row with valid values must log none at all, from
    // the evaluation or from the claim.
    bool warned = false;
    for (const eng::LogLine& l : log.lines()) warned |= l.level == eng::LogLevel::Warning;
    if (*c.warning)
      EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, c.warning));
    else
      EXPECT_FALSE(warned);
  }
}

TEST_F(DailyBonusTest, CoinsStopAtTheMostTheStoreHolds) {
  // The balance is 100 short of the largest value and day 1 pays 500, so a plain sum would
  // overflow; only 100 of the coins fit.
  StaticVariables::iTotalCoins(std::numeric_limits<int32_t>::max() - 100);
  OpenMenuOn("2026-12-24T10:00:00");
  Claim();
  EXPECT_EQ(StaticVariables::iTotalCoins(), std::numeric_limits<int32_t>::max());
}

// Tests the view with its parts in place. Views made here are separate from the base's `handler`,
// but they share the static bonus state with it, so a claim through either one counts for both.
class DailyBonusPopupTest : public DailyBonusTest {
 protected:
  // The pop-up's view with its six markers and its text, not yet started.
  DailyBonusUIHandler* MakeView(bool withText = true) {
    DailyBonusUIHandler* v = nullptr;
    // The markers and the text are assigned within the build, so they are in place before a frame
    // runs the view. Without `withText` the timer is left unassigned.
    Build([&] {
      eng::SceneObject* go = eng::ui::CreateUIObject("Popup");
      v = go->AddComponent<DailyBonusUIHandler>();
      for (int d = 1; d <= 6; ++d)
        v->_TodayButton.push_back(
            eng::ui::CreateUIObject("Day" + std::to_string(d), &go->transform())->AddComponent<eng::ui::Image>());
      if (withText) v->_ClaimBonusTimer = eng::ui::CreateUIObject("Timer", &go->transform())->AddComponent<eng::ui::Text>();
    });
    return v;
  }
  // Gives the indices of the active markers, counted from 0, so day 3 is index 2. Comparing the
  // whole list with a single index also proves that the other markers are hidden.
  static std::vector<int> Shown(const DailyBonusUIHandler& v) {
    std::vector<int> shown;
    for (size_t i = 0; i < v._TodayButton.size(); ++i)
      if (v._TodayButton[i]->sceneObject().selfActive()) shown.push_back(int(i));
    return shown;
  }
};

TEST_F(DailyBonusPopupTest, ShowsTheMarkerAndTheCongratulationOfTheStreakDay) {
  struct Case {
    int day;
    int marker;
    int amount;
  };
  // Days outside the six cards are held to the nearest one: 9 shows the last marker and 7500,
  // while 0 and -3 show the first and 500.
  for (const Case& c : {Case{1, 0, 500}, Case{2, 1, 1000}, Case{3, 2, 1500}, Case{5, 4, 5000}, Case{6, 5, 7500},
                        Case{9, 5, 7500}, Case{0, 0, 500}, Case{-3, 0, 500}}) {
    SCOPED_TRACE(c.day);
    Preferences::SetString("CheckDailyBonus", "12/24/2026 00:00:00");
    Preferences::SetInt("CheckDailyBonusDays", c.day);
    DailyBonusUIHandler* v = MakeView();
    // Called directly and without a frame, because once frames run the same text carries the
    // countdown.
    v->setDataBasedOnSelected();
    EXPECT_EQ(Shown(*v), std::vector<int>{c.marker});
    EXPECT_EQ(v->_ClaimBonusTimer->text,
              "Congratulations! You got " + std::to_string(c.amount) + " coins for free today.");
  }
}

TEST_F(DailyBonusPopupTest, CountsDownToMidnightOncePerSecondAndEmptiesWhenClaimed) {
  OpenMenuOn("2026-12-24T17:00:00");
  DailyBonusUIHandler* v = MakeView();
  Frames(1);
  EXPECT_EQ(Calendar::Format(v->_today), "2026-12-24T00:00:00");
  // The countdown runs to the midnight after `_today`, which makes 7 hours from 17:00.
  EXPECT_EQ(Calendar::Format(v->_NextClaimDay), "2026-12-25T00:00:00");
  EXPECT_EQ(v->_ClaimBonusTimer->text, "Bonus Ends in\n07:00:00");
  // Many frames have passed, but the text keeps its value until a full second is over; the next
  // 0.05 s completes it.
  Seconds(0.95);
  EXPECT_EQ(v->_ClaimBonusTimer->text, "Bonus Ends in\n07:00:00");
  Seconds(0.05);
  EXPECT_EQ(v->_ClaimBonusTimer->text, "Bonus Ends in\n06:59:59");
  // 65 s off 06:59:59 leave 06:58:54, so the minutes carry over too.
  Seconds(65);
  EXPECT_EQ(v->_ClaimBonusTimer->text, "Bonus Ends in\n06:58:54");

  v->OnClaimClick();
  // The claim alone doesn't empty the text; the next frame does.
  Frames(1);
  EXPECT_EQ(v->_ClaimBonusTimer->text, "");
}

TEST_F(DailyBonusPopupTest, TheCountdownStopsAtZeroPastMidnightAndIsEmptyWithoutABonus) {
  OpenMenuOn("2026-12-24T23:59:58");
  DailyBonusUIHandler* v = MakeView();
  Seconds(1);
  EXPECT_EQ(v->_ClaimBonusTimer->text, "Bonus Ends in\n00:00:01");
  // Four seconds have gone by since 23:59:58, two of them past midnight, and the remaining time is
  // held at zero instead of turning negative.
  Seconds(3);
  EXPECT_EQ(v->_ClaimBonusTimer->text, "Bonus Ends in\n00:00:00");
  // Today's bonus is still today's to claim: it was evaluated yesterday.
  EXPECT_EQ(Claim(), 500);

  // The bonus is off but also unclaimed, so the empty text must come from the missing bonus and
  // not from a claim.
  DailyBonusScript::isDailyBonusAvaliable = false;
  DailyBonusScript::i_DailyBonusClaimedState(0);
  DailyBonusUIHandler* other = MakeView();
  Frames(1);
  EXPECT_EQ(other->_ClaimBonusTimer->text, "");

  // Hours past a day (the clock set back while the pop-up is open) show as they are.
  using std::chrono::seconds;
  EXPECT_EQ(DailyBonusUIHandler::CountdownText(seconds(24 * 3600)), "Bonus Ends in\n24:00:00");
  // Hours aren't wrapped at 24, and each part has at least two digits: 111723 s are 31 h, 2 min
  // and 3 s.
  EXPECT_EQ(DailyBonusUIHandler::CountdownText(seconds(31 * 3600 + 2 * 60 + 3)), "Bonus Ends in\n31:02:03");
  EXPECT_EQ(DailyBonusUIHandler::CountdownText(seconds(7 * 3600 + 5 * 60 + 9)), "Bonus Ends in\n07:05:09");
}

TEST_F(DailyBonusPopupTest, WithoutItsTextThePopupStillMarksTheDayAndClaims) {
  // Day 2 was claimed on 12/23, so opening on 12/24 makes it day 3: marker index 2 and 1500 coins.
  Preferences::SetString("CheckDailyBonus", "12/23/2026 00:00:00");
  Preferences::SetInt("CheckDailyBonusDays", 2);
  Preferences::SetInt("IsDailyBonusClaimed", 1);
  OpenMenuOn("2026-12-24T10:00:00");
  DailyBonusUIHandler* v = MakeView(false);
  // Two frames, so that the view is also updated after its first one while it has no text to write
  // to.
  Frames(2);
  EXPECT_EQ(Shown(*v), std::vector<int>{2});
  const int before = StaticVariables::iTotalCoins();
  v->OnClaimClick();
  EXPECT_EQ(StaticVariables::iTotalCoins() - before, 1500);
}

}  // namespace
