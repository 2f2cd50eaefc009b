#pragma once
// Work from other threads is posted here and run on the main thread at the start of a frame.
#include <functional>
#include <mutex>
#include <vector>

namespace eng {

class MainThreadQueue {
 public:
  // Thread-safe.
  void Post(std::function<void()> fn);
  // Runs everything posted so far, in order; work posted while draining waits for the next drain.
  size_t Drain();
  size_t pending() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> queue_;
};

}  // namespace eng
