#include "server/DatabaseProbe.h"

#include <chrono>
#include <memory>

#include "common/Log.h"
#include "server/PgConnection.h"

namespace gb::server {

DatabaseProbe::DatabaseProbe(const std::string& database, double every_seconds) : every_(every_seconds) {
  if (IsPostgresUrl(database)) thread_ = std::thread([this, database] { Loop(database); });
}

DatabaseProbe::~DatabaseProbe() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void DatabaseProbe::Loop(const std::string& url) {
  std::unique_ptr<PgConnection> db;
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    lock.unlock();
    // A lost connection is made again at the next question.
    std::string error;
    if (!db) db = PgConnection::Open(url, error);
    bool answered = db != nullptr;
    if (db) {
      PgResult r = db->Exec("SELECT 1");
      if (!r.Ok() && db->Reconnected()) r = db->Exec("SELECT 1");
      answered = r.Ok();
      if (!answered) error = r.Error();
    }
    if (reachable_.exchange(answered) != answered) {
      if (answered) {
        log::Info("The account database answers again");
      } else {
        log::Warning("The account database does not answer: {}", error);
      }
    }
    lock.lock();
    wake_.wait_for(lock, std::chrono::duration<double>(every_), [this] { return stopping_; });
  }
}

}  // namespace gb::server
