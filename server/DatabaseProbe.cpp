/*
 * Asks a PostgreSQL database the same small question over and over on a background thread, and
 * keeps the outcome in atomics that other threads read without waiting. Loop stamps askedAt before
 * a question and clears it afterwards, so Reachable can say no while one is still hanging. For
 * other databases no thread starts and `reachable` keeps its initial true.
 */
#include "server/DatabaseProbe.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "common/Log.h"
#include "server/PgConnection.h"

namespace gb::server {
namespace {

using Clock = std::chrono::steady_clock;

std::int64_t Now() { return Clock::now().time_since_epoch().count(); }

}  // namespace

// Shared by the probe and its thread. The mutex guards `stopping` and the wait on `wake`; the
// atomics are read without it.
struct DatabaseProbe::State {
  double every = 1.0;
  std::atomic<bool> reachable{true};
  // When the open question was asked (steady clock ticks), 0 while none is open.
  std::atomic<std::int64_t> askedAt{0};
  std::atomic<int> answers{0};
  std::mutex mutex;
  std::condition_variable wake;
  bool stopping = false;
};

DatabaseProbe::DatabaseProbe(const std::string& database, double every_seconds) : state_(std::make_shared<State>()) {
  state_->every = every_seconds;
  if (IsPostgresUrl(database)) {
    thread_ = std::thread([state = state_, url = WithConnectTimeout(database)] { Loop(state, url); });
  }
}

DatabaseProbe::~DatabaseProbe() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(state_->mutex);
    // Set under the mutex, so the loop cannot miss the wake-up between testing the flag and going
    // to sleep.
    state_->stopping = true;
  }
  state_->wake.notify_all();
  // Every question is bounded (the connection's time-out, ExecWithin), so this ends soon.
  thread_.join();
}

bool DatabaseProbe::Reachable() const {
  // Loaded once, because the thread may set it to 0 between the test and the subtraction. A
  // question open for 3.5 s gives false even if the last answer was good.
  const std::int64_t asked = state_->askedAt.load();
  if (asked != 0) {
    const std::chrono::duration<double> open = Clock::duration(Now() - asked);
    if (open.count() > kAnswerWithin) return false;
  }
  return state_->reachable.load();
}

int DatabaseProbe::Answers() const { return state_->answers.load(); }

std::string DatabaseProbe::WithConnectTimeout(const std::string& url) {
  const std::string bound = std::to_string(static_cast<int>(kAnswerWithin));
  const std::size_t at = url.find("connect_timeout=");
  if (at == std::string::npos)
    return url + (url.find('?') == std::string::npos ? "?" : "&") + "connect_timeout=" + bound;
  // A longer wait, or none at all (0), is held to the probe's bound.
  const std::size_t from = at + std::string("connect_timeout=").size();
  const std::size_t to = url.find('&', from);
  const std::string given = url.substr(from, to == std::string::npos ? std::string::npos : to - from);
  const int seconds = std::atoi(given.c_str());
  // A value of 2 is kept; 10, 0 or text that is no number becomes 3, and the parameters after it
  // stay.
  if (seconds > 0 && seconds <= static_cast<int>(kAnswerWithin)) return url;
  return url.substr(0, from) + bound + (to == std::string::npos ? "" : url.substr(to));
}

void DatabaseProbe::Loop(const std::shared_ptr<State>& state, const std::string& url) {
  std::unique_ptr<PgConnection> db;
  std::unique_lock lock(state->mutex);
  while (!state->stopping) {
    // Released while asking, so the destructor can set `stopping` without waiting for the
    // database.
    lock.unlock();
    state->askedAt = Now();
    // A lost connection is made again at the next question.
    std::string error;
    if (!db) db = PgConnection::Open(url, error);
    bool answered = db != nullptr;
    if (db) {
      std::optional<PgResult> r = db->ExecWithin("SELECT 1", kAnswerWithin);
      // One more try after a reconnect, so a dropped connection alone does not count as an
      // unreachable database.
      if (r && !r->Ok() && db->Reconnected()) r = db->ExecWithin("SELECT 1", kAnswerWithin);
      answered = r && r->Ok();
      if (!r) {
        error = "no answer in " + std::to_string(static_cast<int>(kAnswerWithin)) + " s";
        db.reset();  // its question is still open: the next one gets a connection of its own
      } else if (!answered) {
        error = r->Error();
      }
    }
    state->askedAt = 0;
    ++state->answers;
    // exchange returns the previous value, so only a change is logged: failed, failed, answered
    // gives two lines.
    if (state->reachable.exchange(answered) != answered) {
      if (answered) {
        log::Info("The account database answers again");
      } else {
        log::Warning("The account database does not answer: {}", error);
      }
    }
    lock.lock();
    // The pause starts after the answer, so questions do not pile up on a slow database. The
    // predicate ends it at once on a stop and ignores spurious wake-ups.
    state->wake.wait_for(lock, std::chrono::duration<double>(state->every), [&] { return state->stopping; });
  }
}

}  // namespace gb::server
