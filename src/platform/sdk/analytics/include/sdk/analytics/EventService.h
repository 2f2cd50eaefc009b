#pragma once
// Analytics services for the desktop. A service is a name ("Flurry", "Firebase", ...); each event
// it records becomes one JSON line in "<name>_events.jsonl" in the state directory
// (Engine::paths().persistentData):
//
//   {"time":"2026-12-24T17:00:00","service":"Flurry","event":"4-Start","parameters":{...}}
//
// with "user" (the user name and traits set so far) when there are any, "timed": true for a
// timed event and "seconds" on the line that ends one. The time is the calendar's
// (core/Calendar.h), so a script run with --date writes the same lines on any machine.
//
// Threads. Recording only queues the event: one writer thread per engine formats and appends the
// lines, so a frame never waits for a disk. The queue is written out when the engine goes (a
// clean exit loses nothing), and Settle() waits for it. A file that cannot be written is logged
// once and its events are dropped (counted); the game goes on.
//
// The readiness check answers on the writer thread, as a phone's SDK answers on one of its own:
// whoever asks hands the answer to the main thread. It is answered before CheckReadiness returns,
// so the answer reaches the main-thread queue in the same frame on every run.
//
// Everything but the writer is main-thread only.
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng::sdk {

// Whether a service can run here: its file in the state directory can be written.
enum class Readiness {
  Available = 0,
  Unwritable = 1,  // the state directory or the service's file cannot be written
  Pending = 7,     // not answered yet
};
const char* ReadinessName(Readiness r);  // "Available", "Unwritable", "Pending"

// What a record call says back. Nothing is ever thrown at the game.
enum class RecordOutcome {
  Recorded = 0,
  NotCollecting = 1,  // collection is off for this service
  EmptyName = 2,      // an event needs a name
};
const char* RecordOutcomeName(RecordOutcome o);  // "Recorded", "NotCollecting", "EmptyName"

using EventParams = std::vector<std::pair<std::string, std::string>>;

// The names every service knows, for reports that several games send alike.
namespace known {
inline constexpr const char* kLevelStartEvent = "level_start";
inline constexpr const char* kLevelNameParam = "level_name";
inline constexpr const char* kContentTypeParam = "content_type";
inline constexpr const char* kSignUpMethodTrait = "sign_up_method";
}  // namespace known

struct EventServiceSetup {
  bool crashReports = false;
  bool verboseLog = false;  // every recorded event also goes to the log
  std::string appVersion;
};

// A handle on one service of the current engine; cheap to make, state kept by the engine.
class EventService {
 public:
  explicit EventService(std::string name);
  const std::string& name() const { return name_; }

  // --- Set-up
  void Configure(const EventServiceSetup& setup);
  // A session with the application's key; recorded as the event "session" with the key.
  void Begin(const std::string& key);
  bool begun() const;
  // The stand-in's own version numbers.
  static int ToolVersion();
  static std::string BuildName();
  void ReportLocation(bool on);
  // Collection is on by default; off, events are refused (NotCollecting).
  void SetCollecting(bool on);
  // The user's name and traits go on every later line under "user".
  void SetUserName(const std::string& id);
  void SetUserTrait(const std::string& trait, const std::string& value);

  // --- Events
  RecordOutcome Record(const std::string& event, const EventParams& params = {});
  // A timed event starts now; FinishTimed ends it with its length in real seconds (an unknown
  // one is ignored).
  RecordOutcome RecordTimed(const std::string& event, const EventParams& params = {});
  void FinishTimed(const std::string& event);

  // Answers on the writer thread (see above); `answer` must not touch game state itself.
  void CheckReadiness(std::function<void(Readiness)> answer);

  // --- State
  size_t recordedCount() const;  // events queued by this service this run
  std::string filePath() const;

 private:
  std::string name_;
};

// Waits until every event queued so far is written (or dropped). Main thread; for tests and exit.
void SettleEvents();
// Per service: events recorded, written, dropped, the file and whether it could be written.
nlohmann::json DescribeEventServices();
// The "analytics" dump section.
void RegisterAnalyticsDump();

}  // namespace eng::sdk
