// The store's server backend of a door linked wholly static: libpq has no
// static form to link, so such a door keeps its store in a file.
#include "orvane/door/store_error.h"
#include "orvane/door/store_pg.h"

namespace orv::store_db {

std::unique_ptr<Backend> OpenPostgres(const std::string&, const std::string& shown) {
  throw StoreError("store " + shown +
                   ": this door was linked wholly static, without a PostgreSQL client; link it "
                   "the usual way to keep its store on a server");
}

}  // namespace orv::store_db
