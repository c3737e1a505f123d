#pragma once
// SqliteAccountStore: the accounts of one server in a SQLite file beside it (WAL, one
// transaction per change). The embedded default of `gasbound play` and `gasbound match`.
#include <memory>
#include <string>

#include "server/AccountService.h"

struct sqlite3;
struct sqlite3_stmt;

namespace gb::server {

class SqliteAccountStore final : public AccountService {
 public:
  // ":memory:" for a store that lives as long as the object.
  static std::unique_ptr<AccountService> Open(const std::string& path, std::string server_version);
  ~SqliteAccountStore() override;

  std::int64_t AccountCount() override;

 protected:
  Outcome Login(const std::vector<std::uint8_t>& hash, const std::string& nickname, const std::string& platform,
                bool may_create, StoredAccount& account) override;
  Outcome Find(const std::vector<std::uint8_t>& hash, StoredAccount& account) override;

 private:
  SqliteAccountStore(sqlite3* db, std::string path, std::string server_version);
  bool Prepare();
  bool CheckSchemaVersion();
  bool LoadSalt();
  bool Exec(const char* sql);
  bool ReadRow(StoredAccount& account);

  sqlite3* db_;
  std::string path_;
  sqlite3_stmt* find_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* touch_ = nullptr;
  sqlite3_stmt* count_ = nullptr;
};

}  // namespace gb::server
