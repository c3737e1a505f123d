/*
 * Passes one job at a time to a worker thread through pending_: Start() sets it under the mutex,
 * Work() clears it once the job returns, and Start(), Wait() and the destructor block until it is
 * clear.
 */
#include "app/client/BackgroundStep.h"

namespace gb {

// thread_ is the last member declared, so the mutex, conditions and flags exist before Work()
// runs.
BackgroundStep::BackgroundStep() : thread_([this] { Work(); }) {}

BackgroundStep::~BackgroundStep() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return !pending_; });
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void BackgroundStep::Start(std::function<void()> job) {
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [this] { return !pending_; });
  job_ = std::move(job);
  pending_ = true;
  lock.unlock();
  wake_.notify_one();
}

void BackgroundStep::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [this] { return !pending_; });
}

bool BackgroundStep::Busy() {
  std::lock_guard<std::mutex> lock(mutex_);
  return pending_;
}

void BackgroundStep::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return pending_ || stopping_; });
    if (stopping_ && !pending_) return;
    std::function<void()> job = std::move(job_);
    // Unlocked while the job runs, so Busy() can answer meanwhile.
    lock.unlock();
    job();
    lock.lock();
    pending_ = false;
    done_.notify_all();
  }
}

}  // namespace gb
