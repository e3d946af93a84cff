#include "orvane/door/store.h"

#include <sqlite3.h>

#include <cstdlib>

#include "orvane/door/store_db.h"

namespace orv {
namespace {

std::string Sql(std::string_view pattern, const std::string& table) {
  std::string sql(pattern);
  const size_t at = sql.find('@');
  if (at != std::string::npos) sql.replace(at, 1, table);
  return sql;
}

}  // namespace

std::optional<Bytes> StoreRecords::Get(std::string_view key) const {
  store_db::Statement get(db_->Handle(), db_->File(), Sql("SELECT value FROM @ WHERE key=?", table_));
  get.Bind(1, key);
  if (!get.Step()) return std::nullopt;
  return get.Text(0);
}

void StoreRecords::Put(std::string_view key, std::string_view value) {
  db_->Transaction([&] {
    store_db::Statement put(db_->Handle(), db_->File(),
                            Sql("INSERT OR REPLACE INTO @(key, value) VALUES(?, ?)", table_));
    put.Bind(1, key).BindBlob(2, value);
    put.Step();
  });
}

bool StoreRecords::Remove(std::string_view key) {
  bool had = false;
  db_->Transaction([&] {
    store_db::Statement remove(db_->Handle(), db_->File(), Sql("DELETE FROM @ WHERE key=?", table_));
    remove.Bind(1, key);
    remove.Step();
    had = sqlite3_changes(db_->Handle()) > 0;
  });
  return had;
}

std::vector<std::string> StoreRecords::Keys(std::string_view prefix) const {
  // Key order is byte order (BINARY); the prefix compared as bytes, not LIKE.
  store_db::Statement keys(db_->Handle(), db_->File(),
                           Sql("SELECT key FROM @ WHERE substr(key, 1, ?) = ? ORDER BY key", table_));
  keys.Bind(1, static_cast<int64_t>(prefix.size())).Bind(2, prefix);
  std::vector<std::string> found;
  while (keys.Step()) found.push_back(keys.Text(0));
  return found;
}

Store Store::Open(const std::string& file, std::string_view name) {
  const std::optional<std::string> table = store_db::TableName(name);
  if (!table) {
    throw StoreError("store " + file + ": \"" + std::string(name) +
                     "\" is no store name (letters, digits, '_', '-', '.')");
  }
  auto db = std::make_shared<store_db::Connection>(file);
  db->Exec(Sql("CREATE TABLE IF NOT EXISTS @(key TEXT PRIMARY KEY, value BLOB NOT NULL)", *table));
  return Store(std::move(db), *table, std::string(name));
}

std::string Store::DefaultFile(const std::string& directory) {
  if (const char* file = std::getenv("ORVANE_STORE"); file != nullptr && *file != 0) return file;
  return (directory.empty() ? std::string(".") : directory) + "/ORVSTORE.DB";
}

std::optional<Bytes> Store::Update(
    std::string_view key, const std::function<std::optional<Bytes>(std::optional<Bytes>)>& fn) {
  std::optional<Bytes> kept;
  db_->Transaction([&] {
    kept = fn(Get(key));
    if (kept) {
      Put(key, *kept);
    } else {
      Remove(key);
    }
  });
  return kept;
}

void Store::Transaction(const std::function<void(StoreRecords&)>& fn) {
  db_->Transaction([&] { fn(*this); });
}

const std::string& Store::File() const {
  return db_->File();
}

}  // namespace orv
