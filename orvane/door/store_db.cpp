#include "orvane/door/store_db.h"

#include <sqlite3.h>

#include <chrono>
#include <thread>
#include <utility>

#include "orvane/door/session_end.h"
#include "orvane/door/store_error.h"
#include "orvane/doorkit/supervision/output_wait.h"

namespace orv::store_db {
namespace {

// One try at the write lock: SQLite sleeps this long at most before answering
// busy, then the session is looked after and it tries again.
constexpr int kTryMs = 50;
// Any other statement waits this long: only a node's recovery of the log
// after another was killed holds it.
constexpr int kStatementMs = 5000;

bool Busy(int rc) {
  return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}

// Between two tries at a store another node holds in a way SQLite's own
// wait does not cover (many nodes opening a new file, a log's recovery).
constexpr auto kRetryPause = std::chrono::milliseconds(10);

bool PastMostWait(std::chrono::steady_clock::time_point start) {
  return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(kMostWaitMs);
}

// While another node holds the store: carrier, time, the sysop's keys. An end
// that comes meanwhile is raised here, outside SQLite.
void SuperviseWait() {
  if (!session_end::InRun() || session_end::Ended()) return;
  SuperviseOutputWait();
  if (session_end::Ended()) session_end::ThrowEnded();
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

}  // namespace

Statement::Statement(sqlite3* db, const std::string& file, std::string_view sql)
    : db_(db), file_(file) {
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

Statement::~Statement() {
  sqlite3_finalize(stmt_);
}

Statement& Statement::Bind(int index, std::string_view text) {
  // An empty text, not NULL.
  sqlite3_bind_text(stmt_, index, text.empty() ? "" : text.data(), static_cast<int>(text.size()),
                    SQLITE_TRANSIENT);
  return *this;
}

Statement& Statement::BindBlob(int index, std::string_view bytes) {
  // A zero-length blob, not NULL, for an empty value.
  sqlite3_bind_blob(stmt_, index, bytes.empty() ? "" : bytes.data(), static_cast<int>(bytes.size()),
                    SQLITE_TRANSIENT);
  return *this;
}

Statement& Statement::Bind(int index, int64_t value) {
  sqlite3_bind_int64(stmt_, index, value);
  return *this;
}

bool Statement::Step() {
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
      stepped_ = true;
      return true;
    }
    if (rc == SQLITE_DONE) return false;
    // Outside a transaction and before its first row the statement is whole
    // by itself: it is tried again from its start.
    if (!Busy(rc) || stepped_ || !sqlite3_get_autocommit(db_) || PastMostWait(start)) {
      throw StoreError("store " + file_ + ": " + sqlite3_errmsg(db_));
    }
    sqlite3_reset(stmt_);
    std::this_thread::sleep_for(kRetryPause);
  }
}

std::string Statement::Text(int column) const {
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
  const int size = sqlite3_column_bytes(stmt_, column);
  return bytes == nullptr ? std::string() : std::string(bytes, static_cast<size_t>(size));
}

int64_t Statement::Int(int column) const {
  return sqlite3_column_int64(stmt_, column);
}

Connection::Connection(std::string file) : file_(std::move(file)) {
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
    Statement check(db_, file_, "PRAGMA quick_check(1)");
    if (check.Step() && check.Text(0) != "ok")
      Fail("damaged (" + FirstProblem(check.Text(0)) + ")");
  } catch (...) {
    sqlite3_close(db_);
    db_ = nullptr;
    throw;
  }
}

Connection::~Connection() {
  sqlite3_close(db_);
}

void Connection::Fail(std::string_view what) const {
  throw StoreError("store " + file_ + ": " + std::string(what));
}

void Connection::Exec(std::string_view sql) {
  const std::string text(sql);
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    char* error = nullptr;
    const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error);
    std::string reason = error != nullptr ? error : sqlite3_errstr(rc);
    sqlite3_free(error);
    if (rc == SQLITE_OK) return;
    // Outside a transaction (making the tables) another node may be writing.
    if (!Busy(rc) || depth_ > 0 || PastMostWait(start)) Fail(reason);
    SuperviseWait();
    std::this_thread::sleep_for(kRetryPause);
  }
}

bool Connection::Transaction(const std::function<void()>& fn, bool wait) {
  if (depth_ > 0) {
    // Part of the transaction already open.
    fn();
    return true;
  }
  // The write lock taken at the start: two nodes never both read and then
  // both write.
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    sqlite3_busy_timeout(db_, kTryMs);
    const int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(db_, kStatementMs);
    if (rc == SQLITE_OK) break;
    if (!Busy(rc)) Fail(sqlite3_errmsg(db_));
    if (!wait) return false;
    if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(kMostWaitMs))
      Fail("busy: another node held it for " + std::to_string(kMostWaitMs / 1000) + " seconds");
    SuperviseWait();
  }
  ++depth_;
  try {
    fn();
    for (;;) {
      const int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
      if (rc == SQLITE_OK) break;
      if (!Busy(rc) ||
          std::chrono::steady_clock::now() - start > std::chrono::milliseconds(kMostWaitMs))
        Fail(sqlite3_errmsg(db_));
    }
  } catch (...) {
    --depth_;
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  --depth_;
  return true;
}

std::optional<std::string> TableName(std::string_view store_name) {
  if (store_name.empty() || store_name.size() > 64) return std::nullopt;
  for (const char c : store_name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-' || c == '.';
    if (!ok) return std::nullopt;
  }
  return "\"store:" + std::string(store_name) + "\"";
}

}  // namespace orv::store_db
