// The store on a PostgreSQL server (libpq): a table per store with keys and
// values as BYTEA (byte order, any bytes), a transaction holding a lock of
// its store's own on the server, rolled back by the server when the door
// goes mid-way.
#pragma once

#include <memory>
#include <string>

#include "orvane/door/store_backend.h"

namespace orv::store_db {

// Connects to the server `url` names; `shown` is the URL without any
// password, for messages. Throws StoreError "store URL: reason"; a URL that
// libpq reads a password from is refused before any connection. A door
// linked wholly static has no client (store_no_server.cpp): every URL is
// refused there.
std::unique_ptr<Backend> OpenPostgres(const std::string& url, const std::string& shown);

}  // namespace orv::store_db
