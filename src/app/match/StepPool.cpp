/*
 * Hands out job indices under one mutex to the workers and the caller; a generation counter tells
 * sleeping workers that a new batch has begun.
 */
#include "app/match/StepPool.h"

namespace gb::app {

StepPool::StepPool(int threads) {
  for (int i = 1; i < threads; ++i) workers_.emplace_back([this] { Work(); });
}

StepPool::~StepPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : workers_) t.join();
}

// Enters and leaves with the lock held and drops it only around the job, so the counters change
// only under the mutex.
void StepPool::Drain(std::unique_lock<std::mutex>& lock) {
  while (next_ < count_) {
    const int i = next_++;
    ++running_;
    lock.unlock();
    (*job_)(i);
    lock.lock();
    --running_;
  }
  if (running_ == 0) done_.notify_all();
}

void StepPool::Work() {
  unsigned seen = 0;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
    if (stopping_) return;
    seen = generation_;
    Drain(lock);
  }
}

void StepPool::Run(int count, const std::function<void(int)>& job) {
  std::unique_lock<std::mutex> lock(mutex_);
  job_ = &job;
  count_ = count;
  next_ = 0;
  ++generation_;
  wake_.notify_all();
  Drain(lock);
  // Handing out the last index is not enough: a worker may still be inside its job.
  done_.wait(lock, [&] { return next_ >= count_ && running_ == 0; });
  job_ = nullptr;
}

}  // namespace gb::app
