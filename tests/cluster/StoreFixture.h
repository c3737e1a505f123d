#pragma once
// A fresh account store of either kind for one test: a SQLite file in the temporary
// folder, or a schema of its own in the executable's PostgreSQL (skipped, saying why,
// where PostgreSQL cannot run). Raw SQL reaches the same database, to look behind the store.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "server/AccountService.h"

namespace gb::test {

enum class StoreKind { Sqlite, Postgres };
std::string StoreName(const ::testing::TestParamInfo<StoreKind>& info);

class StoreFixture : public ::testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::unique_ptr<server::AccountService> Open() const { return server::AccountService::Open(target, "1.10"); }
  // Runs a statement; the first column of the first row as text ("" when none).
  std::string Sql(const std::string& sql) const;

  std::string target;  // what --db would be given
};

}  // namespace gb::test
