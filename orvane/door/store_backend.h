// What a store's database gives the store and the node calls: statements
// with bound parameters and rows, and a write transaction tried one short
// wait at a time. One implementation per database (store_sqlite.cpp,
// store_pg.cpp), chosen once when the connection opens. Internal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace orv::store_db {

// The SQL the two databases write differently; all else is shared
// (store_sql.h). Parameters are written "?" for both.
struct Dialect {
  const char* text;     // keys and names, compared in byte order
  const char* bytes;    // a value of any bytes
  const char* integer;  // 64 bits
  const char* id;       // a key counting up by itself, in insertion order
  size_t most_name;     // the bytes of a table's name the database keeps (0: any)
};

// One statement's parameters and rows.
class Rows {
 public:
  virtual ~Rows() = default;
  virtual void BindText(int index, std::string_view text) = 0;
  virtual void BindBytes(int index, std::string_view bytes) = 0;
  virtual void Bind(int index, int64_t value) = 0;
  // True while there is a row; throws StoreError on a failure.
  virtual bool Step() = 0;
  virtual std::string Text(int column) const = 0;
  virtual int64_t Int(int column) const = 0;
  // Rows the statement changed.
  virtual int64_t Changed() const = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual const Dialect& Sql() const = 0;
  virtual std::unique_ptr<Rows> Prepare(std::string_view sql) = 0;
  virtual void Exec(std::string_view sql) = 0;
  // Opens a write transaction holding `scope`'s lock, waiting at most about
  // `try_ms` for another node's; false when that one still holds it. With a
  // `key`, one that changes only that key: a database that can lets other
  // keys' transactions go on meanwhile.
  virtual bool TryBegin(std::string_view scope, std::string_view key, int try_ms) = 0;
  // Inside a transaction opened for one key, the lock TryBegin takes for
  // `key` too (no key: the whole scope's), waiting for it up to kMostWaitMs.
  virtual void Widen(std::string_view scope, std::string_view key) = 0;
  // False when the commit must be tried again (another node reading).
  virtual bool Commit() = 0;
  virtual void Rollback() noexcept = 0;
  // Seconds by the clock every node of this database counts by: the server's
  // on a server (the boards' machines may differ), this machine's on a file.
  virtual int64_t Now() const = 0;
  // The connection to a server went and is not made again yet.
  virtual bool Lost() const = 0;
};

}  // namespace orv::store_db
