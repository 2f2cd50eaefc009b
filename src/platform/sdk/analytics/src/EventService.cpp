/*
 * Turns calls on named analytics services into jobs for one background writer. An EventService
 * holds only its name; its state sits in the engine's AnalyticsState, so two objects with one name
 * act as one service. Recording goes through Queue, which checks, counts and copies the event
 * before pushing it. The writer's statistics come back through DescribeEventServices, which joins
 * them to the local counts. Configure must come before Begin, since the session event takes its
 * app version from the setup.
 */
#include "sdk/analytics/EventService.h"

#include <map>
#include <memory>

#include "EventWriter.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "core/ScriptCommands.h"

namespace eng::sdk {

namespace {

struct ServiceState {
  EventServiceSetup setup;
  bool begun = false;
  bool collecting = true;
  bool location = false;
  std::string key;
  nlohmann::ordered_json userFacts = nlohmann::ordered_json::object();
  std::shared_ptr<const nlohmann::ordered_json> user;  // a snapshot shared by the queued lines
  std::map<std::string, double> timedSince;           // real time a timed event began
  size_t recorded = 0;
  std::map<std::string, size_t> counts;  // by event name
  std::string path;
};

// One per engine: the services by name and the writer. The writer goes first when the engine
// does (it is declared last), writing out the queue.
struct AnalyticsState {
  std::map<std::string, ServiceState> services;
  std::unique_ptr<detail::EventWriter> writer;

  detail::EventWriter& Writer() {
    if (!writer) writer = std::make_unique<detail::EventWriter>();
    return *writer;
  }
  ~AnalyticsState() { writer.reset(); }
};

AnalyticsState& State() { return Engine::Get().ModuleState<AnalyticsState>(); }

std::string PathOf(const std::string& service) {
  const std::string& dir = Engine::Get().paths().persistentData;
  return dir.empty() ? std::string() : dir + "/" + service + "_events.jsonl";
}

// Creates the state on first use. Map references stay good when other services are added, so
// callers may keep theirs across a nested lookup. An empty path is worked out again on each call
// until there is a data directory.
ServiceState& Service(const std::string& name) {
  auto& s = State().services[name];
  if (s.path.empty()) s.path = PathOf(name);
  return s;
}

// The name is tested before the switch, so an empty name gives EmptyName even while collecting is
// off. Refused events change no count.
RecordOutcome Queue(const std::string& service, const std::string& event, const EventParams& params, bool timed,
                    std::optional<double> seconds) {
  ServiceState& s = Service(service);
  if (event.empty()) return RecordOutcome::EmptyName;
  if (!s.collecting) return RecordOutcome::NotCollecting;
  ++s.recorded;
  ++s.counts[event];
  if (s.setup.verboseLog) Log::Info(service + " event: " + event);
  detail::EventJob job;
  job.service = service;
  job.path = s.path;
  job.time = Calendar::Now();
  job.event = event;
  job.params = params;
  // Later user changes build a new snapshot, so this line keeps the facts that held when it was
  // queued.
  job.user = s.user;
  job.timed = timed;
  job.seconds = seconds;
  State().Writer().Push(std::move(job));
  return RecordOutcome::Recorded;
}

}  // namespace

const char* ReadinessName(Readiness r) {
  switch (r) {
    case Readiness::Available: return "Available";
    case Readiness::Unwritable: return "Unwritable";
    case Readiness::Pending: return "Pending";
  }
  return "Unknown";
}

const char* RecordOutcomeName(RecordOutcome o) {
  switch (o) {
    case RecordOutcome::Recorded: return "Recorded";
    case RecordOutcome::NotCollecting: return "NotCollecting";
    case RecordOutcome::EmptyName: return "EmptyName";
  }
  return "Unknown";
}

EventService::EventService(std::string name) : name_(std::move(name)) {}

void EventService::Configure(const EventServiceSetup& setup) { Service(name_).setup = setup; }

// Only the first call has an effect: a second one keeps the first key and queues no second
// session.
void EventService::Begin(const std::string& key) {
  ServiceState& s = Service(name_);
  if (s.begun) return;
  s.begun = true;
  s.key = key;
  Queue(name_, "session", {{"key", key}, {"appVersion", s.setup.appVersion}}, false, std::nullopt);
}

bool EventService::begun() const { return Service(name_).begun; }

int EventService::ToolVersion() { return 1; }

std::string EventService::BuildName() { return "desktop-1.0"; }

void EventService::ReportLocation(bool on) { Service(name_).location = on; }

void EventService::SetCollecting(bool on) { Service(name_).collecting = on; }

void EventService::SetUserName(const std::string& id) {
  ServiceState& s = Service(name_);
  s.userFacts["id"] = id;
  s.user = std::make_shared<const nlohmann::ordered_json>(s.userFacts);
}

void EventService::SetUserTrait(const std::string& trait, const std::string& value) {
  ServiceState& s = Service(name_);
  s.userFacts[trait] = value;
  s.user = std::make_shared<const nlohmann::ordered_json>(s.userFacts);
}

RecordOutcome EventService::Record(const std::string& event, const EventParams& params) {
  return Queue(name_, event, params, false, std::nullopt);
}

// The start line carries no seconds. A second start under the same name restarts the clock, and a
// refused start leaves it alone.
RecordOutcome EventService::RecordTimed(const std::string& event, const EventParams& params) {
  RecordOutcome o = Queue(name_, event, params, true, std::nullopt);
  if (o == RecordOutcome::Recorded) Service(name_).timedSince[event] = Engine::Get().realTime();
  return o;
}

// Without a recorded start this does nothing. A start at 12.0 finished at 15.5 queues a second
// line with seconds 3.5, which counts as recorded in its own right.
void EventService::FinishTimed(const std::string& event) {
  ServiceState& s = Service(name_);
  auto it = s.timedSince.find(event);
  if (it == s.timedSince.end()) return;
  const double seconds = Engine::Get().realTime() - it->second;
  s.timedSince.erase(it);
  Queue(name_, event, {}, true, seconds);
}

// Blocks until the queue is worked off. The answer runs on the writer thread before this returns,
// so it must not wait on Settle itself: busy_ stays set until it is done.
void EventService::CheckReadiness(std::function<void(Readiness)> answer) {
  detail::EventJob job;
  job.service = name_;
  job.path = Service(name_).path;
  // The writer tells a check from an event by whether answer is set, so an empty callback becomes
  // one that does nothing.
  job.answer = answer ? std::move(answer) : [](Readiness) {};
  auto& w = State().Writer();
  w.Push(std::move(job));
  w.Settle();
}

size_t EventService::recordedCount() const { return Service(name_).recorded; }

std::string EventService::filePath() const { return Service(name_).path; }

void SettleEvents() {
  if (auto* s = Engine::Get().FindModuleState<AnalyticsState>(); s && s->writer) s->writer->Settle();
}

// recorded is counted at queueing, written and dropped by the writer; once settled, 5 recorded may
// split into 3 written and 2 dropped. A service the writer has not met gets zeros and shows as
// writable.
nlohmann::json DescribeEventServices() {
  nlohmann::json out = nlohmann::json::object();
  auto* st = Engine::Get().FindModuleState<AnalyticsState>();
  if (!st) return out;
  std::map<std::string, detail::FileStats> stats;
  if (st->writer) stats = st->writer->Stats();
  for (const auto& [name, s] : st->services) {
    const detail::FileStats& f = stats[name];
    out[name] = {{"recorded", s.recorded}, {"begun", s.begun},   {"collecting", s.collecting},
                 {"file", s.path},         {"written", f.written}, {"dropped", f.dropped},
                 {"writable", !f.failed},  {"events", s.counts}};
  }
  return out;
}

void RegisterAnalyticsDump() {
  // Written and dropped counts follow the writer; settle first so a dump says the same every run.
  StateDump::Register("analytics", [] {
    SettleEvents();
    return DescribeEventServices();
  });
}

}  // namespace eng::sdk
