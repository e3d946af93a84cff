// The store's SQLite connection: one file, write-ahead logging, one table per
// store, and transactions that wait for another node's a bounded time while
// the session is supervised. Internal to the door API.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace orv::store_db {

// How long a transaction waits for another node's before it gives up.
inline constexpr int kMostWaitMs = 30000;

// One prepared statement, finalized when it goes.
class Statement {
 public:
  Statement(sqlite3* db, const std::string& file, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  Statement& Bind(int index, std::string_view text);
  Statement& BindBlob(int index, std::string_view bytes);
  Statement& Bind(int index, int64_t value);
  // True while there is a row; throws StoreError on a failure.
  bool Step();
  std::string Text(int column) const;
  int64_t Int(int column) const;

 private:
  sqlite3* db_;
  const std::string& file_;
  bool stepped_ = false;  // a row was read: a busy answer is no longer retried
  sqlite3_stmt* stmt_ = nullptr;
};

class Connection {
 public:
  // Opens (or makes) the file; throws StoreError "store FILE: reason" when it
  // cannot be used.
  explicit Connection(std::string file);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  const std::string& File() const { return file_; }
  sqlite3* Handle() const { return db_; }
  void Exec(std::string_view sql);
  // `fn` inside one write transaction: committed whole when it returns,
  // rolled back when it throws. Waits for another node's transaction up to
  // kMostWaitMs, supervising the session meanwhile; with `wait` false a busy
  // store answers false at once and nothing runs.
  bool Transaction(const std::function<void()>& fn, bool wait = true);
  bool InTransaction() const { return depth_ > 0; }
  [[noreturn]] void Fail(std::string_view what) const;

 private:
  std::string file_;
  sqlite3* db_ = nullptr;
  int depth_ = 0;
};

// The table of a store: names are letters, digits, '_', '-' and '.', 1 to 64.
std::optional<std::string> TableName(std::string_view store_name);

}  // namespace orv::store_db
