#pragma once
// StepPool: steps the clients of a headless match on several threads. Run(count, job)
// calls job(0) .. job(count - 1), each exactly once, spread over the workers and the
// calling thread, and returns when all are done. Each client is touched by one thread at a
// time; what clients share (the loopback network) locks itself.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace gb::app {

class StepPool {
 public:
  // `threads` counts the calling thread: 4 makes three workers.
  explicit StepPool(int threads);
  ~StepPool();
  StepPool(const StepPool&) = delete;
  StepPool& operator=(const StepPool&) = delete;

  void Run(int count, const std::function<void(int)>& job);

 private:
  void Work();
  void Drain(std::unique_lock<std::mutex>& lock);

  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  const std::function<void(int)>* job_ = nullptr;
  int count_ = 0;
  int next_ = 0;
  int running_ = 0;
  unsigned generation_ = 0;
  bool stopping_ = false;
};

}  // namespace gb::app
