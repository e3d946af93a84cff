// orv::Store: records by key shared by every node of a door, in one SQLite
// file (write-ahead logging) or on a PostgreSQL server, with a table per
// store. Keys are text, values
// bytes (std::string holds any bytes); Update and Transaction happen whole or
// not at all, and a node killed inside one leaves the store as before it.
//
//   orv::Store wall = door.OpenStore("wall");
//   wall.UpdateText("count", [](std::optional<std::string> n) {
//     return std::to_string(n ? std::stoll(*n) + 1 : 1);
//   });
#pragma once

#include <fmt/format.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "orvane/door/store_error.h"

namespace orv {

namespace store_db {
class Connection;
}

using Bytes = std::string;

// The calls on a store, inside or outside a transaction.
class StoreRecords {
 public:
  std::optional<Bytes> Get(std::string_view key) const;
  // Text: the value as it was put; nothing when the key has none.
  std::optional<std::string> GetText(std::string_view key) const { return Get(key); }
  void Put(std::string_view key, std::string_view value);
  void PutText(std::string_view key, std::string_view text) { Put(key, text); }
  // {fmt}-style fields: PutFields("top", "{}|{}", name, score).
  template <typename... Args>
  void PutFields(std::string_view key, fmt::format_string<Args...> format, Args&&... args) {
    Put(key, fmt::format(format, std::forward<Args>(args)...));
  }
  // True when the key had a value.
  bool Remove(std::string_view key);
  // The keys that start with `prefix`, in key (byte) order.
  std::vector<std::string> Keys(std::string_view prefix = {}) const;

 protected:
  StoreRecords(std::shared_ptr<store_db::Connection> db, std::string table)
      : db_(std::move(db)), table_(std::move(table)) {}
  std::shared_ptr<store_db::Connection> db_;
  std::string table_;
};

class Store : public StoreRecords {
 public:
  // The store `name` (letters, digits, '_', '-', '.') in the SQLite file
  // `file`, or on the server a "postgresql://" URL names, made when missing.
  // Throws StoreError, one line "store FILE: reason" (a URL shown without
  // its password), for a file that cannot be opened or is damaged, a server
  // it cannot reach, a URL with a password, or a bad name.
  static Store Open(const std::string& file, std::string_view name);
  // ORVSTORE.DB in `directory`, unless --store or ORVANE_STORE names the
  // file or the server.
  static std::string DefaultFile(const std::string& directory);

  // fn(the value now, nothing when none) answers the value to keep, nothing
  // to remove it; read and write are one transaction. Answers what it kept.
  std::optional<Bytes> Update(std::string_view key,
                              const std::function<std::optional<Bytes>(std::optional<Bytes>)>& fn);
  std::optional<std::string> UpdateText(
      std::string_view key,
      const std::function<std::optional<std::string>(std::optional<std::string>)>& fn) {
    return Update(key, fn);
  }
  // fn(records) inside one transaction: all its changes kept when it
  // returns, none when it throws (the exception goes on). A wait for another
  // node's transaction supervises the session and gives up (StoreError)
  // after 30 seconds.
  void Transaction(const std::function<void(StoreRecords&)>& fn);

  // The file, or the server's URL without any password.
  const std::string& File() const;
  const std::string& Name() const { return name_; }

 private:
  Store(std::shared_ptr<store_db::Connection> db, std::string table, std::string name)
      : StoreRecords(std::move(db), std::move(table)), name_(std::move(name)) {}
  std::string name_;
};

}  // namespace orv
