/*
 * Appends queued events to files as JSON lines on a thread of its own. Push hands a job over under
 * mutex_; Run takes the whole queue as a batch and writes it with the lock released, so callers
 * can go on queueing meanwhile. Counts and the failed mark go to stats_ under the same lock, while
 * files_ belongs to the thread until it is joined.
 */
#include "EventWriter.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "core/Log.h"

namespace eng::sdk::detail {

// thread_ is the last member declared, so the queue, lock and flags exist before Run starts using
// them.
EventWriter::EventWriter() : thread_([this] { Run(); }) {}

EventWriter::~EventWriter() {
  {
    std::lock_guard lk(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
  for (auto& [path, f] : files_)
    if (f) std::fclose(f);
}

void EventWriter::Push(EventJob job) {
  {
    std::lock_guard lk(mutex_);
    queue_.push_back(std::move(job));
  }
  wake_.notify_one();
}

// An empty queue is not enough: Run empties it before writing, and busy_ covers the batch still in
// hand.
void EventWriter::Settle() {
  std::unique_lock lk(mutex_);
  settled_.wait(lk, [this] { return queue_.empty() && !busy_; });
}

std::map<std::string, FileStats> EventWriter::Stats() const {
  std::lock_guard lk(mutex_);
  return stats_;
}

std::string EventWriter::Line(const EventJob& job) {
  nlohmann::ordered_json j;
  j["time"] = Calendar::Format(job.time);
  j["service"] = job.service;
  j["event"] = job.event;
  nlohmann::ordered_json params = nlohmann::ordered_json::object();
  for (const auto& [k, v] : job.params) params[k] = v;
  j["parameters"] = std::move(params);
  if (job.user) j["user"] = *job.user;
  if (job.timed) j["timed"] = true;
  if (job.seconds) j["seconds"] = *job.seconds;
  // Text from the game may be any bytes; a line must stay one valid JSON line.
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void EventWriter::Run() {
  std::vector<EventJob> batch;
  for (;;) {
    {
      std::unique_lock lk(mutex_);
      busy_ = false;
      settled_.notify_all();
      wake_.wait(lk, [this] { return stop_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping, and everything is written
      batch.assign(std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.end()));
      queue_.clear();
      busy_ = true;
    }
    for (EventJob& job : batch) Write(job);
    // Flushed before busy_ is cleared, so whoever waits in Settle returns after the flush and not
    // before it.
    for (auto& [path, f] : files_)
      if (f) std::fflush(f);
    batch.clear();
  }
}

// A failed open is kept as null, so a path is tried and warned about once per run; its later
// events are counted as dropped.
std::FILE* EventWriter::Open(const std::string& service, const std::string& path) {
  auto it = files_.find(path);
  if (it != files_.end()) return it->second;
  std::FILE* f = nullptr;
  std::string why;
  if (path.empty()) {
    why = "there is no state directory";
  } else {
    std::error_code ec;
    // The error is not read here: if the directory is missing, fopen fails and its reason is
    // logged.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    f = std::fopen(path.c_str(), "a");
    if (!f) why = std::strerror(errno);
  }
  files_[path] = f;
  if (!f) {
    std::lock_guard lk(mutex_);
    stats_[service].failed = true;
    Log::Warning("analytics: cannot write " + (path.empty() ? service + " events" : path) + " (" + why + "); the " +
                 service + " events of this run are not kept");
  }
  return f;
}

// A readiness check opens the file as an event would, so it can create an empty one, but it leaves
// the counts alone.
void EventWriter::Write(EventJob& job) {
  {
    std::lock_guard lk(mutex_);
    stats_[job.service].path = job.path;
  }
  std::FILE* f = Open(job.service, job.path);
  if (job.answer) {
    job.answer(f ? Readiness::Available : Readiness::Unwritable);
    return;
  }
  bool ok = false;
  if (f) {
    std::string line = Line(job);
    line += '\n';
    ok = std::fwrite(line.data(), 1, line.size(), f) == line.size();
    if (!ok) {
      // A full disk: say so once, keep trying with later lines.
      std::lock_guard lk(mutex_);
      if (!stats_[job.service].failed)
        Log::Warning("analytics: cannot write " + job.path + " (" + std::strerror(errno) + "); events are lost");
      stats_[job.service].failed = true;
    }
  }
  std::lock_guard lk(mutex_);
  if (ok)
    ++stats_[job.service].written;
  else
    ++stats_[job.service].dropped;
}

}  // namespace eng::sdk::detail
