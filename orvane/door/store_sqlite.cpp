#include "orvane/door/store_sqlite.h"

#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <thread>
#include <utility>

#include "orvane/door/store_db.h"
#include "orvane/door/store_error.h"

namespace orv::store_db {
namespace {

// Any other statement waits this long: only a node's recovery of the log
// after another was killed holds it.
constexpr int kStatementMs = 5000;

// Between two tries at a store another node holds in a way SQLite's own
// wait does not cover (many nodes opening a new file, a log's recovery).
constexpr auto kRetryPause = std::chrono::milliseconds(10);

constexpr Dialect kSqlite{"TEXT", "BLOB", "INTEGER", "INTEGER PRIMARY KEY AUTOINCREMENT", 0};

bool Busy(int rc) {
  return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}

bool PastMostWait(std::chrono::steady_clock::time_point start) {
  return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(kMostWaitMs);
}

// The check's first finding, on one line.
std::string FirstProblem(const std::string& report) {
  size_t start = 0;
  for (;;) {
    const size_t end = report.find('\n', start);
    const std::string line = report.substr(start, end == std::string::npos ? end : end - start);
    if (line.rfind("***", 0) != 0 || end == std::string::npos) return line;
    start = end + 1;
  }
}

class SqliteRows : public Rows {
 public:
  SqliteRows(sqlite3* db, const std::string& file, std::string_view sql) : db_(db), file_(file) {
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
      const int rc =
          sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
      if (rc == SQLITE_OK) return;
      const std::string reason = sqlite3_errmsg(db_);
      sqlite3_finalize(stmt_);
      stmt_ = nullptr;
      if (!Busy(rc) || PastMostWait(start)) throw StoreError("store " + file_ + ": " + reason);
      std::this_thread::sleep_for(kRetryPause);
    }
  }
  ~SqliteRows() override { sqlite3_finalize(stmt_); }

  void BindBytes(int index, std::string_view bytes) override {
    // A zero-length blob, not NULL, for an empty value.
    sqlite3_bind_blob(stmt_, index, bytes.empty() ? "" : bytes.data(),
                      static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
  }
  void BindText(int index, std::string_view text) override {
    // An empty text, not NULL.
    sqlite3_bind_text(stmt_, index, text.empty() ? "" : text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
  }
  void Bind(int index, int64_t value) override { sqlite3_bind_int64(stmt_, index, value); }

  bool Step() override {
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
      const int rc = sqlite3_step(stmt_);
      if (rc == SQLITE_ROW) {
        stepped_ = true;
        return true;
      }
      if (rc == SQLITE_DONE) {
        changed_ = sqlite3_changes(db_);
        return false;
      }
      // Outside a transaction and before its first row the statement is whole
      // by itself: it is tried again from its start.
      if (!Busy(rc) || stepped_ || !sqlite3_get_autocommit(db_) || PastMostWait(start)) {
        throw StoreError("store " + file_ + ": " + sqlite3_errmsg(db_));
      }
      sqlite3_reset(stmt_);
      std::this_thread::sleep_for(kRetryPause);
    }
  }
  std::string Text(int column) const override {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
    const int size = sqlite3_column_bytes(stmt_, column);
    return bytes == nullptr ? std::string() : std::string(bytes, static_cast<size_t>(size));
  }
  int64_t Int(int column) const override { return sqlite3_column_int64(stmt_, column); }
  int64_t Changed() const override { return changed_; }

 private:
  sqlite3* db_;
  const std::string& file_;
  bool stepped_ = false;  // a row was read: a busy answer is no longer retried
  int64_t changed_ = 0;
  sqlite3_stmt* stmt_ = nullptr;
};

class SqliteBackend : public Backend {
 public:
  explicit SqliteBackend(std::string file) : file_(std::move(file)) {
    const int rc =
        sqlite3_open_v2(file_.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
      const std::string reason = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
      sqlite3_close(db_);
      db_ = nullptr;
      throw StoreError("store " + file_ + ": " + reason);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kStatementMs);
    try {
      // The first read of the file: a damaged or foreign one is refused here.
      Exec("PRAGMA journal_mode=WAL");
      Exec("PRAGMA synchronous=NORMAL");
      SqliteRows check(db_, file_, "PRAGMA quick_check(1)");
      if (check.Step() && check.Text(0) != "ok")
        Fail("damaged (" + FirstProblem(check.Text(0)) + ")");
    } catch (...) {
      sqlite3_close(db_);
      db_ = nullptr;
      throw;
    }
  }
  ~SqliteBackend() override { sqlite3_close(db_); }

  const Dialect& Sql() const override { return kSqlite; }
  std::unique_ptr<Rows> Prepare(std::string_view sql) override {
    return std::make_unique<SqliteRows>(db_, file_, sql);
  }

  void Exec(std::string_view sql) override {
    const std::string text(sql);
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
      char* error = nullptr;
      const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error);
      std::string reason = error != nullptr ? error : sqlite3_errstr(rc);
      sqlite3_free(error);
      if (rc == SQLITE_OK) return;
      // Outside a transaction (making the tables) another node may be writing.
      if (!Busy(rc) || !sqlite3_get_autocommit(db_) || PastMostWait(start)) Fail(reason);
      SuperviseWait();
      std::this_thread::sleep_for(kRetryPause);
    }
  }

  // The file's write lock taken at the start, whatever the key: two nodes
  // never both read and then both write. SQLite sleeps up to `try_ms` before
  // answering busy.
  bool TryBegin(std::string_view, std::string_view, int try_ms) override {
    sqlite3_busy_timeout(db_, try_ms);
    const int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(db_, kStatementMs);
    if (rc == SQLITE_OK) return true;
    if (!Busy(rc)) Fail(sqlite3_errmsg(db_));
    return false;
  }
  bool Lost() const override { return false; }
  int64_t Now() const override { return static_cast<int64_t>(std::time(nullptr)); }
  // The file's lock is all of it already.
  void Widen(std::string_view, std::string_view) override {}
  bool Commit() override {
    const int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return true;
    if (!Busy(rc)) Fail(sqlite3_errmsg(db_));
    return false;
  }
  void Rollback() noexcept override {
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw StoreError("store " + file_ + ": " + what);
  }
  std::string file_;
  sqlite3* db_ = nullptr;
};

}  // namespace

std::unique_ptr<Backend> OpenSqlite(const std::string& file) {
  return std::make_unique<SqliteBackend>(file);
}

}  // namespace orv::store_db
