#include "AdWorker.h"

#include "core/MainThreadQueue.h"

namespace eng::sdk {

AdWorker::AdWorker(MainThreadQueue& queue) : queue_(queue), thread_([this] { Run(); }) {}

AdWorker::~AdWorker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    jobs_.clear();
  }
  wake_.notify_all();
  thread_.join();
}

void AdWorker::Push(Job job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void AdWorker::Settle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return stopping_ || (jobs_.empty() && !busy_); });
}

std::mt19937& AdWorker::Fill(const std::string& network, uint32_t seed) {
  auto it = fill_.find(network);
  if (it == fill_.end() || it->second.seed != seed) {
    // Each network's draws are its own: one network's loads never shift another's.
    std::seed_seq seq(network.begin(), network.end());
    std::mt19937 rng(seq);
    rng.seed(seed ^ rng());
    it = fill_.insert_or_assign(network, Generator{seed, rng}).first;
  }
  return it->second.rng;
}

void AdWorker::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (stopping_) break;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    busy_ = true;
    lock.unlock();
    job(*this);
    job = nullptr;  // what it holds goes on this thread, before the main thread is told
    lock.lock();
    busy_ = false;
    if (jobs_.empty()) idle_.notify_all();
  }
  idle_.notify_all();
}

}  // namespace eng::sdk
