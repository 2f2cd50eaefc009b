// The game's analytics, crash-report and reminder components: the reminder series over two
// launches, the once-per-level rules of the two analytics services, and Firebase's start-up.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/AdManager.h"
#include "core/Calendar.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "core/SceneObject.h"
#include "prefs/Preferences.h"
#include "sdk/analytics/EventService.h"
#include "sdk/notifications/LocalReminders.h"
#include "services/Firebasesetup.h"
#include "services/FlurryHandler.h"
#include "services/Notifynow.h"
#include "services/ServiceObjects.h"
#include "state/GameStatics.h"

namespace fs = std::filesystem;
using eng::Engine;
using eng::Log;
using eng::Preferences;
using nlohmann::json;

namespace {

// Each test gets its own folder and an in-memory key store. The engine sits behind a pointer so
// that Launch can replace it while the keys and files stay, which is how a second start of the
// game is played.
class ReportingServices : public ::testing::Test {
 protected:
  ReportingServices() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and the test's name keep test processes running side by side out of each
    // other's files.
    dir = fs::temp_directory_path() / ("sniper-services-" + std::to_string(getpid()) + "-" + info->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    Log::SetQuiet(true);
    Preferences::OpenInMemory();
    ResetStatics();
  }
  ~ReportingServices() override {
    // The engine goes first, so that its components are torn down while the key store is still
    // open and the folder still exists.
    engine.reset();
    ResetStatics();
    Preferences::Close();
    Log::SetQuiet(false);
    fs::remove_all(dir);
  }

  // A new run of the game over the same stored keys and state directory.
  void Launch() {
    // The old engine is destroyed before the new one is made, so two never exist together, and the
    // statics are cleared in between as a new process would find them.
    engine.reset();
    ResetStatics();
    engine = std::make_unique<Engine>();
    // Set before any component exists, because the event files are written under this path.
    engine->paths().persistentData = dir.string();
    // The clock is pinned to the same moment at each launch, so due times can be compared exactly.
    eng::Calendar::Set(eng::LocalTime(std::chrono::seconds(1'800'000'000)));
  }
  template <class T>
  T* Make(const char* name, std::function<void(T&)> setUp = {}) {
    // The component wakes when the batch closes, after setUp has filled its fields. Notifynow
    // schedules from its texts at that moment, so setting them on the returned pointer would be
    // too late.
    Engine::Batch batch(*engine);
    auto* c = engine->CreateObject(name)->AddComponent<T>();
    if (setUp) setUp(*c);
    return c;
  }
  void Frames(int n = 1) {
    for (int i = 0; i < n; ++i) engine->Step(1.0 / 60);
  }
  std::vector<json> Lines(const std::string& service) {
    // Pending events are settled first, or the file could still lack the last ones. A file that
    // does not exist gives an empty list.
    eng::sdk::SettleEvents();
    std::ifstream f(dir / (service + "_events.jsonl"));
    std::vector<json> out;
    for (std::string line; std::getline(f, line);) out.push_back(json::parse(line));
    return out;
  }

  fs::path dir;
  std::unique_ptr<Engine> engine;
};

// The series has nine slots, and slot i takes text i. With 3 texts it fills three slots, runs out
// and sets the stop key; with 12 it fills all nine and the other texts go unused.
TEST_F(ReportingServices, TheReminderSeriesOverTwoLaunches) {
  struct Case {
    int texts;
    std::vector<int> firstHours;  // the reminders of the first launch, hours from it
    // It equals the number of reminders scheduled, here 0, 3 or 9.
    int index;                    // "Notificationtimerindex" after the first launch
    bool stopped;                 // "Stopnotification" set
    // A stopped series returns early and leaves its reminders alone, so 3 remain. After a full
    // series the next launch clears the schedule and has no slot left to fill, so 0 remain.
    size_t secondLaunchLeft;      // reminders scheduled after the second launch
  };
  const Case cases[] = {
      {0, {}, 0, false, 0},
      {3, {3, 24, 48}, 3, true, 3},
      {12, {3, 24, 48, 72, 120, 168, 360, 528, 720}, 9, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.texts) + " texts");
    // Without the stored keys the next launch counts as the first.
    Preferences::DeleteAll();
    std::vector<std::string> texts;
    for (int i = 0; i < c.texts; ++i) texts.push_back("text " + std::to_string(i));
    auto setUp = [&texts](Notifynow& n) { n.Allnotificaiontexts = texts; };

    Launch();
    // Something left from before the game knew of the series: the first launch cancels it.
    ASSERT_TRUE(eng::sdk::LocalReminders::Schedule(5, std::chrono::hours(1), "old", "old", {}));
    // Capturing starts just before the component is made, so the counts cover its lines alone.
    Log::Capture first;
    Make<Notifynow>("Notifynow", setUp);
    const auto list = eng::sdk::LocalReminders::Scheduled();
    // The loop indexes both lists, so their sizes must match first.
    ASSERT_EQ(list.size(), c.firstHours.size());
    for (size_t i = 0; i < list.size(); ++i) {
      EXPECT_EQ(list[i].due, eng::Calendar::Now() + std::chrono::hours(c.firstHours[i]));
      // The component puts a space in front of each text.
      EXPECT_EQ(list[i].text, " text " + std::to_string(i));
      EXPECT_EQ(list[i].title, "Sniper");
      EXPECT_GE(list[i].id, 0);
      EXPECT_EQ(list[i].look.ticker, "Ticker");
      EXPECT_EQ(list[i].look.largeIcon, "app_icon");
      EXPECT_FLOAT_EQ(list[i].look.color[1], 0.5f);
    }
    EXPECT_EQ(Preferences::GetInt("Notificationtimerindex", 0), c.index);
    EXPECT_EQ(Preferences::HasKey("Stopnotification"), c.stopped);
    EXPECT_EQ(first.Count("---- CheckNotificationsnow 333 Send custom"), c.firstHours.size());
    EXPECT_EQ(first.Count("Notify Awake end.."), 1u);

    // The keys are kept this time, which is what makes this the second launch.
    Launch();
    Log::Capture second;
    Make<Notifynow>("Notifynow", setUp);
    EXPECT_EQ(eng::sdk::LocalReminders::Scheduled().size(), c.secondLaunchLeft);
    EXPECT_EQ(second.Count("Notify Awake Start.."), 1u);
    // The missing end line shows the early return of a stopped series.
    EXPECT_EQ(second.Count("Notify Awake end.."), c.stopped ? 0u : 1u);
    EXPECT_EQ(second.Count("---- CheckNotificationsnow 111111"), 0u);
    EXPECT_EQ(Preferences::GetInt("Notificationtimerindex", 0), c.index);
    // Launch cleared the statics, so the new component must have set this again, even when it
    // stopped early.
    EXPECT_TRUE(Notifynow::Instance != nullptr);
  }
}

TEST_F(ReportingServices, AReminderTheScheduleRefusesIsLoggedAndLeavesTheIndex) {
  Launch();
  // A due time past the calendar's end cannot be taken.
  eng::Calendar::Set(eng::Calendar::Join({9999, 12, 31, 22, 0, 0}));
  Log::Capture capture;
  // The clock now stands at 22:00 on the calendar's last day, so even the first reminder, three
  // hours on, falls outside it.
  Make<Notifynow>("Notifynow", [](Notifynow& n) { n.Allnotificaiontexts = {"a", "b"}; });
  // Two lines for two texts: the first refusal does not keep the second from being tried.
  EXPECT_EQ(capture.Count("------- Notification manager exception"), 2u);
  EXPECT_TRUE(capture.Contains(eng::LogLevel::Error, "------- Notification manager exception"));
  // The index counts only reminders that were taken, so it stays at 0.
  EXPECT_EQ(Preferences::GetInt("Notificationtimerindex", 0), 0);
  EXPECT_FALSE(Preferences::HasKey("Stopnotification"));
}

// Flurry reports a level's start and its completion once, remembered in stored keys, but each
// failure. Firebase keeps no such memory and reports every call.
TEST_F(ReportingServices, LevelEventsOncePerLevelForFlurryEveryTimeForFirebase) {
  struct Case {
    const char* what;
    std::vector<PageType> pages;  // each twice in a row, level 4
    std::vector<std::string> flurry;
    std::vector<std::string> firebaseContent;
  };
  const Case cases[] = {
      {"started twice", {PageType::InGame}, {"4-Start"}, {"Level Start", "Level Start"}},
      {"completed twice", {PageType::LC}, {"4-Complete"}, {"Level Complete", "Level Complete"}},
      {"failed twice", {PageType::LF}, {"4-Fail", "4-Fail"}, {"Level Fail", "Level Fail"}},
      {"other pages", {PageType::Menu, PageType::LCPage, PageType::PauseReset}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Preferences::DeleteAll();
    // The event files are wiped along with the keys, since Lines reads a file from its beginning.
    fs::remove_all(dir);
    fs::create_directories(dir);
    Launch();
    // Through AdManager's links, as every page event reaches them.
    eng::SceneObject* adsGo = engine->CreateObject("AdManager");
    adsGo->SetActive(false);  // its start-up flow stays out of this
    auto* ads = adsGo->AddComponent<AdManager>();
    {
      Engine::Batch batch(*engine);
      // The calls through the links below depend on this step having connected them to the
      // services.
      CreateServiceObjects(*ads);
    }
    Frames(2);  // the services start
    // Flurry writes lines of its own when it starts, so only those after this count belong to the
    // page events. Firebase needs no such offset.
    const size_t flurryBefore = Lines("Flurry").size();
    for (PageType p : c.pages)
      for (int i = 0; i < 2; ++i) {
        ads->links.flurryPageEvent(p, 4, 100);
        ads->links.firebasePageEvent(p, 4);
      }
    std::vector<std::string> flurry;
    const auto flurryLines = Lines("Flurry");
    for (size_t i = flurryBefore; i < flurryLines.size(); ++i) flurry.push_back(flurryLines[i]["event"]);
    EXPECT_EQ(flurry, c.flurry);
    std::vector<std::string> content;
    for (const json& l : Lines("Firebase")) {
      // The event name is the same for start, completion and failure; only content_type tells them
      // apart.
      EXPECT_EQ(l["event"], "level_start");
      EXPECT_EQ(l["parameters"]["level_name"], "Level4");
      content.push_back(l["parameters"]["content_type"]);
    }
    EXPECT_EQ(content, c.firebaseContent);
  }
  // The keys hold the level number.
  EXPECT_FALSE(Preferences::HasKey("Level4"));
  // The handler of the last case's launch is still alive and works on with an empty store.
  Preferences::DeleteAll();
  FlurryHandler::Instance->SetGameAnalyticsEvent(PageType::InGame, 4, 0);
  FlurryHandler::Instance->SetGameAnalyticsEvent(PageType::LC, 4, 0);
  EXPECT_EQ(Preferences::GetInt("Level4", 0), 4);
  // Completion has a key separate from the start's, so a started level can still report that it
  // was completed.
  EXPECT_EQ(Preferences::GetInt("LC4", 0), 4);
}

TEST_F(ReportingServices, FlurryStartsWithItsVersionsAndTheRegisteredEvents) {
  Launch();
  Log::Capture capture;
  auto* f = Make<FlurryHandler>("FlurryHandler");
  // The service begins on the first frame, not when the component is made.
  Frames(1);
  EXPECT_TRUE(f->service().begun());
  EXPECT_TRUE(capture.Contains("AgentVersion: 1"));
  EXPECT_TRUE(capture.Contains("ReleaseVersion: desktop-1.0"));
  EXPECT_TRUE(capture.Contains("Log Zarvo Event status: Recorded"));
  EXPECT_TRUE(capture.Contains("Log Zarvo Event with parameters timed status: Recorded"));
  // Adds the fifth and last line checked below.
  f->SetCloseAppEvent();
  const auto lines = Lines("Flurry");
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0]["event"], "session");
  EXPECT_EQ(lines[0]["parameters"]["appVersion"], "1.0");
  EXPECT_EQ(lines[1]["event"], "Zarvo Event");
  EXPECT_EQ(lines[2]["parameters"], (json{{"Author", "Flurry"}, {"Status", "Registered"}}));
  // The timed event carries its duration.
  EXPECT_TRUE(lines[3].contains("seconds"));
  EXPECT_EQ(lines[4]["event"], "CloseApp");
}

// The check takes two frames: the first asks, the second delivers the answer and, if it is good,
// initialises.
TEST_F(ReportingServices, FirebaseInitialisesOnTheMainThreadOnlyWhenItsFileCanBeWritten) {
  struct Case {
    bool blocked;
    bool initialised;
    eng::sdk::Readiness status;
  };
  for (const Case& c : {Case{false, true, eng::sdk::Readiness::Available}, Case{true, false, eng::sdk::Readiness::Unwritable}}) {
    SCOPED_TRACE(c.blocked ? "blocked" : "writable");
    fs::remove_all(dir);
    fs::create_directories(dir);
    // A folder under the event file's name makes it impossible to open for writing.
    if (c.blocked) fs::create_directories(dir / "Firebase_events.jsonl");
    Launch();
    Log::Capture capture;
    auto* fb = Make<Firebasesetup>("Firebasesetup");
    // Nothing has been asked yet, as no frame has run.
    EXPECT_EQ(fb->dependencyStatus, eng::sdk::Readiness::Pending);
    Frames(1);  // asks; the answer waits in the main-thread queue
    EXPECT_TRUE(capture.Contains("--------- FireBaseNew Start"));
    EXPECT_EQ(fb->dependencyStatus, eng::sdk::Readiness::Pending);
    // Sent before the initialisation has ended, all the same.
    fb->SetGameAnalyticsEvent(PageType::InGame, 2);
    Frames(1);
    EXPECT_EQ(fb->dependencyStatus, c.status);
    EXPECT_EQ(fb->firebaseInitialized, c.initialised);
    EXPECT_EQ(capture.Contains("Set user properties."), c.initialised);
    EXPECT_EQ(capture.Contains(eng::LogLevel::Error, "Could not resolve all Firebase dependencies: Unwritable"),
              !c.initialised);
    if (c.initialised) {
      EXPECT_EQ(Firebasesetup::Appname, "Sniper");
      fb->SetGameAnalyticsEvent(PageType::LC, 2);
      const auto lines = Lines("Firebase");
      // Neither event is lost: the early one is written as well as the one sent after
      // initialisation.
      ASSERT_EQ(lines.size(), 2u);
      EXPECT_FALSE(lines[0].contains("user"));
      EXPECT_EQ(lines[1]["user"], (json{{"sign_up_method", "Google"}, {"id", "SniperAndroid"}}));
    }
  }
}

}  // namespace
