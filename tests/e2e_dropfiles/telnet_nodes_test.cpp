// The telnet example's script as inetd runs it: each connection on its
// standard streams, each given the first node of the range no door holds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <thread>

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
  RunResult Serve(const SocketPair& caller) const {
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

  TempDir work_;
  std::string board_ = work_ / "board";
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

}  // namespace
}  // namespace orv::test
