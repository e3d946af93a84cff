/*
 * Runs the store's statements and transactions on whichever backend the location picks: a server
 * URL opens PostgreSQL, anything else is taken as an SQLite file. A Statement passes its binds,
 * steps and reads on to the backend's Rows. Both Transaction forms go through Run, which takes the
 * lock in short tries with supervision between them, calls the function, then commits, or rolls
 * back on a throw. A transaction inside another joins the open one, so only the outermost call
 * begins and ends anything on the database.
 */
#include "orvane/door/store_db.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "orvane/door/session_end.h"
#include "orvane/door/store_error.h"
#include "orvane/door/store_pg.h"
#include "orvane/door/store_url.h"
#include "orvane/door/store_sqlite.h"
#include "orvane/doorkit/supervision/output_wait.h"

namespace orv::store_db {
namespace {

// One try at the write lock: the database waits this long at most before
// answering busy, then the session is looked after and it tries again.
constexpr int kTryMs = 50;

bool PastMostWait(std::chrono::steady_clock::time_point start) {
  return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(kMostWaitMs);
}

}  // namespace

bool IsServerUrl(std::string_view where) {
  return where.starts_with("postgresql://") || where.starts_with("postgres://");
}

void SuperviseWait() {
  if (!session_end::InRun() || session_end::Ended()) return;
  SuperviseOutputWait();
  if (session_end::Ended()) session_end::ThrowEnded();
}

Statement::Statement(Backend* db, const std::string&, std::string_view sql)
    : rows_(db->Prepare(sql)) {}

Statement& Statement::Bind(int index, std::string_view text) {
  rows_->BindText(index, text);
  return *this;
}

Statement& Statement::BindBlob(int index, std::string_view bytes) {
  rows_->BindBytes(index, bytes);
  return *this;
}

Statement& Statement::Bind(int index, int64_t value) {
  rows_->Bind(index, value);
  return *this;
}

// Nothing runs on the database before the first Step, so a write needs one too, and Changed has
// its count only after it.
bool Statement::Step() {
  return rows_->Step();
}

std::string Statement::Text(int column) const {
  return rows_->Text(column);
}

int64_t Statement::Int(int column) const {
  return rows_->Int(column);
}

int64_t Statement::Changed() const {
  return rows_->Changed();
}

Connection::Connection(std::string where, std::string scope) : scope_(std::move(scope)) {
  if (IsServerUrl(where)) {
    // Set before the password check, because Fail puts where_ in its message.
    where_ = Shown(where);
    if (HasPassword(where)) {
      Fail("a password in the URL is refused; give it in ~/.pgpass, PGPASSFILE or PGPASSWORD");
    }
    db_ = OpenPostgres(where, where_);
  } else {
    where_ = std::move(where);
    db_ = OpenSqlite(where_);
  }
}

void Connection::Fail(std::string_view what) const {
  throw StoreError("store " + where_ + ": " + std::string(what));
}

void Connection::Exec(std::string_view sql) {
  db_->Exec(sql);
}

bool Connection::Transaction(const std::function<void()>& fn, bool wait) {
  return Run({}, fn, wait);
}

void Connection::Transaction(std::string_view key, const std::function<void()>& fn) {
  Run(key, fn, true);
}

bool Connection::Run(std::string_view key, const std::function<void()>& fn, bool wait) {
  if (depth_ > 0) {
    // Part of the transaction already open, its locks widened to what this
    // part changes (a transaction inside an Update's function).
    if (!whole_ && (key.empty() || std::find(keys_.begin(), keys_.end(), key) == keys_.end())) {
      // Widened before it is noted, so a failed lock is not taken for held. With "a" open, a part
      // on "b" locks "b" and keys_ becomes a, b; a later part on either locks nothing more.
      db_->Widen(scope_, key);
      if (key.empty()) {
        whole_ = true;
      } else {
        keys_.emplace_back(key);
      }
    }
    // There is no savepoint: a throw here undoes nothing by itself, the outermost call rolls back
    // the whole.
    fn();
    return true;
  }
  const auto start = std::chrono::steady_clock::now();
  if (!wait && db_->Lost() && start < next_look_) return false;
  try {
    while (!db_->TryBegin(scope_, key, kTryMs)) {
      if (!wait) return false;
      if (PastMostWait(start))
        Fail("busy: another node held it for " + std::to_string(kMostWaitMs / 1000) + " seconds");
      SuperviseWait();
    }
  } catch (const StoreError&) {
    // Counted from before the try: one that failed after 10 seconds leaves 5 in which looks answer
    // false at once.
    if (!wait && db_->Lost()) next_look_ = start + std::chrono::seconds(kLookAgainSeconds);
    throw;
  }
  ++depth_;
  whole_ = key.empty();
  keys_.assign(1, std::string(key));
  try {
    fn();
    // A busy commit leaves the transaction open, so only the commit is repeated, never fn. The
    // limit still counts from `start`, the wait for the lock and fn's own time included.
    while (!db_->Commit()) {
      if (PastMostWait(start)) Fail("busy: the commit waited too long");
    }
  } catch (...) {
    --depth_;
    db_->Rollback();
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
  // The quotes let '-' and '.' stand in a table name, and no allowed character can close them:
  // scores becomes "store:scores".
  return "\"store:" + std::string(store_name) + "\"";
}

}  // namespace orv::store_db
