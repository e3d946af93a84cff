// Signals from outside: SIGTERM and SIGINT end the session in order, SIGHUP
// from the sysop's terminal going away leaves the caller's session running
// but ends a session without a caller, and SIGHUP on the terminal that is
// the caller's line is a lost carrier.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "lastcall/caller_records.h"
#include "tests/e2e_faults/door_process.h"
#include "tests/support/board.h"
#include "tests/support/process_runner.h"
#include "tests/support/pty.h"

namespace orv::test {
namespace {

const std::string kPrompt = "Press any key to continue";

class SignalRun : public SocketNodeTest {
 protected:
  SignalRun() {
    LastCallerRecord call;
    call.SetNode(1);
    call.SetUserName("Earlier Caller");
    call.SetLocation("Somewhere");
    board_.AppendRecord("LASTCALL.DAT", call);
  }
  // Starts the door on the socket line and waits for its final prompt.
  void StartAtPrompt(std::map<std::string, std::string> env = {}) {
    StartOnLine({"1"}, std::move(env));
    ASSERT_TRUE(ReadUntil(caller_, kPrompt, 10000, &received_)) << received_;
  }
  std::string received_;
};

class EndSignalRun : public SignalRun, public ::testing::WithParamInterface<int> {};

TEST_P(EndSignalRun, EndsTheSessionInOrder) {
  const int sig = GetParam();
  PtyPair console;
  ASSERT_TRUE(OpenPtyPair(25, 80, &console));
  termios before{};
  ASSERT_EQ(tcgetattr(console.slave, &before), 0);
  {
    Drain drain(console.master);
    StartAtPrompt({{"ORVANE_CONSOLE", console.slave_path}});
    door_.Signal(sig);
    // The caller sees the line hung up within a second.
    EXPECT_TRUE(ReadsEnd(caller_, 1000, &received_));
    ASSERT_TRUE(door_.Wait(5000));
  }
  EXPECT_EQ(door_.KilledBy(), 0);
  EXPECT_EQ(door_.ExitCode(), 128 + sig) << door_.Err();
  // The capture copy holds the whole listing, prompt included.
  EXPECT_NE(ReadFile(board_.Path("ORVCAP.1")).find("Lost Carrier"), std::string::npos);
  EXPECT_EQ(NodeFileStatus(), 0);
  // The terminal is handed back as it was, and the last screen is dumped.
  termios after{};
  ASSERT_EQ(tcgetattr(console.slave, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  const ScreenDump dump = board_.ReadScreenDump();
  ASSERT_TRUE(dump.valid);
  EXPECT_NE(dump.FindRow("Ended by signal " + std::to_string(sig) + "."), 0) << dump.Text();
  EXPECT_NE(dump.FindRow("Earlier Caller"), 0) << dump.Text();
  close(console.master);
  close(console.slave);
}

std::string SignalName(const ::testing::TestParamInfo<int>& info) {
  return info.param == SIGTERM  ? "SIGTERM"
         : info.param == SIGINT ? "SIGINT"
                                : "Signal" + std::to_string(info.param);
}

INSTANTIATE_TEST_SUITE_P(TermAndInt, EndSignalRun, ::testing::Values(SIGTERM, SIGINT), SignalName);

TEST_F(SignalRun, ConsoleTerminalGoingAwayLeavesTheCallerConnected) {
  PtyPair console;
  ASSERT_TRUE(OpenPtyPair(25, 80, &console));
  {
    Drain drain(console.master);
    StartAtPrompt({{"ORVANE_CONSOLE", console.slave_path}});
  }
  // The sysop closes the window: the terminal hangs up and SIGHUP comes.
  close(console.master);
  close(console.slave);
  door_.Signal(SIGHUP);
  EXPECT_FALSE(door_.Wait(500)) << "the door ended with its console";
  // The caller is still served: the key ends the listing as usual.
  ASSERT_EQ(send(caller_, "x", 1, MSG_NOSIGNAL), 1);
  ASSERT_TRUE(door_.Wait(5000));
  EXPECT_EQ(door_.KilledBy(), 0);
  EXPECT_EQ(door_.ExitCode(), 0) << door_.Err();
}

TEST_F(SignalRun, HangupWithoutAConsoleIsNoEndEither) {
  StartAtPrompt();
  door_.Signal(SIGHUP);
  EXPECT_FALSE(door_.Wait(500));
  ASSERT_EQ(send(caller_, "x", 1, MSG_NOSIGNAL), 1);
  ASSERT_TRUE(door_.Wait(5000));
  EXPECT_EQ(door_.ExitCode(), 0) << door_.Err();
}

TEST_F(SignalRun, HangupOnTheTerminalThatIsTheLineIsALostCarrier) {
  PtyPair line;
  ASSERT_TRUE(OpenPtyPair(25, 80, &line));
  board_.Write();
  ASSERT_TRUE(door_.Start(board_, {"1"}, {{"ORVANE_COM1", "stdio"}}, {}, logs_.Path(), line.slave));
  std::string got;
  ASSERT_TRUE(ReadUntil(line.master, kPrompt, 10000, &got)) << got;
  door_.Signal(SIGHUP);
  bool ended = false;
  {
    Drain drain(line.master);
    ended = door_.Wait(5000);
  }
  ASSERT_TRUE(ended);
  EXPECT_EQ(door_.KilledBy(), 0);
  EXPECT_EQ(door_.ExitCode(), 0);
  const ScreenDump dump = board_.ReadScreenDump();
  EXPECT_NE(dump.FindRow("Lost carrier"), 0) << dump.Text();
  EXPECT_EQ(NodeFileStatus(), 0);
  close(line.master);
  close(line.slave);
}

// A session without a caller: when the sysop's terminal goes away, nobody is
// left, and the session ends in order as a SIGHUP ends it.
class LocalSessionRun : public SignalRun {
 protected:
  LocalSessionRun() { board_.config.SetBaudRate(0); }
};

TEST_F(LocalSessionRun, TheSysopsTerminalGoingAwayEndsTheSession) {
  enum class Way { kClosedByPath, kHangupSignal, kControllingTerminalClosed };
  const struct {
    Way way;
    const char* name;
    const char* message;
  } cases[] = {
      {Way::kClosedByPath, "console closed", "Ended: the local console hung up."},
      {Way::kHangupSignal, "SIGHUP", "Ended by signal 1."},
      {Way::kControllingTerminalClosed, "controlling terminal closed", "Ended by signal 1."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestBoard& board = board_;
    std::remove(board.Path("NODE.1").c_str());
    std::remove(board.ScreenDumpPath().c_str());
    board.Write();
    PtyPair console;
    ASSERT_TRUE(OpenPtyPair(25, 80, &console));
    DoorProcess door;
    const bool controlling = c.way == Way::kControllingTerminalClosed;
    const std::map<std::string, std::string> env = {
        {"ORVANE_CONSOLE", controlling ? "tty" : console.slave_path}};
    ASSERT_TRUE(door.Start(board, {"1"}, env, {}, logs_.Path(), controlling ? console.slave : -1));
    std::string drawn;
    ASSERT_TRUE(ReadUntil(console.master, kPrompt, 10000, &drawn)) << drawn;
    if (c.way == Way::kHangupSignal) {
      door.Signal(SIGHUP);
      Drain drain(console.master);
      ASSERT_TRUE(door.Wait(5000));
    } else {
      close(console.master);
      close(console.slave);
      console.master = console.slave = -1;
      ASSERT_TRUE(door.Wait(5000));
    }
    EXPECT_EQ(door.KilledBy(), 0);
    EXPECT_EQ(door.ExitCode(), 128 + SIGHUP) << door.Err();
    EXPECT_EQ(NodeFileStatus(), 0);
    const ScreenDump dump = board.ReadScreenDump();
    ASSERT_TRUE(dump.valid);
    EXPECT_NE(dump.FindRow(c.message), 0) << dump.Text();
    EXPECT_NE(dump.FindRow("Earlier Caller"), 0) << dump.Text();
    if (console.master >= 0) close(console.master);
    if (console.slave >= 0) close(console.slave);
  }
}

TEST_F(LocalSessionRun, WhileTheTerminalStaysTheSysopsKeyEndsItAsUsual) {
  board_.Write();
  PtyPair console;
  ASSERT_TRUE(OpenPtyPair(25, 80, &console));
  ASSERT_TRUE(
      door_.Start(board_, {"1"}, {{"ORVANE_CONSOLE", console.slave_path}}, {}, logs_.Path()));
  std::string drawn;
  ASSERT_TRUE(ReadUntil(console.master, kPrompt, 10000, &drawn)) << drawn;
  ASSERT_EQ(write(console.master, "x", 1), 1);
  {
    Drain drain(console.master);
    ASSERT_TRUE(door_.Wait(5000));
  }
  EXPECT_EQ(door_.ExitCode(), 0) << door_.Err();
  close(console.master);
  close(console.slave);
}

}  // namespace
}  // namespace orv::test
