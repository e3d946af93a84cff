#include "orvane/door/store_pg.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>
#include <utility>
#include <vector>

#include "orvane/door/store_db.h"
#include "orvane/door/store_error.h"

namespace orv::store_db {
namespace {

// Keys, names and values as BYTEA: byte order and any bytes, whatever the
// database's encoding (a caller's name is CP437).
constexpr Dialect kPostgres{"BYTEA", "BYTEA", "BIGINT",
                            "BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY", 63};
constexpr Oid kByteaOid = 17;
constexpr Oid kInt8Oid = 20;
// A server that does not answer at all is given up after this long.
constexpr const char* kConnectSeconds = "10";

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// libpq's messages end in a newline and may go on over several: one line.
std::string OneLine(const char* message) {
  std::string line;
  bool space = false;
  for (const char* p = message; p != nullptr && *p != 0; ++p) {
    if (*p == '\n' || *p == '\r' || *p == '\t' || *p == ' ') {
      space = !line.empty();
      continue;
    }
    if (space) line += ' ';
    space = false;
    line += *p;
  }
  return line.empty() ? "no answer from the server" : line;
}

std::string StateOf(const PGresult* r) {
  const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
  return state == nullptr ? std::string() : state;
}

// The shared SQL's "?" as libpq's "$1", "$2", ... (none stands in a quoted
// name).
std::string Numbered(std::string_view sql) {
  std::string out;
  int n = 0;
  bool quoted = false;
  for (const char c : sql) {
    if (c == '"') quoted = !quoted;
    if (c == '?' && !quoted) {
      out += '$' + std::to_string(++n);
    } else {
      out += c;
    }
  }
  return out;
}

// A lock's number on the server (FNV-1a): two that meet only wait for each
// other, never share records.
uint64_t LockHash(std::string_view scope, std::string_view key = {}) {
  uint64_t h = 14695981039346656037ull;
  const auto add = [&h](std::string_view bytes) {
    for (const char c : bytes) {
      h ^= static_cast<unsigned char>(c);
      h *= 1099511628211ull;
    }
  };
  add(scope);
  add(std::string_view("\0", 1));
  add(key);
  return h;
}

// The locks a transaction holds to its end. Without a key: its scope's,
// alone. With one: the scope's shared with the other keys' transactions, and
// the key's own (a lock of two numbers, apart from the scopes' of one).
std::string ScopeLock(std::string_view scope, bool shared) {
  return std::string(shared ? "SELECT pg_advisory_xact_lock_shared("
                            : "SELECT pg_advisory_xact_lock(") +
         std::to_string(static_cast<int64_t>(LockHash(scope))) + ")";
}
std::string KeyLock(std::string_view scope, std::string_view key) {
  const uint64_t own = LockHash(scope, key);
  return "SELECT pg_advisory_xact_lock(" + std::to_string(static_cast<int32_t>(own >> 32)) + ", " +
         std::to_string(static_cast<int32_t>(own & 0xffffffffu)) + ")";
}
std::string LockSql(std::string_view scope, std::string_view key) {
  if (key.empty()) return ScopeLock(scope, false);
  return ScopeLock(scope, true) + "; " + KeyLock(scope, key);
}

class PgBackend : public Backend {
 public:
  PgBackend(const std::string& url, std::string shown) : shown_(std::move(shown)) {
    // The URL's own connect_timeout wins: it comes after.
    const char* keys[] = {"connect_timeout", "fallback_application_name", "dbname", nullptr};
    const char* values[] = {kConnectSeconds, "orvane-door", url.c_str(), nullptr};
    conn_ = PQconnectdbParams(keys, values, 1);
    if (conn_ == nullptr) Fail("out of memory");
    if (PQstatus(conn_) != CONNECTION_OK) {
      const std::string reason = OneLine(PQerrorMessage(conn_));
      PQfinish(conn_);
      conn_ = nullptr;
      Fail(reason);
    }
    // The server's notices ("already exists, skipping") are nobody's business
    // on the caller's screen.
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
    MeasureClock();
  }
  ~PgBackend() override {
    // A forked node drops its parent's connection without ending it.
    if (getpid() != owner_ && conn_ != nullptr) close(PQsocket(conn_));
    PQfinish(conn_);
  }

  const Dialect& Sql() const override { return kPostgres; }
  std::unique_ptr<Rows> Prepare(std::string_view sql) override;

  void Exec(std::string_view sql) override {
    const std::string text(sql);
    for (int tries = 0;; ++tries) {
      Result r(PQexec(Conn(), text.c_str()), PQclear);
      const ExecStatusType status = PQresultStatus(r.get());
      if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
      // Nodes making the same table at once: the one that lost sees it there
      // when it tries again.
      const std::string state = StateOf(r.get());
      const bool made_meanwhile = state == "23505" || state == "42P07" || state == "42710";
      if (!made_meanwhile || in_tx_ || tries >= 5) Fail(r.get());
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  // The store's own lock (or its key's), held to the transaction's end: two
  // nodes never both read and then both write the same. The server waits
  // `try_ms` for it at most.
  bool TryBegin(std::string_view scope, std::string_view key, int try_ms) override {
    const std::string sql = "BEGIN; SET LOCAL lock_timeout = '" + std::to_string(try_ms) + "ms'; " +
                            LockSql(scope, key) + "; SET LOCAL lock_timeout = 0";
    Result r(PQexec(Conn(), sql.c_str()), PQclear);
    if (PQresultStatus(r.get()) == PGRES_COMMAND_OK) {
      in_tx_ = true;
      return true;
    }
    const bool busy = StateOf(r.get()) == "55P03";
    if (!busy) {
      const std::string reason = Reason(r.get());
      EndOnServer();
      Fail(reason);
    }
    EndOnServer();
    return false;
  }
  void Widen(std::string_view scope, std::string_view key) override {
    const std::string sql = "SET LOCAL lock_timeout = '" + std::to_string(kMostWaitMs) + "ms'; " +
                            (key.empty() ? ScopeLock(scope, false) : KeyLock(scope, key)) +
                            "; SET LOCAL lock_timeout = 0";
    Result r(PQexec(Conn(), sql.c_str()), PQclear);
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) Fail(r.get());
  }
  bool Commit() override {
    Result r(PQexec(Conn(), "COMMIT"), PQclear);
    in_tx_ = false;
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) Fail(r.get());
    // A transaction a failed statement spoiled is rolled back by its COMMIT.
    if (std::strcmp(PQcmdStatus(r.get()), "COMMIT") != 0)
      Fail("the transaction failed on the server and was rolled back");
    return true;
  }
  void Rollback() noexcept override {
    in_tx_ = false;
    EndOnServer();
  }

  // The connection, made again when the server went away and came back,
  // unless a transaction was open on the one lost: its end is the caller's.
  PGconn* Conn() {
    if (PQstatus(conn_) == CONNECTION_OK && !lost_) return conn_;
    if (in_tx_) Fail("the server went away in the middle of a transaction: none of it was kept");
    PQreset(conn_);
    if (PQstatus(conn_) != CONNECTION_OK) Fail(OneLine(PQerrorMessage(conn_)));
    lost_ = false;
    MeasureClock();
    return conn_;
  }
  bool Lost() const override { return lost_ || PQstatus(conn_) != CONNECTION_OK; }
  int64_t Now() const override { return static_cast<int64_t>(std::time(nullptr)) + clock_ahead_; }
  [[noreturn]] void Fail(const std::string& what) const {
    throw StoreError("store " + shown_ + ": " + what);
  }
  [[noreturn]] void Fail(const PGresult* r) { Fail(Reason(r)); }
  // A failure's line. One the server did not answer (libpq's own, without a
  // state) means the connection is gone, whatever libpq's status says yet.
  std::string Reason(const PGresult* r) {
    if (StateOf(r).empty()) lost_ = true;
    return OneLine(PQresultErrorMessage(r));
  }

 private:
  // Whatever is open on the server is ended without it.
  void EndOnServer() noexcept {
    if (conn_ == nullptr || PQstatus(conn_) != CONNECTION_OK) return;
    if (PQtransactionStatus(conn_) == PQTRANS_IDLE) return;
    PQclear(PQexec(conn_, "ROLLBACK"));
  }

  // How far the server's clock is ahead of this machine's, once per connection.
  void MeasureClock() {
    Result r(PQexec(conn_, "SELECT extract(epoch FROM clock_timestamp())::bigint"), PQclear);
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK || PQntuples(r.get()) != 1) Fail(r.get());
    clock_ahead_ = std::atoll(PQgetvalue(r.get(), 0, 0)) - static_cast<int64_t>(std::time(nullptr));
  }

  std::string shown_;
  PGconn* conn_ = nullptr;
  int64_t clock_ahead_ = 0;
  bool lost_ = false;
  pid_t owner_ = getpid();
  bool in_tx_ = false;
};

// The parameters go as bytes (binary), the rows come back as bytes.
class PgRows : public Rows {
 public:
  PgRows(PgBackend& db, std::string_view sql) : db_(db), sql_(Numbered(sql)) {}

  void BindText(int index, std::string_view text) override { Set(index, text, kByteaOid); }
  void BindBytes(int index, std::string_view bytes) override { Set(index, bytes, kByteaOid); }
  void Bind(int index, int64_t value) override {
    std::string bytes(8, '\0');
    for (int i = 0; i < 8; ++i)
      bytes[i] = static_cast<char>(static_cast<uint64_t>(value) >> (56 - 8 * i));
    Set(index, bytes, kInt8Oid);
  }

  bool Step() override {
    if (!result_) Run();
    return ++row_ < PQntuples(result_.get());
  }
  std::string Text(int column) const override {
    return std::string(PQgetvalue(result_.get(), row_, column),
                       static_cast<size_t>(PQgetlength(result_.get(), row_, column)));
  }
  int64_t Int(int column) const override {
    const auto* p = reinterpret_cast<const unsigned char*>(PQgetvalue(result_.get(), row_, column));
    const int size = PQgetlength(result_.get(), row_, column);
    uint64_t value = size > 0 && (p[0] & 0x80) ? ~uint64_t{0} : 0;
    for (int i = 0; i < size; ++i) value = (value << 8) | p[i];
    return static_cast<int64_t>(value);
  }
  int64_t Changed() const override { return result_ ? std::atoll(PQcmdTuples(result_.get())) : 0; }

 private:
  void Set(int index, std::string_view bytes, Oid type) {
    const size_t at = static_cast<size_t>(index - 1);
    if (values_.size() <= at) {
      values_.resize(at + 1);
      types_.resize(at + 1, kByteaOid);
    }
    values_[at].assign(bytes.data(), bytes.size());
    types_[at] = type;
  }
  void Run() {
    const int n = static_cast<int>(values_.size());
    std::vector<const char*> values(values_.size());
    std::vector<int> lengths(values_.size()), formats(values_.size(), 1);
    for (size_t i = 0; i < values_.size(); ++i) {
      values[i] = values_[i].data();
      lengths[i] = static_cast<int>(values_[i].size());
    }
    result_.reset(PQexecParams(db_.Conn(), sql_.c_str(), n, types_.data(), values.data(),
                               lengths.data(), formats.data(), 1));
    const ExecStatusType status = PQresultStatus(result_.get());
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
      const std::string reason = db_.Reason(result_.get());
      result_.reset();
      db_.Fail(reason);
    }
  }

  PgBackend& db_;
  std::string sql_;
  std::vector<std::string> values_;
  std::vector<Oid> types_;
  Result result_{nullptr, PQclear};
  int row_ = -1;
};

std::unique_ptr<Rows> PgBackend::Prepare(std::string_view sql) {
  return std::make_unique<PgRows>(*this, sql);
}

}  // namespace

std::unique_ptr<Backend> OpenPostgres(const std::string& url, const std::string& shown) {
  // libpq's own reading of it too: a password however it is written.
  char* error = nullptr;
  PQconninfoOption* options = PQconninfoParse(url.c_str(), &error);
  bool password = false;
  for (PQconninfoOption* o = options; o != nullptr && o->keyword != nullptr; ++o) {
    if (std::strcmp(o->keyword, "password") == 0 && o->val != nullptr) password = true;
  }
  PQconninfoFree(options);
  // Its reason may quote the URL, password and all.
  PQfreemem(error);
  if (options == nullptr) throw StoreError("store " + shown + ": not a URL libpq can read");
  if (password) {
    throw StoreError("store " + shown +
                     ": a password in the URL is refused; give it in ~/.pgpass, PGPASSFILE or "
                     "PGPASSWORD");
  }
  return std::make_unique<PgBackend>(url, shown);
}

}  // namespace orv::store_db
