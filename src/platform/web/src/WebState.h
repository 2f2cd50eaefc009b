#pragma once
// The module's state on the engine, and the workers that move the bytes.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "web/Transfer.h"

namespace eng {
class MainThreadQueue;
}

namespace eng::web {

// What the workers are given: a copy of the request, never a game object.
struct Job {
  uint64_t id = 0;
  std::string url;
  FetchOptions options;
  TransferKind kind = TransferKind::Text;
};

// The network thread (libcurl's multi interface: every transfer at once) and a few picture
// decoders. They post each outcome to the main-thread queue they were given and touch nothing
// else of the engine.
class Workers {
 public:
  explicit Workers(MainThreadQueue& queue);
  // Stops every transfer and joins the threads; nothing is posted once it returns.
  ~Workers();
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  void Start(Job job);
  // The transfer's outcome is no longer wanted: it is dropped without a report.
  void Cancel(uint64_t id);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

struct LinkRecord {
  std::string url;
  std::string outcome;  // opened, recorded, refused, failed
  std::string reason;
};

struct WebState {
  bool offline = false;
  uint64_t nextId = 1;
  std::vector<std::shared_ptr<Transfer>> running;
  std::deque<TransferRecord> finished;
  std::vector<std::string> opener{"xdg-open"};
  std::deque<LinkRecord> links;
  std::vector<int> children;  // openers started and not yet reaped
  std::unique_ptr<Workers> workers;  // made with the first download

  ~WebState();
  Workers& GetWorkers();
  // On the main thread: the outcome of transfer `id` (ignored when it is no longer running).
  void Complete(uint64_t id, Transfer::Outcome outcome);
  // Posts a failure that is known before any byte moves, so that it arrives as every outcome does.
  void PostFailure(uint64_t id, std::string error);
  void Cancel(uint64_t id);
};

// The current engine's.
WebState& State();

// Posts an outcome from any thread to `queue`, for the engine that owns the queue.
void PostOutcome(MainThreadQueue& queue, uint64_t id, Transfer::Outcome outcome);

// Limits as they are named in errors.
std::string SecondsText(double seconds);

namespace detail {
struct TransferAccess {
  static std::shared_ptr<Transfer> Make(uint64_t id, std::string url, TransferKind kind) {
    return std::shared_ptr<Transfer>(new Transfer(id, std::move(url), kind));
  }
  static void Finish(Transfer& t, Transfer::Outcome outcome) { t.Finish(std::move(outcome)); }
};
}  // namespace detail

}  // namespace eng::web
