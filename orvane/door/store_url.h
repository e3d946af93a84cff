// A server's URL as messages show it, and whether it carries a password:
// the password belongs in libpq's own ~/.pgpass, PGPASSFILE or PGPASSWORD,
// never on a command line or in a log.
#pragma once

#include <string>
#include <string_view>

namespace orv::store_db {

// `where` with any password taken out ("user:secret@" as "user@", a
// password= parameter dropped); a file is shown as it is.
std::string Shown(std::string_view where);
// True when the URL gives a password, even an empty one.
bool HasPassword(std::string_view url);

}  // namespace orv::store_db
