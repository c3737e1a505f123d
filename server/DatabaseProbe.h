#pragma once
// DatabaseProbe: whether the account database answers, for the readiness endpoint. A
// PostgreSQL database is asked (`SELECT 1`) once a second on a thread and a connection of
// the probe's own, so the server loop never waits for a database that is slow or gone:
// Reachable() reads the last answer. Every question is bounded by kAnswerWithin (the
// connection's time-out, the answer's): a database that takes the connection and stops
// answering is not ready, and a stopping server does not wait on it. A SQLite file is on
// this machine and always answers.
#include <memory>
#include <string>
#include <thread>

namespace gb::server {

class DatabaseProbe {
 public:
  static constexpr double kAnswerWithin = 3.0;

  // `database`: what --db names. The store was just opened on it, so it counts as
  // reachable until the first answer.
  explicit DatabaseProbe(const std::string& database, double every_seconds = 1.0);
  ~DatabaseProbe();
  DatabaseProbe(const DatabaseProbe&) = delete;
  DatabaseProbe& operator=(const DatabaseProbe&) = delete;

  bool Reachable() const;
  // Questions answered, well or not, since the start (none for a SQLite file).
  int Answers() const;

  // The probe's own connection: the URI with a connect time-out of at most kAnswerWithin,
  // so a host that takes the connection and never answers costs one bounded wait.
  static std::string WithConnectTimeout(const std::string& url);

 private:
  struct State;
  static void Loop(const std::shared_ptr<State>& state, const std::string& url);

  std::shared_ptr<State> state_;
  std::thread thread_;
};

}  // namespace gb::server
