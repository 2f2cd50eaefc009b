#pragma once
// The writer thread behind the analytics services: a queue of lines to append, one file per
// service. Jobs carry copies only, never a game object.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "core/Calendar.h"
#include "sdk/analytics/EventService.h"

namespace eng::sdk::detail {

struct EventJob {
  std::string service;
  std::string path;  // empty: nowhere to write (no state directory)
  LocalTime time;
  std::string event;
  EventParams params;
  std::shared_ptr<const nlohmann::ordered_json> user;  // null: no user facts yet
  bool timed = false;
  std::optional<double> seconds;  // the end of a timed event
  // A readiness check instead of an event.
  std::function<void(Readiness)> answer;
};

struct FileStats {
  std::string path;
  size_t written = 0;
  size_t dropped = 0;
  bool failed = false;
};

class EventWriter {
 public:
  EventWriter();
  ~EventWriter();  // writes out what is queued, then joins
  EventWriter(const EventWriter&) = delete;
  EventWriter& operator=(const EventWriter&) = delete;

  void Push(EventJob job);
  void Settle();
  std::map<std::string, FileStats> Stats() const;

  // One line of a job, as written.
  static std::string Line(const EventJob& job);

 private:
  void Run();
  void Write(EventJob& job);
  std::FILE* Open(const std::string& service, const std::string& path);

  mutable std::mutex mutex_;
  std::condition_variable wake_, settled_;
  std::deque<EventJob> queue_;
  bool busy_ = false, stop_ = false;
  std::map<std::string, FileStats> stats_;  // by service, under mutex_
  // Writer thread only.
  std::map<std::string, std::FILE*> files_;
  std::thread thread_;
};

}  // namespace eng::sdk::detail
