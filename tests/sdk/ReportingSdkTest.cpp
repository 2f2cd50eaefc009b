// The desktop analytics services and local reminders: what reaches the state directory, what a
// file that cannot be written does, and the schedule across engines (launches).
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Calendar.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "sdk/analytics/EventService.h"
#include "sdk/notifications/LocalReminders.h"

namespace fs = std::filesystem;
using eng::Engine;
using eng::Log;
using eng::sdk::EventService;
using eng::sdk::LocalReminders;
using eng::sdk::Readiness;
using eng::sdk::RecordOutcome;
using nlohmann::json;

namespace {

// Runs the event services and the reminders against a state directory made for the test, with one
// Engine standing for one launch. Events are queued by Record and written elsewhere, so a test
// must either let the engine go or call SettleEvents before it reads the files. Launching again on
// the same directory shows what outlives a launch. Results are read from the files, the services'
// description and the captured log, and the calendar is set by hand where times matter.
class ReportingSdk : public ::testing::Test {
 protected:
  ReportingSdk() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and the test's name keep runs at the same time out of each other's
    // directories.
    dir = fs::temp_directory_path() /
          ("sniper-reporting-" + std::to_string(getpid()) + "-" + info->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    Log::SetQuiet(true);
  }
  ~ReportingSdk() override {
    Log::SetQuiet(false);
    fs::remove_all(dir);
  }

  std::unique_ptr<Engine> Launch() {
    auto e = std::make_unique<Engine>();
    // Set before any service is used, so their files land in the test's directory.
    e->paths().persistentData = dir.string();
    return e;
  }

  // Reads one JSON value a line. A file that is missing or cannot be read gives an empty list,
  // while a half-written line makes the parser throw and fails the test.
  std::vector<json> Lines(const std::string& service) const {
    std::ifstream f(dir / (service + "_events.jsonl"));
    std::vector<json> out;
    for (std::string line; std::getline(f, line);) out.push_back(json::parse(line));
    return out;
  }

  fs::path dir;
};

TEST_F(ReportingSdk, EveryEventQueuedBeforeTheEngineGoesIsInTheFile) {
  constexpr int kEvents = 5000;
  {
    auto e = Launch();
    eng::Calendar::Set(eng::LocalTime(std::chrono::seconds(1'800'000'000)));
    // Declared after the engine and so destroyed before it; the events still queued are written as
    // the engine goes.
    EventService s("Flurry");
    for (int i = 0; i < kEvents; ++i) ASSERT_EQ(s.Record("e" + std::to_string(i), {{"n", std::to_string(i)}}), RecordOutcome::Recorded);
    EXPECT_EQ(s.recordedCount(), size_t(kEvents));
  }  // no settle: a clean exit writes out the queue
  const auto lines = Lines("Flurry");
  ASSERT_EQ(lines.size(), size_t(kEvents));
  // With the count checked above, the first, middle and last lines show that the events are in the
  // order they were recorded.
  for (int i : {0, kEvents / 2, kEvents - 1}) {
    EXPECT_EQ(lines[i]["event"], "e" + std::to_string(i));
    EXPECT_EQ(lines[i]["parameters"]["n"], std::to_string(i));
    EXPECT_EQ(lines[i]["service"], "Flurry");
    EXPECT_EQ(lines[i]["time"], eng::Calendar::Format(eng::LocalTime(std::chrono::seconds(1'800'000'000))));
  }
}

TEST_F(ReportingSdk, TwoServicesTwoFilesAndLaterLaunchesAppend) {
  for (int launch = 0; launch < 2; ++launch) {
    auto e = Launch();
    // The service object is gone at the end of the statement, yet its event is still written: the
    // queue does not depend on it.
    EventService("Flurry").Record("4-Start");
    EventService("Firebase").Record("level_start", {{"level_name", "Level4"}});
  }
  EXPECT_EQ(Lines("Flurry").size(), 2u);
  ASSERT_EQ(Lines("Firebase").size(), 2u);
  EXPECT_EQ(Lines("Firebase")[1]["parameters"]["level_name"], "Level4");
}

TEST_F(ReportingSdk, UserFactsTimedEventsAndRefusals) {
  auto e = Launch();
  EventService s("Firebase");
  // Recorded before any fact about the user is set, so its line must have no "user"; facts are not
  // added to earlier events.
  s.Record("before");
  s.SetUserTrait("sign_up_method", "Google");
  s.SetUserName("SniperAndroid");
  // A timed event makes two lines, one at its start with "timed" and one at its finish with
  // "seconds". With "before" that gives the three lines expected below.
  s.RecordTimed("timed", {{"Author", "Flurry"}});
  s.FinishTimed("timed");
  s.FinishTimed("never began");  // ignored
  EXPECT_EQ(s.Record(""), RecordOutcome::EmptyName);
  s.SetCollecting(false);
  EXPECT_EQ(s.Record("off"), RecordOutcome::NotCollecting);
  // The engine is still alive here, so the queue must be written out before the file is read.
  eng::sdk::SettleEvents();
  const auto lines = Lines("Firebase");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_FALSE(lines[0].contains("user"));
  EXPECT_EQ(lines[1]["user"], (json{{"sign_up_method", "Google"}, {"id", "SniperAndroid"}}));
  EXPECT_EQ(lines[1]["timed"], true);
  EXPECT_FALSE(lines[1].contains("seconds"));
  EXPECT_EQ(lines[2]["event"], "timed");
  // The two calls come right after each other, so the time may be 0 and only its sign can be
  // checked.
  EXPECT_GE(lines[2]["seconds"].get<double>(), 0.0);
  // Neither the event without a name, nor the one refused while collecting was off, nor the finish
  // without a start is counted.
  EXPECT_EQ(s.recordedCount(), 3u);
}

TEST_F(ReportingSdk, ReadinessIsAnsweredOnAnotherThreadBeforeTheCallReturns) {
  struct Case {
    const char* what;
    bool blockFile;  // a directory where the service's file belongs
    Readiness expected;
  };
  for (const Case& c : {Case{"writable", false, Readiness::Available}, Case{"blocked", true, Readiness::Unwritable}}) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir);
    fs::create_directories(dir);
    // A directory cannot be opened as a file for writing whatever rights the user has, so this
    // also works for root, whom file permissions would not stop.
    if (c.blockFile) fs::create_directories(dir / "Firebase_events.jsonl");
    auto e = Launch();
    // Starts as Pending, so a callback that never ran would fail the check below.
    Readiness got = Readiness::Pending;
    std::thread::id answeredOn;
    EventService("Firebase").CheckReadiness([&](Readiness r) {
      got = r;
      answeredOn = std::this_thread::get_id();
    });
    // Read without a lock, which is sound only because CheckReadiness returns after the callback
    // has run. The callback itself runs on another thread and must not assume the main one.
    EXPECT_EQ(got, c.expected);
    EXPECT_NE(answeredOn, std::this_thread::get_id());
  }
}

TEST_F(ReportingSdk, AFileThatCannotBeWrittenIsLoggedOnceAndTheEventsAreCountedAsDropped) {
  fs::create_directories(dir / "Flurry_events.jsonl");
  auto e = Launch();
  Log::Capture capture;
  EventService s("Flurry");
  // Recorded means taken into the queue. The file's failure is met later, when the queue is
  // written, so Record cannot report it.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s.Record("e"), RecordOutcome::Recorded);
  EventService("Firebase").Record("ok");
  eng::sdk::SettleEvents();
  size_t warnings = 0;
  // Adds 1 for each matching line, so the check below proves one warning for three lost events.
  for (const auto& l : capture.lines()) warnings += l.text.find("analytics: cannot write") != std::string::npos;
  EXPECT_EQ(warnings, 1u);
  const json d = eng::sdk::DescribeEventServices();
  EXPECT_EQ(d["Flurry"]["dropped"], 3);
  EXPECT_EQ(d["Flurry"]["written"], 0);
  EXPECT_EQ(d["Flurry"]["writable"], false);
  // The count by name covers what was recorded, whether or not it reached the file.
  EXPECT_EQ(d["Flurry"]["events"]["e"], 3);
  EXPECT_EQ(d["Firebase"]["written"], 1);
  // One service's blocked file does not hold up another's.
  EXPECT_EQ(Lines("Firebase").size(), 1u);
}

// --- Local reminders

TEST_F(ReportingSdk, TheScheduleOutlivesTheLaunchAndCancelAllRemovesIt) {
  const eng::LocalTime start(std::chrono::seconds(1'800'000'000));
  {
    auto e = Launch();
    eng::Calendar::Set(start);
    eng::sdk::ReminderLook look;
    look.ticker = "Ticker";
    EXPECT_TRUE(LocalReminders::Schedule(7, std::chrono::hours(3), "Sniper", " back", look));
    EXPECT_TRUE(LocalReminders::Schedule(3, std::chrono::hours(1), "Sniper", " first", look));
    std::string why;
    // An id in use is refused, not moved: the listing below still has 7 at three hours, not five.
    EXPECT_FALSE(LocalReminders::Schedule(7, std::chrono::hours(5), "Sniper", "again", look, &why));
    EXPECT_NE(why.find("already scheduled"), std::string::npos);
    EXPECT_FALSE(LocalReminders::Schedule(8, std::chrono::hours(-1), "Sniper", "past", look));
    EXPECT_FALSE(LocalReminders::Schedule(-1, std::chrono::hours(1), "Sniper", "neg", look));
    // Refused because it has neither a title nor a text to show.
    EXPECT_FALSE(LocalReminders::Schedule(9, std::chrono::hours(1), "", "", look));
  }
  ASSERT_TRUE(fs::exists(dir / "notifications.json"));
  // Works from the directory alone, as no engine is alive at this point. Reminder 3, due first, is
  // listed before 7, though it was scheduled after it.
  EXPECT_EQ(LocalReminders::ListFile(dir.string()),
            "3  " + eng::Calendar::Format(start + std::chrono::hours(1)) + "  Sniper: first\n" + "7  " +
                eng::Calendar::Format(start + std::chrono::hours(3)) + "  Sniper: back\n");
  {
    auto e = Launch();
    const auto list = LocalReminders::Scheduled();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].id, 7);
    EXPECT_EQ(list[1].look.ticker, "Ticker");
    LocalReminders::CancelAll();
    EXPECT_TRUE(LocalReminders::Scheduled().empty());
  }
  // Cancelling all removes the file instead of leaving an empty schedule in it.
  EXPECT_FALSE(fs::exists(dir / "notifications.json"));
  EXPECT_EQ(LocalReminders::ListFile(dir.string()), "none scheduled\n");
}

TEST_F(ReportingSdk, ACorruptScheduleIsMovedAsideAndLogged) {
  // Broken JSON, a list where an object belongs, a reminder without its due time, an id given as
  // text, and a month 13. One bad reminder makes the whole file unreadable.
  const char* kBad[] = {"{not json", "[]", R"({"reminders":[{"id":1,"title":"t","text":"x"}]})",
                        R"({"reminders":[{"id":"1","due":"2027-01-01T00:00:00","title":"t","text":"x"}]})",
                        R"({"reminders":[{"id":1,"due":"2027-13-01T00:00:00","title":"t","text":"x"}]})"};
  for (const char* text : kBad) {
    SCOPED_TRACE(text);
    // The previous round leaves a file moved aside and a new schedule; either would spoil this
    // round's checks.
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "notifications.json") << text;
    // Listing reports the trouble but leaves the file in place, so the launch below still finds it
    // to move aside.
    EXPECT_NE(LocalReminders::ListFile(dir.string()).find("unreadable"), std::string::npos);
    auto e = Launch();
    Log::Capture capture;
    EXPECT_TRUE(LocalReminders::Scheduled().empty());
    EXPECT_TRUE(capture.Contains(eng::LogLevel::Error, "moved aside"));
    EXPECT_FALSE(fs::exists(dir / "notifications.json"));
    bool aside = false;
    // Searched by prefix because the name goes on after "corrupt-".
    for (const auto& f : fs::directory_iterator(dir))
      aside |= f.path().filename().string().rfind("notifications.json.corrupt-", 0) == 0;
    EXPECT_TRUE(aside);
    // The game goes on: a new schedule is taken.
    EXPECT_TRUE(LocalReminders::Schedule(1, std::chrono::hours(1), "Sniper", "x", {}));
  }
}

TEST_F(ReportingSdk, ADueReminderIsShownOnceAndLeavesTheSchedule) {
  auto e = Launch();
  eng::Calendar::Set(eng::LocalTime(std::chrono::seconds(1'800'000'000)));
  ASSERT_TRUE(LocalReminders::Schedule(1, std::chrono::hours(3), "Sniper", " soon", {}));
  ASSERT_TRUE(LocalReminders::Schedule(2, std::chrono::hours(24), "Sniper", " later", {}));
  Log::Capture capture;
  // Nothing is due yet, so both reminders must stay.
  LocalReminders::ShowDue();
  EXPECT_EQ(LocalReminders::Scheduled().size(), 2u);
  // Reaches the three hours of reminder 1 and leaves reminder 2, at 24 hours, ahead.
  eng::Calendar::Move(std::chrono::hours(3));
  // The program's own check runs once a second of real time.
  for (int i = 0; i < 70; ++i) e->Step(1.0 / 60);
  // Seventy steps of 1/60 s are about 1.17 s, enough for that check to have run without a call
  // from the test.
  EXPECT_TRUE(capture.Contains("would show 1: Sniper: soon"));
  EXPECT_FALSE(capture.Contains("later"));
  ASSERT_EQ(LocalReminders::Scheduled().size(), 1u);
  EXPECT_EQ(LocalReminders::Scheduled()[0].id, 2);
  // Asks again after the reminder was shown; the count of 1 below proves that it is not shown
  // twice.
  LocalReminders::ShowDue();
  EXPECT_EQ(capture.Count("notifications: no desktop session; would show 1: Sniper: soon"), 1u);
}

}  // namespace
