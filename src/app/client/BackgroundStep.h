#pragma once
// BackgroundStep: runs one job at a time on a thread of its own, so the window thread
// does its own frame meanwhile. Start(job) hands the job over (after the last one has
// finished) and returns at once; Wait() returns when it has run. What the job touches
// must not be touched by the caller until Wait() returned (the bots' clients); what both
// sides share locks itself (the loopback network).
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace gb {

class BackgroundStep {
 public:
  BackgroundStep();
  ~BackgroundStep();
  BackgroundStep(const BackgroundStep&) = delete;
  BackgroundStep& operator=(const BackgroundStep&) = delete;

  void Start(std::function<void()> job);
  void Wait();
  bool Busy();

 private:
  void Work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::function<void()> job_;
  bool pending_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace gb
