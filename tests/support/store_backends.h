// The store's two databases as a test parameter: the same test on an SQLite
// file and on a PostgreSQL server the test program starts once and shares,
// each test in a fresh database of its own.
//
//   INSTANTIATE_TEST_SUITE_P(Backends, MyTest, StoreBackends(), StoreBackendName);
//   if (!StoreWhere(GetParam(), dir_, &where, &why)) GTEST_SKIP() << why;
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/pg_server.h"
#include "tests/support/process_runner.h"

namespace orv::test {

enum class StoreBackend { kSqlite, kPostgres };

inline auto StoreBackends() {
  return ::testing::Values(StoreBackend::kSqlite, StoreBackend::kPostgres);
}
std::string StoreBackendName(const ::testing::TestParamInfo<StoreBackend>& info);

// A fresh store's place: ORVSTORE.DB in `dir`, or a URL of a new database on
// the shared server. False with `why` when there is no server to run on.
bool StoreWhere(StoreBackend backend, const TempDir& dir, std::string* where, std::string* why);
// The server StoreWhere uses (started at its first use), or nullptr.
PgServer* SharedPgServer(std::string* why);

}  // namespace orv::test
