#pragma once
// The thread the simulated networks answer on. It is given jobs by the main thread, runs them in
// order, and hands what the main thread must know back through the main-thread queue; it touches
// nothing else of the engine.
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>

namespace eng {
class MainThreadQueue;
}

namespace eng::sdk {

class AdWorker {
 public:
  using Job = std::function<void(AdWorker&)>;

  explicit AdWorker(MainThreadQueue& queue);
  // Drops what it has not begun and joins the thread.
  ~AdWorker();
  AdWorker(const AdWorker&) = delete;
  AdWorker& operator=(const AdWorker&) = delete;

  void Push(Job job);
  // Returns once every job pushed so far has run.
  void Settle();

  // --- For the jobs, on the worker thread
  MainThreadQueue& mainThread() { return queue_; }
  // The fill generator of a network; a new seed starts it again.
  std::mt19937& Fill(const std::string& network, uint32_t seed);

 private:
  void Run();
  MainThreadQueue& queue_;
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<Job> jobs_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread thread_;
  struct Generator {
    uint32_t seed;
    std::mt19937 rng;
  };
  std::map<std::string, Generator> fill_;  // the worker's own
};

}  // namespace eng::sdk
