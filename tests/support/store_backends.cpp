#include "tests/support/store_backends.h"

#include <unistd.h>

#include <cstdlib>

namespace orv::test {
namespace {

PgServer*& Shared() {
  static PgServer* server = nullptr;
  return server;
}

pid_t& SharedOwner() {
  static pid_t owner = 0;
  return owner;
}

// At the program's end the server goes, but not with a forked child's exit.
void StopShared() {
  if (getpid() == SharedOwner()) delete Shared();
  Shared() = nullptr;
}

}  // namespace

std::string StoreBackendName(const ::testing::TestParamInfo<StoreBackend>& info) {
  return info.param == StoreBackend::kSqlite ? "SQLite" : "PostgreSQL";
}

PgServer* SharedPgServer(std::string* why) {
  if (Shared() == nullptr) {
    Shared() = new PgServer;
    SharedOwner() = getpid();
    std::atexit(StopShared);
  }
  if (!Shared()->Start()) {
    *why = Shared()->Why();
    // Installed and still not running is a fault, not a machine without it.
    if (Shared()->Installed()) ADD_FAILURE() << *why;
    return nullptr;
  }
  return Shared();
}

bool StoreWhere(StoreBackend backend, const TempDir& dir, std::string* where, std::string* why) {
  if (backend == StoreBackend::kSqlite) {
    *where = dir / "ORVSTORE.DB";
    return true;
  }
  PgServer* server = SharedPgServer(why);
  if (server == nullptr) return false;
  static int made = 0;
  const std::string name = "t" + std::to_string(getpid()) + "_" + std::to_string(++made);
  if (!server->CreateDatabase(name)) {
    *why = "could not make a database: " + server->Why();
    ADD_FAILURE() << *why;
    return false;
  }
  *where = server->Url(name);
  return true;
}

}  // namespace orv::test
