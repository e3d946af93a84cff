// The door served by socat to a caller over the loopback: the walkthrough of
// docs/line.md at any hour, and the stdio mode inetd and systemd use.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/e2e_boards/loopback.h"
#include "tests/support/process_runner.h"
#include "tests/support/screen_dump.h"

namespace orv::test {
namespace {

const char kSocat[] = "/usr/bin/socat";
constexpr int kWaitMs = 15000;

// The sample board, made the way docs/line.md makes it: a copy of the source
// with a rate, built at `clock`.
void BuildSocketBoard(const TempDir& dir, const std::string& clock) {
  std::string source = ReadFile(std::string(ORV_SOURCE_DIR) + "/examples/board/board.txt");
  const std::string local = "\nBaudRate = 0\n";
  const size_t at = source.find(local);
  ASSERT_NE(at, std::string::npos) << "the sample board is no longer a local node";
  source.replace(at, local.size(), "\nBaudRate = 19200\n");
  WriteFile(dir / "board.txt", source);
  RunOptions o;
  o.args = {"build", dir / "board.txt", dir / "board"};
  o.env = {{"ORVANE_CLOCK", clock}};
  const RunResult r = RunProgram(ORV_ORVBOARD_BIN, o);
  ASSERT_EQ(r.exit_code, 0) << r.err;
}

RunOptions DoorUnderSocat(const TempDir& dir, const std::string& line, const std::string& clock,
                          std::vector<std::string> socat_args) {
  RunOptions o;
  o.args = std::move(socat_args);
  o.cwd = dir / "board";
  o.env = {{"ORVANE", dir / "board"},
           {"ORVANE_COM1", line},
           {"ORVANE_CONSOLE", "none"},
           {"ORVANE_CLOCK", clock},
           {"ORVANE_SCREEN_DUMP", dir / "screen.dump"}};
  o.timeout_ms = kWaitMs + 5000;
  return o;
}

// What the caller and the sysop saw of one whole call.
struct Call {
  std::string received;
  RunResult socat;
  ScreenDump screen;
};

// Reads up to the closing prompt, answers it with a key, reads to the end.
void PlayCaller(int fd, Call* call) {
  EXPECT_TRUE(ReadUntil(fd, "Press any key", kWaitMs, &call->received)) << call->received;
  SendAll(fd, "x");
  EXPECT_TRUE(ReadToEnd(fd, kWaitMs, &call->received));
  close(fd);
}

// socat, run with `o`, connects to a loopback listener of ours as inetd or a
// socket unit would hand the door a connection; the caller plays the call.
Call CallThroughSocat(const TempDir& dir, RunOptions o) {
  Call call;
  int port = 0;
  const int listener = ListenLoopback(&port);
  EXPECT_GE(listener, 0);
  if (listener < 0) return call;
  o.args.insert(o.args.end() - 1, "TCP:127.0.0.1:" + std::to_string(port));
  {
    Background socat(kSocat, o);
    const int fd = AcceptWithin(listener, kWaitMs);
    if (fd >= 0) PlayCaller(fd, &call);
    EXPECT_GE(fd, 0) << "socat never connected";
    call.socat = socat.Wait();
  }
  close(listener);
  call.screen = ParseScreenDump(ReadFile(dir / "screen.dump"));
  return call;
}

void ExpectWholeListing(const Call& call) {
  EXPECT_EQ(call.socat.exit_code, 0) << call.socat.err;
  // The newest call of the sample log, and the footer after the rows.
  EXPECT_NE(call.received.find("Night Owl"), std::string::npos) << call.received;
  EXPECT_NE(call.received.find("Press any key"), std::string::npos);
  EXPECT_EQ(call.socat.err.find("Usertime expired"), std::string::npos) << call.socat.err;
  EXPECT_EQ(call.screen.Text().find("Usertime expired"), std::string::npos) << call.screen.Text();
  // A socket node has no modem to send commands to.
  EXPECT_EQ(call.received.find("ATH"), std::string::npos);
}

class Walkthrough : public ::testing::TestWithParam<const char*> {};

// docs/line.md: socat listens on a loopback port and runs the door on each
// connection as its descriptor 0, with telnet and UTF-8.
TEST_P(Walkthrough, ListsTheCallsAndWaitsForTheKey) {
  if (access(kSocat, X_OK) != 0) GTEST_SKIP() << "socat is not installed";
  const std::string clock = std::string("2026-12-22T") + GetParam();
  TempDir dir;
  BuildSocketBoard(dir, clock);
  const int port = FreeLoopbackPort();
  ASSERT_GT(port, 0);
  Call call;
  {
    Background socat(
        kSocat, DoorUnderSocat(dir, "fd:0,telnet,utf8", clock,
                               {"TCP-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1,reuseaddr",
                                std::string("EXEC:") + ORV_LASTCALL_BIN + " 1,nofork"}));
    const int fd = ConnectLoopback(port, kWaitMs);
    if (fd >= 0) PlayCaller(fd, &call);
    EXPECT_GE(fd, 0) << "nothing listened on port " << port;
    call.socat = socat.Wait();
  }
  call.screen = ParseScreenDump(ReadFile(dir / "screen.dump"));
  ExpectWholeListing(call);
  // A UTF-8 terminal does not home on a clear-screen: the line adds it.
  EXPECT_NE(call.received.find("\x1B[2J\x1B[H"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(AnyHour, Walkthrough, ::testing::Values("03:00:00", "15:00:00"),
                         [](const ::testing::TestParamInfo<const char*>& hour) {
                           std::string name = std::string("At") + hour.param;
                           return name.substr(0, 4) + name.substr(5, 2);
                         });

// As inetd or a systemd socket unit runs the door: the connection is its
// standard input and output. socat stands in for them, connecting the
// caller's listener to the door's stdio.
TEST(StdioLine, TelnetCallerOnTheDoorsStandardStreams) {
  if (access(kSocat, X_OK) != 0) GTEST_SKIP() << "socat is not installed";
  const std::string clock = "2026-12-22T21:30:00";
  TempDir dir;
  BuildSocketBoard(dir, clock);
  const Call call = CallThroughSocat(
      dir,
      DoorUnderSocat(dir, "stdio,telnet", clock, {std::string("EXEC:") + ORV_LASTCALL_BIN + " 1"}));
  ExpectWholeListing(call);
  // The telnet minimum: the door offers to echo before anything else.
  EXPECT_EQ(call.received.rfind("\xFF\xFB\x01", 0), 0u);
  // Without ,utf8 the clear-screen goes out as the door wrote it.
  EXPECT_NE(call.received.find("\x1B[2J"), std::string::npos);
  EXPECT_EQ(call.received.find("\x1B[2J\x1B[H"), std::string::npos);
}

// The script the inetd and systemd examples run, served by socat the same
// way: it makes the guest's drop file now and runs the door on stdio.
TEST(StdioLine, ExampleScriptServesTheGuest) {
  if (access(kSocat, X_OK) != 0) GTEST_SKIP() << "socat is not installed";
  const std::string clock = "2026-12-22T04:45:00";
  TempDir dir;
  RunOptions build;
  build.args = {"build", std::string(ORV_SOURCE_DIR) + "/examples/board/board.txt", dir / "board"};
  ASSERT_EQ(RunProgram(ORV_ORVBOARD_BIN, build).exit_code, 0);
  const std::string bin =
      std::string(ORV_LASTCALL_BIN).substr(0, std::string(ORV_LASTCALL_BIN).rfind('/'));
  RunOptions o = DoorUnderSocat(
      dir, "", clock,
      {std::string("EXEC:") + ORV_SOURCE_DIR + "/examples/telnet/lastcall-telnet.sh"});
  o.env.erase("ORVANE_COM1");  // the script's own, from the conversion
  o.env["ORVANE_BIN"] = bin;
  o.env["ORVANE_NODE"] = "1";
  const Call call = CallThroughSocat(dir, o);
  ExpectWholeListing(call);
  EXPECT_EQ(call.received.rfind("\xFF\xFB\x01", 0), 0u) << "a telnet line";
  // The status display shows the guest of the example's DOOR32.SYS.
  EXPECT_NE(call.screen.Row(1).find("Guest"), std::string::npos) << call.screen.Text();
}

}  // namespace
}  // namespace orv::test
