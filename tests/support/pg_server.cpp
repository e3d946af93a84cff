/*
 * Runs a throwaway PostgreSQL cluster by driving the server's own initdb and pg_ctl as child
 * processes. Start() finds the programs, builds the cluster the first time it succeeds, and
 * launches it; a later start after Stop() reuses the same data directory. Url() and
 * CreateDatabase() both address the server by its socket directory, so a connection needs Start()
 * to have returned true. Steps that can fail return false and leave their reason in why_.
 */
#include "tests/support/pg_server.h"

#include <libpq-fe.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace orv::test {
namespace {

// Used when the tests run as root. The chown calls and runuser must agree on this account, or the
// server could not open its own files.
constexpr const char* kOwner = "nobody";

bool Executable(const std::string& path) {
  return access(path.c_str(), X_OK) == 0;
}

// Every file of the cluster is the server's user's.
bool GiveTo(const std::string& path, uid_t uid, gid_t gid) {
  // The iterator below yields what lies inside the directory but not the directory itself, so that
  // is handed over here.
  if (chown(path.c_str(), uid, gid) != 0) return false;
  std::error_code ec;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path, ec)) {
    // lchown changes a symbolic link itself, so a link cannot pass ownership of its target outside
    // the tree.
    if (lchown(entry.path().c_str(), uid, gid) != 0) return false;
  }
  // A directory that cannot be opened skips the loop and sets ec, which would otherwise look like
  // success.
  return !ec;
}

}  // namespace

// The process id is kept so that Stop(), run from the destructor in a forked child, sees a
// different id and does nothing.
PgServer::PgServer(Auth auth) : auth_(auth), owner_(getpid()) {}

std::string PgServer::Binaries() {
  // The newest installed version, else whatever is on PATH.
  std::vector<std::string> found;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
    if (Executable(entry.path() / "bin/initdb")) found.push_back(entry.path() / "bin");
  }
  if (!found.empty()) {
    std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
      return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return found.back();
  }
  // Three fixed directories are tried in this order, and both programs must be there.
  for (const char* dir : {"/usr/local/bin", "/usr/bin", "/usr/local/pgsql/bin"}) {
    if (Executable(std::string(dir) + "/initdb") && Executable(std::string(dir) + "/pg_ctl"))
      return dir;
  }
  return {};
}

RunResult PgServer::AsOwner(const std::string& program,
                            const std::vector<std::string>& args) const {
  RunOptions o;
  o.timeout_ms = 60000;
  o.env["LC_ALL"] = "C";
  // initdb and postgres refuse to run as root.
  if (geteuid() == 0) {
    // The "--" ends runuser's own options, so that arguments such as -D reach the program.
    o.args = {"-u", kOwner, "--", program};
    o.args.insert(o.args.end(), args.begin(), args.end());
    return RunProgram("/usr/sbin/runuser", o);
  }
  o.args = args;
  return RunProgram(program, o);
}

bool PgServer::Start() {
  if (running_) return true;
  const std::string bin = Binaries();
  if (bin.empty()) {
    why_ = "no PostgreSQL server installed (initdb not found; tools/deps.sh test installs it)";
    return false;
  }
  const std::string data = dir_ / "data";
  if (!made_) {
    // This comes before initdb, which runs as the other user and must create the data directory in
    // here.
    if (geteuid() == 0) {
      const passwd* owner = getpwnam(kOwner);
      if (owner == nullptr || !GiveTo(dir_.Path(), owner->pw_uid, owner->pw_gid)) {
        why_ = std::string("cannot give the server's directory to ") + kOwner;
        return false;
      }
    }
    std::vector<std::string> args = {
        "-D", data, "-U", User(), "-E", "UTF8", "--no-locale", "--no-sync", "--no-instructions"};
    if (auth_ == Auth::kPassword) {
      const std::string pwfile = dir_ / "pwfile";
      WriteFile(pwfile, Password() + "\n");
      // Root wrote this file after the directory was handed over, so it needs its own change of
      // owner.
      if (geteuid() == 0) {
        const passwd* owner = getpwnam(kOwner);
        if (owner == nullptr || chown(pwfile.c_str(), owner->pw_uid, owner->pw_gid) != 0) {
          why_ = "cannot give the password file to the server's user";
          return false;
        }
      }
      args.insert(args.end(), {"--auth=scram-sha-256", "--pwfile=" + pwfile});
    } else {
      args.push_back("--auth=trust");
    }
    const RunResult init = AsOwner(bin + "/initdb", args);
    if (init.exit_code != 0) {
      why_ = "initdb failed: " + init.err + init.out;
      return false;
    }
    made_ = true;
  }
  // Only the socket in the test's own directory: nothing on the network.
  const std::string options = "-c listen_addresses='' -c unix_socket_directories='" + dir_.Path() +
                              "' -c fsync=off -c max_connections=300 -c shared_buffers=16MB";
  // With -w, pg_ctl returns once the server accepts connections, so callers can connect straight
  // away.
  const RunResult start = AsOwner(bin + "/pg_ctl", {"-D", data, "-l", dir_ / "server.log", "-w",
                                                    "-t", "60", "-o", options, "start"});
  if (start.exit_code != 0) {
    why_ = "pg_ctl start failed: " + start.err + start.out + Log();
    return false;
  }
  running_ = true;
  return true;
}

void PgServer::Stop() {
  if (!running_ || getpid() != owner_) return;
  AsOwner(Binaries() + "/pg_ctl", {"-D", dir_ / "data", "-m", "immediate", "-w", "stop"});
  running_ = false;
}

std::string PgServer::Url(const std::string& database) const {
  // A host that begins with a slash makes libpq use the Unix socket in that directory.
  return "postgresql:///" + database + "?host=" + dir_.Path() + "&user=" + User();
}

std::string PgServer::Log() const {
  return PathExists(dir_ / "server.log") ? ReadFile(dir_ / "server.log") : std::string();
}

bool PgServer::CreateDatabase(const std::string& name) {
  const std::string conninfo =
      "host=" + dir_.Path() + " user=" + User() + " dbname=postgres password=" + Password();
  // CREATE DATABASE needs an existing database to connect to; initdb makes "postgres".
  PGconn* conn = PQconnectdb(conninfo.c_str());
  bool made = PQstatus(conn) == CONNECTION_OK;
  if (made) {
    PGresult* r = PQexec(conn, ("CREATE DATABASE \"" + name + "\"").c_str());
    made = PQresultStatus(r) == PGRES_COMMAND_OK;
    // The text belongs to the result, so it is copied before PQclear frees it.
    if (!made) why_ = PQresultErrorMessage(r);
    PQclear(r);
  } else {
    why_ = PQerrorMessage(conn);
  }
  // libpq requires this after a failed connection too, to free the handle.
  PQfinish(conn);
  return made;
}

}  // namespace orv::test
