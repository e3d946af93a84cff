// The telnet example's script as inetd runs it: each connection on its
// standard streams, each given the first node of the range no door holds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/comm/comm_fixture.h"
#include "tests/support/process_runner.h"

namespace orv::test {
namespace {

// The process holding the node's lock, 0 when none does.
long LockHolder(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  const bool asked = fcntl(fd, F_GETLK, &lock) == 0;
  close(fd);
  return asked && lock.l_type != F_UNLCK ? lock.l_pid : 0;
}

class TelnetNodes : public ::testing::Test {
 protected:
  void SetUp() override {
    RunOptions build;
    build.args = {"build", std::string(ORV_SOURCE_DIR) + "/examples/board/board.txt", board_};
    ASSERT_EQ(RunProgram(ORV_ORVBOARD_BIN, build).exit_code, 0);
    // The sample board's node 1, set up once more as node 2.
    for (const char* file : {"CONFIG.", "STRS1."}) {
      std::filesystem::copy_file(board_ + "/" + file + "1", board_ + "/" + file + "2");
    }
  }

  // The script on `caller`'s door end, as inetd starts it for a connection.
  // `changes` sets (or, with an empty value, takes away) settings of the service.
  RunResult Serve(const SocketPair& caller,
                  const std::map<std::string, std::string>& changes = {}) const {
    const std::string bin =
        std::string(ORV_LASTCALL_BIN).substr(0, std::string(ORV_LASTCALL_BIN).rfind('/'));
    const std::string fd = std::to_string(caller.door);
    RunOptions o;
    o.args = {"-c", "exec \"$0\" <&" + fd + " >&" + fd,
              std::string(ORV_SOURCE_DIR) + "/examples/telnet/lastcall-telnet.sh"};
    o.env = {{"ORVANE", board_},
             {"ORVANE_NODES", "1-2"},
             {"ORVANE_BIN", bin},
             {"ORVANE_GUEST", std::string(ORV_SOURCE_DIR) + "/examples/telnet/guest-door32.sys"},
             {"ORVANE_CLOCK", "2026-12-22T12:00:00"},
             {"TMPDIR", work_.Path()}};
    for (const auto& [name, value] : changes) {
      if (value.empty()) {
        o.env.erase(name);
      } else {
        o.env[name] = value;
      }
    }
    o.keep_fds = {caller.door};
    // bash, not sh: the descriptor may be past 9 when other tests ran first.
    return RunProgram("/bin/bash", o);
  }

  static bool Waits(const SocketPair& caller, std::string* got) {
    for (int i = 0; i < 200 && got->find("Press any key") == std::string::npos; ++i) {
      *got += caller.Receive(50);
    }
    return got->find("Press any key") != std::string::npos;
  }

  // The service's log, by default in the board's directory.
  std::string Log() const { return ReadFile(board_ + "/lastcall-telnet.log"); }

  TempDir work_;
  std::string board_ = work_ / "board";
};

// One caller served to the end: the listing up to its key prompt, then a key.
struct ServedCall {
  SocketPair line;
  std::string received;
  RunResult run;
};

TEST_F(TelnetNodes, TwoCallersGetTwoNodesAndTheThirdHearsAllBusy) {
  SocketPair first, second;
  RunResult first_run, second_run;
  std::thread a([&] { first_run = Serve(first); });
  std::thread b([&] { second_run = Serve(second); });
  std::string got_first, got_second;
  const bool both_wait = Waits(first, &got_first) && Waits(second, &got_second);
  EXPECT_TRUE(both_wait) << got_first << "\n---\n" << got_second;
  if (both_wait) {
    EXPECT_NE(got_first.find("Night Owl"), std::string::npos) << "the listing";
    const long one = LockHolder(board_ + "/ORVLOCK.1");
    const long two = LockHolder(board_ + "/ORVLOCK.2");
    EXPECT_NE(one, 0);
    EXPECT_NE(two, 0);
    EXPECT_NE(one, two) << "each node has a door of its own";

    SocketPair third;
    const RunResult r = Serve(third);
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_EQ(third.Receive(), "All nodes are busy; please call again later.\r\n");
  }
  first.Send("x");
  second.Send("x");
  a.join();
  b.join();
  EXPECT_EQ(first_run.exit_code, 0) << first_run.err;
  EXPECT_EQ(second_run.exit_code, 0) << second_run.err;
  // Each call's copy of the guest's drop file goes with the call.
  for (const auto& e : std::filesystem::directory_iterator(work_.Path())) {
    EXPECT_EQ(e.path().filename().string().rfind("orvane-call.", 0), std::string::npos) << e.path();
  }
  // And the first node is free again for the next caller.
  EXPECT_EQ(LockHolder(board_ + "/ORVLOCK.1"), 0);
}

// The busy node's refusal and the kit's other notes are the sysop's: they go
// to the service's log, and the caller's connection (standard error too,
// under inetd) carries only the door.
TEST_F(TelnetNodes, ANodeWithoutItsFilesIsPassedOverInTheLogAndTheCallerIsServed) {
  struct Case {
    const char* what;
    const char* removed;  // a file node 1 lacks
    std::map<std::string, std::string> changes;
    const char* logged;  // the log's line, when there is one
  };
  for (const Case& c : std::vector<Case>{
           {"no CONFIG.1 in the range", "CONFIG.1", {}, "node 1: no CONFIG.1 in "},
           // The board's own nodes are those it has a CONFIG.<node> for.
           {"the board's own nodes", "CONFIG.1", {{"ORVANE_NODES", ""}}, nullptr},
       }) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(board_);
    SetUp();
    std::filesystem::remove(board_ + "/" + c.removed);
    ServedCall call;
    std::thread served([&] { call.run = Serve(call.line, c.changes); });
    const bool waits = Waits(call.line, &call.received);
    EXPECT_TRUE(waits) << call.received << Log();
    if (waits) {
      EXPECT_EQ(LockHolder(board_ + "/ORVLOCK.1"), 0);
      EXPECT_NE(LockHolder(board_ + "/ORVLOCK.2"), 0) << "the caller is on node 2";
    }
    call.line.Send("x");
    served.join();
    EXPECT_EQ(call.run.exit_code, 0) << Log();
    EXPECT_EQ(call.run.err, "");
    const std::string log = Log();
    if (c.logged != nullptr) {
      EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    }
    // Nothing of it reached the caller.
    EXPECT_EQ(call.received.find("node 1"), std::string::npos) << call.received;
    EXPECT_EQ(call.received.find("CONFIG"), std::string::npos) << call.received;
  }
}

TEST_F(TelnetNodes, AMalformedNodeRangeIsSaidInTheLogAndTheCallerTurnedAway) {
  for (const char* nodes : {"x", "1-", "-2", "0", "3-1", "1-300", "1-2-3", "1,2", " 1"}) {
    SCOPED_TRACE(nodes);
    SocketPair caller;
    const RunResult r = Serve(caller, {{"ORVANE_NODES", nodes}});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(caller.Receive(), "This door is not set up; please call again later.\r\n");
    EXPECT_NE(Log().find("ORVANE_NODES is '" + std::string(nodes) + "': not a node or a range"),
              std::string::npos)
        << Log();
    EXPECT_FALSE(std::filesystem::exists(board_ + "/ORVLOCK.1")) << "no door was started";
  }
}

// A lock the door cannot make is in the log while the caller is still on, not
// at the hang-up, and never on the caller's connection.
TEST_F(TelnetNodes, ALockThatCannotBeMadeIsInTheLogWhileTheCallGoesOn) {
  std::filesystem::create_directory(board_ + "/ORVLOCK.1");
  ServedCall call;
  std::thread served([&] { call.run = Serve(call.line, {{"ORVANE_NODES", "1"}}); });
  EXPECT_TRUE(Waits(call.line, &call.received)) << call.received << Log();
  const std::string during = Log();
  call.line.Send("x");
  served.join();
  EXPECT_NE(during.find("node 1: Node 1: cannot make the lock file"), std::string::npos) << during;
  EXPECT_EQ(call.received.find("lock file"), std::string::npos) << call.received;
  EXPECT_EQ(call.run.exit_code, 0);
  EXPECT_EQ(call.run.err, "");
}

TEST_F(TelnetNodes, ABusyNodeIsInTheLogAndNotOnTheCallersLine) {
  SocketPair first;
  RunResult first_run;
  std::thread a([&] { first_run = Serve(first, {{"ORVANE_NODES", "1"}}); });
  std::string got;
  EXPECT_TRUE(Waits(first, &got)) << got << Log();
  SocketPair second;
  const RunResult r = Serve(second, {{"ORVANE_NODES", "1"}});
  first.Send("x");
  a.join();
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(second.Receive(), "All nodes are busy; please call again later.\r\n");
  EXPECT_NE(Log().find("node 1: Node 1 is busy"), std::string::npos) << Log();
}

}  // namespace
}  // namespace orv::test
