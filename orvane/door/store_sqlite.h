// The store in one SQLite file: write-ahead logging, the file's write lock
// taken at a transaction's start.
#pragma once

#include <memory>
#include <string>

#include "orvane/door/store_backend.h"

namespace orv::store_db {

// Opens (or makes) `file`; throws StoreError "store FILE: reason" for one
// that cannot be opened or is damaged.
std::unique_ptr<Backend> OpenSqlite(const std::string& file);

}  // namespace orv::store_db
