// The caller's line failing under the door: gone during the listing or a
// file display, a caller who stops reading for a long time, or one who holds
// output with XOFF, while the sysop and the clock still act.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "lastcall/caller_records.h"
#include "tests/e2e_faults/door_process.h"
#include "tests/support/board.h"
#include "tests/support/process_runner.h"
#include "tests/support/pty.h"

namespace orv::test {
namespace {

// Processor time (user + system, in clock ticks) and resident kilobytes of
// a running process, from /proc.
struct Usage {
  long ticks = -1;
  long rss_kb = -1;
};
Usage UsageOf(pid_t pid) {
  Usage u;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return u;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; fields >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) {
      stime = std::stol(field);
      break;
    }
  }
  u.ticks = utime + stime;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) u.rss_kb = std::stol(line.substr(6));
  }
  return u;
}

class LineFaults : public SocketNodeTest {
 protected:
  LineFaults() { board_.drop.SetSecondsLeft(3600); }
  // A call log of `calls` records and a listing that never stops for a
  // page prompt (its title colour turns the page pause off).
  void LongListing(int calls) {
    std::string log;
    for (int i = 0; i < calls; ++i) {
      LastCallerRecord call;
      call.SetNode(1);
      call.SetUserName(Text("Caller " + std::to_string(i)));
      call.SetLocation("Far Away");
      call.SetBaudText("38400");
      log.append(reinterpret_cast<const char*>(call.Data()), LastCallerRecord::kSize);
    }
    board_.WriteText("LASTCALL.DAT", log);
    board_.WriteText("ORV-LIST.CFG", "COLOR10 = @PAGEOFF@\r\n");
  }
  void Start(const std::vector<std::string>& args, std::map<std::string, std::string> env = {}) {
    StartOnLine(args, std::move(env));
  }
  // The caller reads until `text` came, then the line goes down.
  void CallerVanishesAfter(const std::string& text) {
    std::string got;
    ASSERT_TRUE(ReadUntil(caller_, text, 10000, &got)) << got.substr(0, 300);
    shutdown(caller_, SHUT_RDWR);
    close(caller_);
    caller_ = -1;
  }
};

TEST_F(LineFaults, CallerVanishingDuringTheListingIsALostCarrier) {
  LongListing(3000);
  Start({"1", "3000"});
  CallerVanishesAfter("Caller 2990");
  ASSERT_TRUE(door_.Wait(10000)) << "the door did not notice the line was gone";
  EXPECT_EQ(door_.KilledBy(), 0);
  EXPECT_EQ(door_.ExitCode(), 0) << door_.Err();
  EXPECT_NE(board_.ReadScreenDump().FindRow("Lost carrier"), 0) << board_.ReadScreenDump().Text();
  EXPECT_EQ(NodeFileStatus(), 0);
}

TEST_F(LineFaults, CallerVanishingDuringAFileDisplayIsALostCarrier) {
  board_.WriteText("LASTCALL.DAT", "");
  board_.WriteText("EVENTS.1", "00:01 TYPE NEWS\r\n");
  std::string news = "@PAGEOFF@NEWS BEGINS\r\n";
  for (int i = 0; i < 20000; ++i)
    news += "The news of the night, line " + std::to_string(i) + "\r\n";
  board_.WriteText("NEWS.ANS", news);
  board_.drop.SetTimeLeftBase("23:59:30");
  // A minute passes in a tenth of a second: the event comes at once.
  Start({"1"}, {{"ORVANE_CLOCK", "2026-12-22T23:59:30*600"}});
  CallerVanishesAfter("NEWS BEGINS");
  ASSERT_TRUE(door_.Wait(10000)) << "the door did not notice the line was gone";
  EXPECT_EQ(door_.KilledBy(), 0);
  EXPECT_EQ(door_.ExitCode(), 0) << door_.Err();
  EXPECT_NE(board_.ReadScreenDump().FindRow("Lost carrier"), 0) << board_.ReadScreenDump().Text();
}

TEST_F(LineFaults, CallerWhoStopsReadingLeavesTheDoorAsleep) {
  LongListing(3000);
  // Small buffers, so the listing is sure to back up in the door.
  const int small = 16384;
  setsockopt(door_end_, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  setsockopt(caller_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  Start({"1", "3000"});
  std::string got;
  ASSERT_TRUE(ReadUntil(caller_, "Caller 2999", 10000, &got));
  // The caller reads no more: the door's output backs up.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const Usage first = UsageOf(door_.Pid());
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));
  const Usage second = UsageOf(door_.Pid());
  ASSERT_GE(first.ticks, 0);
  ASSERT_FALSE(door_.Wait(0)) << "the door ended while the caller still held the line";
  // Asleep: a small part of the two seconds on the processor (ticks are
  // hundredths of a second), and no memory growing with the held output.
  EXPECT_LT(second.ticks - first.ticks, 40);
  EXPECT_LT(second.rss_kb - first.rss_kb, 1024);
  // An end signal is not held off by the full line.
  door_.Signal(SIGTERM);
  ASSERT_TRUE(door_.Wait(5000));
  EXPECT_EQ(door_.ExitCode(), 128 + SIGTERM) << door_.Err();
  EXPECT_EQ(NodeFileStatus(), 0);
}

TEST_F(LineFaults, NodeLogOnAFullDiskLeavesTheSessionRunning) {
  board_.WriteText("LASTCALL.DAT", "");
  board_.WriteText("CHATSTAR.ANS", "Welcome to chat\r\n");
  board_.WriteText("CHATEND.ANS", "Chat is over\r\n");
  ASSERT_EQ(symlink("/dev/full", board_.Path("LOG1.TXT").c_str()), 0);
  PtyPair console;
  ASSERT_TRUE(OpenPtyPair(25, 80, &console));
  std::string got;
  {
    Drain drain(console.master);
    Start({"1"}, {{"ORVANE_CONSOLE", console.slave_path}});
    ASSERT_TRUE(ReadUntil(caller_, "Press any key to continue", 10000, &got)) << got;
    // The chat's start and end each write a log line the disk cannot take.
    ASSERT_EQ(write(console.master, "\x1bOP", 3), 3);
    ASSERT_TRUE(ReadUntil(caller_, "Welcome to chat", 10000, &got)) << got;
    // The caller's typing comes back, each character in the caller's colour.
    ASSERT_EQ(send(caller_, "~", 1, MSG_NOSIGNAL), 1);
    ASSERT_TRUE(ReadUntil(caller_, "~", 10000, &got)) << got;
    ASSERT_EQ(write(console.master, "\x1bOP", 3), 3);
    ASSERT_TRUE(ReadUntil(caller_, "Chat is over", 10000, &got)) << got;
    ASSERT_TRUE(door_.Wait(10000));
  }
  EXPECT_EQ(door_.ExitCode(), 0) << door_.Err();
  EXPECT_EQ(got.find("Runtime error"), std::string::npos);
  EXPECT_EQ(door_.Err().find("Runtime error"), std::string::npos) << door_.Err();
  close(console.master);
  close(console.slave);
}

TEST_F(LineFaults, CallerVanishingDuringAChatIsALostCarrier) {
  board_.WriteText("LASTCALL.DAT", "");
  board_.WriteText("CHATSTAR.ANS", "Welcome to chat\r\n");
  board_.WriteText("CHATEND.ANS", "Chat is over\r\n");
  PtyPair console;
  ASSERT_TRUE(OpenPtyPair(25, 80, &console));
  {
    Drain drain(console.master);
    Start({"1"}, {{"ORVANE_CONSOLE", console.slave_path}});
    std::string got;
    ASSERT_TRUE(ReadUntil(caller_, "Press any key to continue", 10000, &got)) << got;
    ASSERT_EQ(write(console.master, "\x1bOP", 3), 3);  // the sysop's F1
    CallerVanishesAfter("Welcome to chat");
    ASSERT_TRUE(door_.Wait(10000)) << "the chat did not notice the line was gone";
  }
  EXPECT_EQ(door_.KilledBy(), 0);
  EXPECT_EQ(door_.ExitCode(), 0) << door_.Err();
  EXPECT_NE(board_.ReadScreenDump().FindRow("Lost carrier"), 0) << board_.ReadScreenDump().Text();
  EXPECT_EQ(NodeFileStatus(), 0);
  close(console.master);
  close(console.slave);
}

TEST_F(LineFaults, SysopHangsUpWhileTheCallerReadsNothing) {
  LongListing(3000);
  const int small = 16384;
  setsockopt(door_end_, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  setsockopt(caller_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  PtyPair console;
  ASSERT_TRUE(OpenPtyPair(25, 80, &console));
  {
    Drain drain(console.master);
    Start({"1", "3000"}, {{"ORVANE_CONSOLE", console.slave_path}});
    std::string got;
    ASSERT_TRUE(ReadUntil(caller_, "Caller 2999", 10000, &got));
    // The caller reads no more; the listing backs up in the door.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_FALSE(door_.Wait(0)) << "the listing did not back up";
    ASSERT_EQ(write(console.master, "\x1bh", 2), 2);  // the sysop's Alt-H
    // Long before the line would give the caller up, and unread.
    ASSERT_TRUE(door_.Wait(10000)) << "Alt-H did not act while output waited";
  }
  EXPECT_EQ(door_.KilledBy(), 0);
  EXPECT_EQ(door_.ExitCode(), 0) << door_.Err();
  const ScreenDump dump = board_.ReadScreenDump();
  EXPECT_NE(dump.FindRow("Sysop hangup."), 0) << dump.Text();
  EXPECT_EQ(dump.FindRow("Lost carrier"), 0) << dump.Text();
  EXPECT_EQ(NodeFileStatus(), 0);
  close(console.master);
  close(console.slave);
}

TEST_F(LineFaults, CallerRepeatingXoffStillEndsAtTheTimeLimit) {
  LongListing(3000);
  board_.config.SetCommType(2);  // the kit's own UART driver keeps XON/XOFF
  board_.drop.SetSecondsLeft(120);
  board_.drop.SetTimeLeftBase("12:00:00");
  // Two minutes of the clock pass in two seconds.
  Start({"1", "3000"}, {{"ORVANE_CLOCK", "2026-12-22T12:00:00*60"}});
  std::atomic<bool> stop{false};
  std::string got;
  std::thread caller([&] {
    while (!stop) {
      (void)send(caller_, "\x13", 1, MSG_NOSIGNAL);
      char buf[4096];
      const ssize_t n = recv(caller_, buf, sizeof buf, MSG_DONTWAIT);
      if (n > 0) got.append(buf, static_cast<size_t>(n));
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  const bool ended = door_.Wait(20000);
  stop = true;
  caller.join();
  ASSERT_TRUE(ended) << "the held output outlived the time limit";
  EXPECT_EQ(door_.ExitCode(), 0) << door_.Err();
  const ScreenDump dump = board_.ReadScreenDump();
  EXPECT_NE(dump.FindRow("Usertime expired"), 0) << dump.Text();
  // Everything the door sent, up to its hang-up: the time ran out while XOFF
  // held the listing, not at the prompt after it (where a door that did not
  // look at the time while output waited ended, once XOFF no longer held).
  ReadsEnd(caller_, 5000, &got);
  EXPECT_EQ(got.find("Press any key"), std::string::npos)
      << got.substr(got.size() > 300 ? got.size() - 300 : 0);
  EXPECT_EQ(NodeFileStatus(), 0);
}

}  // namespace
}  // namespace orv::test
