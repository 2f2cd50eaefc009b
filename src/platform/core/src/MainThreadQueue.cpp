/*
 * Collects callbacks from any thread under a mutex and runs them in posting order on the thread
 * that calls Drain.
 */
#include "core/MainThreadQueue.h"

namespace eng {

void MainThreadQueue::Post(std::function<void()> fn) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(fn));
}

size_t MainThreadQueue::Drain() {
  std::vector<std::function<void()>> work;
  {
    std::lock_guard lock(mutex_);
    // Swapping the batch out lets callbacks run unlocked, so one may Post again; that work waits
    // for the next Drain.
    work.swap(queue_);
  }
  for (auto& fn : work) fn();
  return work.size();
}

size_t MainThreadQueue::pending() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

}  // namespace eng
