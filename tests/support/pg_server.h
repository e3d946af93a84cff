// A PostgreSQL server of a test's own: initdb and pg_ctl in a temporary
// directory (as the unprivileged user "nobody" when the test runs as root),
// listening on a Unix socket in that directory only, stopped at the end even
// when the test fails.
//
//   PgServer server;
//   if (!server.Start()) GTEST_SKIP() << server.Why();
//   orv::Store wall = orv::Store::Open(server.Url(), "wall");
#pragma once

#include <string>

#include "tests/support/process_runner.h"

namespace orv::test {

class PgServer {
 public:
  enum class Auth {
    kTrust,     // any local connection is let in
    kPassword,  // the user's password (scram-sha-256), Password()
  };
  explicit PgServer(Auth auth = Auth::kTrust);
  // A forked child going leaves its parent's server running.
  ~PgServer() { Stop(); }
  PgServer(const PgServer&) = delete;
  PgServer& operator=(const PgServer&) = delete;

  // The directory of initdb, pg_ctl and postgres; empty when none is installed.
  static std::string Binaries();
  // Makes the cluster at the first start, then starts it; false with Why()
  // when it cannot (no server installed: Installed() is false).
  bool Start();
  // Stops it at once (as a crash or a machine gone would): the server rolls
  // back every open transaction at its next start. Start() brings it back.
  void Stop();
  bool Running() const { return running_; }
  bool Installed() const { return !Binaries().empty(); }
  const std::string& Why() const { return why_; }

  // postgresql:// URL of `database` on the socket, the user without password.
  std::string Url(const std::string& database = "postgres") const;
  const std::string& SocketDir() const { return dir_.Path(); }
  std::string User() const { return "orvane"; }
  std::string Password() const { return "s3cret-w0rd"; }
  // The server's own log.
  std::string Log() const;
  // A new, empty database; false with Why() when it could not be made.
  bool CreateDatabase(const std::string& name);

 private:
  RunResult AsOwner(const std::string& program, const std::vector<std::string>& args) const;

  Auth auth_;
  int owner_;
  TempDir dir_;
  bool made_ = false;
  bool running_ = false;
  std::string why_;
};

}  // namespace orv::test
