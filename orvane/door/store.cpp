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
  store_db::Statement get(db_->Handle(), db_->File(),
                          Sql("SELECT value FROM @ WHERE key=?", table_));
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
    store_db::Statement remove(db_->Handle(), db_->File(),
                               Sql("DELETE FROM @ WHERE key=?", table_));
    remove.Bind(1, key);
    remove.Step();
    had = sqlite3_changes(db_->Handle()) > 0;
  });
  return had;
}

std::vector<std::string> StoreRecords::Keys(std::string_view prefix) const {
  // Key order is byte order; the prefix as the range of keys from it to the
  // first key past all that start with it, so no byte is a pattern.
  std::string past(prefix);
  while (!past.empty() && static_cast<unsigned char>(past.back()) == 0xff) past.pop_back();
  if (!past.empty()) past.back() = static_cast<char>(past.back() + 1);
  store_db::Statement keys(
      db_->Handle(), db_->File(),
      Sql(past.empty() ? "SELECT key FROM @ WHERE key >= ? ORDER BY key"
                       : "SELECT key FROM @ WHERE key >= ? AND key < ? ORDER BY key",
          table_));
  keys.Bind(1, prefix);
  if (!past.empty()) keys.Bind(2, past);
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
