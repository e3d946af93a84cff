// Updates per second through orv::Store of 25 nodes at once, on one key and
// on a key each, beside SQLite's own single-process loop doing the same
// read-and-write transaction on the same kind of file, as ratios; then the
// same on a PostgreSQL server of the benchmark's own (a Unix socket) beside
// libpq's own loop of the same statements.
//   store_bench [--updates N]   (each node's updates; 2000 unless given)
#include <libpq-fe.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "orvane/door/store.h"
#include "tests/support/pg_server.h"
#include "tests/support/process_runner.h"

namespace {

// The multi-node runs fork this many processes. It also scales the single-process runs in main,
// each of which does a fifth of the updates these nodes do together.
constexpr int kNodes = 25;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A missing value counts as 0, so the first update of a key stores "1" and a counter ends equal to
// the number of updates applied to it. The raw loops and the Store runs share this function, which
// keeps the arithmetic the same on both sides of a ratio.
std::string Add(std::optional<std::string> v) {
  return std::to_string((v ? std::atoll(v->c_str()) : 0) + 1);
}

// SQLite alone: one connection, the statements prepared once.
double SqliteLoop(const std::string& file, int updates) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  // The table has to exist before the two prepares below, since SQLite compiles a statement
  // against the current schema. In WAL mode, synchronous=NORMAL does not sync the log at every
  // commit.
  sqlite3_exec(db,
               "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
               "CREATE TABLE t(key TEXT PRIMARY KEY, value BLOB NOT NULL)",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* get = nullptr;
  sqlite3_stmt* put = nullptr;
  sqlite3_prepare_v2(db, "SELECT value FROM t WHERE key='n'", -1, &get, nullptr);
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO t(key, value) VALUES('n', ?)", -1, &put, nullptr);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < updates; ++i) {
    // IMMEDIATE takes the write lock before the read, so the value read cannot be changed by
    // another writer before COMMIT.
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    std::optional<std::string> value;
    // The column pointer is valid only until the statement is stepped again or reset, so the text
    // is copied into the string before the reset below.
    if (sqlite3_step(get) == SQLITE_ROW)
      value = reinterpret_cast<const char*>(sqlite3_column_text(get, 0));
    sqlite3_reset(get);
    const std::string next = Add(value);
    // The binding outlives this pass, while `next` does not; SQLITE_TRANSIENT makes SQLite keep
    // its own copy.
    sqlite3_bind_text(put, 1, next.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(put);
    sqlite3_reset(put);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
  const double seconds = Seconds(start);
  sqlite3_finalize(get);
  sqlite3_finalize(put);
  sqlite3_close(db);
  return updates / seconds;
}

// PostgreSQL alone: one connection, the statements prepared once, the same
// transaction (no lock: one process has nobody to wait for).
double PostgresLoop(const std::string& url, int updates) {
  PGconn* db = PQconnectdb(url.c_str());
  PQclear(PQexec(db, "CREATE TABLE t(key BYTEA PRIMARY KEY, value BYTEA NOT NULL)"));
  PQclear(PQprepare(db, "get", "SELECT value FROM t WHERE key='n'", 0, nullptr));
  PQclear(PQprepare(db, "put",
                    "INSERT INTO t(key, value) VALUES('n', $1) ON CONFLICT(key) DO UPDATE SET "
                    "value=excluded.value",
                    0, nullptr));
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < updates; ++i) {
    PQclear(PQexec(db, "BEGIN"));
    // The last argument asks for binary results. In text form a BYTEA holding "5" would by default
    // come back as "\x35", which Add would read as 0, and the counter would never pass 1.
    PGresult* got = PQexecPrepared(db, "get", 0, nullptr, nullptr, nullptr, 1);
    std::optional<std::string> value;
    if (PQntuples(got) == 1) value = std::string(PQgetvalue(got, 0, 0), PQgetlength(got, 0, 0));
    PQclear(got);
    const std::string next = Add(value);
    const char* values[] = {next.c_str()};
    // Binary parameters need an explicit length, because libpq does not look for a terminating
    // zero in them.
    const int lengths[] = {static_cast<int>(next.size())};
    const int formats[] = {1};
    PQclear(PQexecPrepared(db, "put", 1, values, lengths, formats, 1));
    PQclear(PQexec(db, "COMMIT"));
  }
  const double seconds = Seconds(start);
  PQfinish(db);
  return updates / seconds;
}

// `nodes` processes, each `updates` Updates on one key or its own.
double StoreNodes(const std::string& file, int nodes, int updates, bool one_key) {
  // This handle is dropped at the end of the statement, before the clock starts and before any
  // fork. Each child opens its own, since a database connection must not be carried across a fork.
  orv::Store::Open(file, "bench");
  const auto start = std::chrono::steady_clock::now();
  std::vector<pid_t> pids;
  for (int n = 0; n < nodes; ++n) {
    const pid_t pid = fork();
    if (pid == 0) {
      orv::Store store = orv::Store::Open(file, "bench");
      const std::string key = one_key ? "n" : "n" + std::to_string(n);
      for (int i = 0; i < updates; ++i) store.UpdateText(key, Add);
      // _exit leaves without flushing stdio. Table rows still buffered in the parent when it forks
      // would otherwise be printed again by each child.
      _exit(0);
    }
    pids.push_back(pid);
  }
  // The clock stops when the last child has ended, so the time includes forking and each child's
  // Open as well as its updates.
  for (const pid_t pid : pids) waitpid(pid, nullptr, 0);
  const double seconds = Seconds(start);
  const orv::Store store = orv::Store::Open(file, "bench");
  const std::string check = one_key ? "n" : "n0";
  // With 25 nodes and 2000 updates, the shared key must hold 50000. With a key each, only "n0" is
  // checked, and it must hold 2000.
  const long long want = one_key ? static_cast<long long>(nodes) * updates : updates;
  if (std::atoll(store.GetText(check).value_or("0").c_str()) != want) {
    std::fprintf(stderr, "store_bench: lost updates\n");
    std::exit(1);
  }
  return static_cast<double>(nodes) * updates / seconds;
}

}  // namespace

int main(int argc, char** argv) {
  int updates = 2000;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--updates") == 0) updates = std::atoi(argv[i + 1]);
  }
  orv::test::TempDir dir;
  // By default this is 2000 * 25 / 5 = 10000 updates, the same as the one-node run. Every run gets
  // a fresh file, because the check in StoreNodes expects counters that started from nothing.
  const double sqlite = SqliteLoop(dir / "sqlite.db", updates * kNodes / 5);
  const double one = StoreNodes(dir / "one.db", 1, updates * kNodes / 5, true);
  const double shared = StoreNodes(dir / "shared.db", kNodes, updates, true);
  const double distinct = StoreNodes(dir / "distinct.db", kNodes, updates, false);
  std::printf("%-44s %12s %8s\n", "updates per second", "per second", "ratio");
  std::printf("%-44s %12.0f %8.2f\n", "SQLite's own loop, one process", sqlite, 1.0);
  std::printf("%-44s %12.0f %8.2f\n", "Store::Update, one node", one, one / sqlite);
  std::printf("%-44s %12.0f %8.2f\n", "Store::Update, 25 nodes on one key", shared,
              shared / sqlite);
  std::printf("%-44s %12.0f %8.2f\n", "Store::Update, 25 nodes on a key each", distinct,
              distinct / sqlite);

  orv::test::PgServer server;
  if (!server.Start()) {
    // Without a server the SQLite figures still stand, so the program ends with success.
    std::printf("PostgreSQL: not measured (%s)\n", server.Why().c_str());
    return 0;
  }
  for (const char* name : {"loop", "one", "shared", "distinct"}) {
    if (!server.CreateDatabase(name)) {
      std::fprintf(stderr, "store_bench: %s\n", server.Why().c_str());
      return 1;
    }
  }
  // These ratios are taken against libpq's loop, not SQLite's, so the two halves of the table have
  // separate baselines.
  const double pg = PostgresLoop(server.Url("loop"), updates * kNodes / 5);
  const double pg_one = StoreNodes(server.Url("one"), 1, updates * kNodes / 5, true);
  const double pg_shared = StoreNodes(server.Url("shared"), kNodes, updates, true);
  const double pg_distinct = StoreNodes(server.Url("distinct"), kNodes, updates, false);
  std::printf("%-44s %12.0f %8.2f\n", "PostgreSQL's own loop, one process", pg, 1.0);
  std::printf("%-44s %12.0f %8.2f\n", "Store::Update on PostgreSQL, one node", pg_one, pg_one / pg);
  std::printf("%-44s %12.0f %8.2f\n", "Store::Update on PostgreSQL, 25 nodes, one key", pg_shared,
              pg_shared / pg);
  std::printf("%-44s %12.0f %8.2f\n", "Store::Update on PostgreSQL, 25 nodes, a key each",
              pg_distinct, pg_distinct / pg);
  return 0;
}
