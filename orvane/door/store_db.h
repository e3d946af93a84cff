// The store's connection: an SQLite file, or a PostgreSQL server named by a
// URL; one table per store, and transactions that wait for another node's a
// bounded time while the session is supervised. Internal to the door API.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orvane/door/store_backend.h"

namespace orv::store_db {

// How long a transaction waits for another node's before it gives up.
inline constexpr int kMostWaitMs = 30000;
// A key wait's look does not try a lost server more often: a machine that
// does not answer holds each try up to the connect timeout.
inline constexpr int kLookAgainSeconds = 15;

// True for "postgresql://..." and "postgres://...": a server, not a file.
bool IsServerUrl(std::string_view where);

// One statement on a connection's database (`where` is the name its errors
// carry, the backend's own).
class Statement {
 public:
  Statement(Backend* db, const std::string& where, std::string_view sql);
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  Statement& Bind(int index, std::string_view text);
  Statement& BindBlob(int index, std::string_view bytes);
  Statement& Bind(int index, int64_t value);
  // True while there is a row; throws StoreError on a failure.
  bool Step();
  std::string Text(int column) const;
  int64_t Int(int column) const;
  int64_t Changed() const;

 private:
  std::unique_ptr<Rows> rows_;
};

class Connection {
 public:
  // Opens (or makes) the file, or connects to the server; throws StoreError
  // "store WHERE: reason" when it cannot be used. `scope` names what a
  // transaction locks on a server (a store's table, the node tables).
  explicit Connection(std::string where, std::string scope = {});
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // The file, or the server's URL without any password: for messages.
  const std::string& File() const { return where_; }
  Backend* Handle() const { return db_.get(); }
  const Dialect& Sql() const { return db_->Sql(); }
  // Seconds by the clock all nodes of the store count by (the heartbeat's).
  int64_t Now() const { return db_->Now(); }
  void Exec(std::string_view sql);
  // `fn` inside one write transaction: committed whole when it returns,
  // rolled back when it throws. Waits for another node's transaction up to
  // kMostWaitMs, supervising the session meanwhile; with `wait` false a busy
  // store answers false at once and nothing runs, and a server gone away is
  // looked for again only every kLookAgainSeconds.
  bool Transaction(const std::function<void()>& fn, bool wait = true);
  // The same for a transaction that changes only `key` of the scope's table.
  void Transaction(std::string_view key, const std::function<void()>& fn);
  bool InTransaction() const { return depth_ > 0; }
  [[noreturn]] void Fail(std::string_view what) const;

 private:
  bool Run(std::string_view key, const std::function<void()>& fn, bool wait);

  std::string where_;
  std::string scope_;
  std::unique_ptr<Backend> db_;
  int depth_ = 0;
  std::chrono::steady_clock::time_point next_look_{};
  // What the open transaction holds: the whole scope, or these keys of it.
  bool whole_ = false;
  std::vector<std::string> keys_;
};

// The table of a store: names are letters, digits, '_', '-' and '.', 1 to 64.
std::optional<std::string> TableName(std::string_view store_name);

// While another node holds the store: carrier, time, the sysop's keys. An end
// that comes meanwhile is raised here, outside the database's own calls.
void SuperviseWait();

}  // namespace orv::store_db
