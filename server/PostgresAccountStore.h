#pragma once
// PostgresAccountStore: accounts in a PostgreSQL database that the servers of a cluster
// share (`--db postgresql://USER@HOST:PORT/DB`). A known token's login is one round trip
// (an update that returns the account); a new account is a second (an insert that a
// concurrent first login of the same token turns into the update).
#include <memory>
#include <string>

#include "server/AccountService.h"
#include "server/PgConnection.h"

namespace gb::server {

class PostgresAccountStore final : public AccountService {
 public:
  static std::unique_ptr<AccountService> Open(const std::string& url, std::string server_version);
  ~PostgresAccountStore() override;

  std::int64_t AccountCount() override;

 protected:
  Outcome Login(const std::vector<std::uint8_t>& hash, const std::string& nickname, const std::string& platform,
                bool may_create, StoredAccount& account) override;
  Outcome Find(const std::vector<std::uint8_t>& hash, StoredAccount& account) override;

 private:
  PostgresAccountStore(std::unique_ptr<PgConnection> db, std::string server_version);
  bool Prepare();
  // Runs a prepared statement, once more on a fresh connection when the old one was lost.
  PgResult Run(const std::string& name, const std::vector<PgParam>& params);
  static void ReadRow(const PgResult& r, StoredAccount& account);

  std::unique_ptr<PgConnection> db_;
};

}  // namespace gb::server
