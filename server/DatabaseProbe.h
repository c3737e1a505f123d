#pragma once
// DatabaseProbe: whether the account database answers, for the readiness endpoint. A
// PostgreSQL database is asked (`SELECT 1`) once a second on a thread and a connection of
// the probe's own, so the server loop never waits for a database that is slow or gone:
// Reachable() reads the last answer. A SQLite file is on this machine and always answers.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace gb::server {

class DatabaseProbe {
 public:
  // `database`: what --db names. The store was just opened on it, so it counts as
  // reachable until the first answer.
  explicit DatabaseProbe(const std::string& database, double every_seconds = 1.0);
  ~DatabaseProbe();
  DatabaseProbe(const DatabaseProbe&) = delete;
  DatabaseProbe& operator=(const DatabaseProbe&) = delete;

  bool Reachable() const { return reachable_.load(); }

 private:
  void Loop(const std::string& url);

  double every_;
  std::atomic<bool> reachable_{true};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace gb::server
