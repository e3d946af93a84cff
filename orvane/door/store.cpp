#include "orvane/door/store.h"

#include <cstdlib>

#include "orvane/door/store_db.h"
#include "orvane/door/store_sql.h"
#include "orvane/door/store_url.h"
#include "orvane/doorkit/core/door_options.h"

namespace orv {

using store_sql::On;

std::optional<Bytes> StoreRecords::Get(std::string_view key) const {
  store_db::Statement get(db_->Handle(), db_->File(), On(store_sql::kGet, table_));
  get.Bind(1, key);
  if (!get.Step()) return std::nullopt;
  return get.Text(0);
}

void StoreRecords::Put(std::string_view key, std::string_view value) {
  db_->Transaction(key, [&] {
    store_db::Statement put(db_->Handle(), db_->File(), On(store_sql::kPut, table_));
    put.Bind(1, key).BindBlob(2, value);
    put.Step();
  });
}

bool StoreRecords::Remove(std::string_view key) {
  bool had = false;
  db_->Transaction(key, [&] {
    store_db::Statement remove(db_->Handle(), db_->File(), On(store_sql::kRemove, table_));
    remove.Bind(1, key);
    remove.Step();
    had = remove.Changed() > 0;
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
      On(past.empty() ? store_sql::kKeysFrom : store_sql::kKeysBetween, table_));
  keys.Bind(1, prefix);
  if (!past.empty()) keys.Bind(2, past);
  std::vector<std::string> found;
  while (keys.Step()) found.push_back(keys.Text(0));
  return found;
}

Store Store::Open(const std::string& file, std::string_view name) {
  const std::optional<std::string> table = store_db::TableName(name);
  if (!table) {
    throw StoreError("store " + store_db::Shown(file) + ": \"" + std::string(name) +
                     "\" is no store name (letters, digits, '_', '-', '.')");
  }
  auto db = std::make_shared<store_db::Connection>(file, *table);
  // A server keeps only so many bytes of a table's name: a longer one would
  // be cut, and two stores could meet in one table.
  const size_t most = db->Sql().most_name;
  if (most != 0 && table->size() - 2 > most) {
    db->Fail("\"" + std::string(name) + "\" is too long a store name for the server (at most " +
             std::to_string(most - (table->size() - 2 - name.size())) + " characters)");
  }
  db->Exec(store_sql::CreateStore(db->Sql(), *table));
  return Store(std::move(db), *table, std::string(name));
}

std::string Store::DefaultFile(const std::string& directory) {
  // The command line wins over the environment.
  if (!Options().store.empty()) return Options().store;
  if (const char* file = std::getenv("ORVANE_STORE"); file != nullptr && *file != 0) return file;
  return (directory.empty() ? std::string(".") : directory) + "/ORVSTORE.DB";
}

std::optional<Bytes> Store::Update(
    std::string_view key, const std::function<std::optional<Bytes>(std::optional<Bytes>)>& fn) {
  std::optional<Bytes> kept;
  db_->Transaction(key, [&] {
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
