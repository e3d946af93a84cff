// The real door on generated boards, left waiting at its final prompt while
// supervision ends the session: lost carrier, used-up time, timed events.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>

#include "orvane/doorkit/files/node_status.h"
#include "lastcall/caller_records.h"
#include "tests/support/board.h"

namespace orv::test {
namespace {

// Holds a board whose session starts with an hour left and capture switched on. A test changes the
// settings or adds files first, then calls Run, which writes the board, waits for the door to end
// and loads the screen dump and capture that ScreenShows and CallerGot search.
class SupervisionRun : public ::testing::Test {
 protected:
  SupervisionRun() {
    // The capture file is how the tests without a port see what a caller would receive.
    board_.drop.SetCaptureOn(true);
    board_.drop.SetSecondsLeft(3600);
    NodeStatsRecord stats;
    stats.SetCalls(5);
    board_.AppendRecord("BBS1.DAT", stats);
    board_.WriteText("LASTCALL.DAT", "");
  }

  // The clock runs 600 times faster: a minute passes in a tenth of a second.
  RunResult Run(const std::string& start, std::map<std::string, std::string> env = {},
                std::vector<int> keep_fds = {}) {
    // Characters 11 to 18 of the start are its time of day, "12:00:00" in "2026-12-22T12:00:00",
    // so the time left counts from the moment the door's clock starts.
    board_.drop.SetTimeLeftBase(Text(start.substr(11, 8)));
    board_.Write();
    env["ORVANE_CLOCK"] = start + "*600";
    RunResult r = board_.Run({"1"}, env, "", keep_fds);
    dump_ = board_.ReadScreenDump();
    const std::string capture = board_.Path("ORVCAP.1");
    // Without a capture file the text is empty, which also clears what an earlier run left.
    captured_ = PathExists(capture) ? ReadFile(capture) : std::string();
    return r;
  }

  // FindRow counts rows from 1 and gives 0 when the text is nowhere on the screen.
  bool ScreenShows(const std::string& text) const { return dump_.FindRow(text) != 0; }
  bool CallerGot(const std::string& text) const {
    return captured_.find(text) != std::string::npos;
  }

  TestBoard board_;
  ScreenDump dump_;
  std::string captured_;
};

TEST_F(SupervisionRun, UsedUpTimeShowsNoTimeRawAndEnds) {
  // One minute on the door's clock, about a tenth of a second of real time.
  board_.drop.SetSecondsLeft(60);
  board_.WriteText("NOTIME.ORV", "@X0CYour time is used up.\r\n");
  const RunResult r = Run("2026-12-22T12:00:00");
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(CallerGot("Warning: your time is nearly up!")) << captured_;
  // The colour code is expected as typed, @X0C included, so the file must go out without its codes
  // being interpreted.
  EXPECT_TRUE(CallerGot("@X0CYour time is used up.\r\n")) << captured_;
  EXPECT_TRUE(ScreenShows("Usertime expired")) << dump_.Text();
}

TEST_F(SupervisionRun, TypeEventShowsItsFileAtItsMinute) {
  // The events file is first read once the midnight event has run.
  board_.WriteText("EVENTS.1", "; nightly news\r\n00:01 TYPE NEWS\r\n");
  board_.WriteText("NEWS.ANS", "Tonight's news for callers\r\n");
  // Starting 30 seconds before midnight lets the day change first; the event at 00:01 is then due
  // 90 clock seconds after the start, about 0.15 real seconds.
  const RunResult r = Run("2026-12-22T23:59:30");
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(CallerGot("Tonight's news for callers")) << captured_;
}

TEST_F(SupervisionRun, LogoffEventShowsLogoffAndEnds) {
  board_.WriteText("EVENTS.1", "00:01 LOGOFF\r\n");
  board_.WriteText("LOGOFF.ANS", "The board goes down now, bye.\r\n");
  const RunResult r = Run("2026-12-22T23:59:30");
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(CallerGot("The board goes down now, bye.")) << captured_;
  EXPECT_TRUE(ScreenShows("Forced logoff")) << dump_.Text();
}

TEST_F(SupervisionRun, LocalSessionSurvivesAMissingCarrier) {
  // No port: the session is local, and only the idle limit ends the wait.
  const RunResult r = Run("2026-12-22T12:00:00");
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(ScreenShows("Lost carrier")) << dump_.Text();
  EXPECT_TRUE(ScreenShows("User timeout")) << dump_.Text();
}

TEST_F(SupervisionRun, CallerHangingUpEndsWithLostCarrier) {
  int line[2];
  // Close-on-exec keeps the caller's end out of the door process. If the door inherited it,
  // closing it here would not hang up the line.
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, line), 0);
  board_.config.SetBaudRate(38400);
  board_.config.SetCommType(1);
  board_.config.SetPortNumber(1);
  board_.drop.SetLocalSession(false);
  // The caller reads up to the final prompt, then hangs up.
  std::string received;
  std::thread caller([&] {
    char buffer[4096];
    // The whole text received so far is searched each time, because the prompt may be split
    // between two reads.
    while (received.find("Press any key") == std::string::npos) {
      const ssize_t n = read(line[0], buffer, sizeof buffer);
      if (n <= 0) break;
      received.append(buffer, static_cast<size_t>(n));
    }
    close(line[0]);
  });
  const RunResult r =
      Run("2026-12-22T12:00:00", {{"ORVANE_COM1", "fd:" + std::to_string(line[1])}}, {line[1]});
  // Run has returned, so the door is gone. Closing this last copy of its end before the join gives
  // a caller still blocked in read an end of file, so the join cannot hang when the prompt never
  // came.
  close(line[1]);
  caller.join();
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // The caller thread has been joined, so its text can be read here without a lock.
  EXPECT_NE(received.find("Press any key"), std::string::npos) << "the caller never got the prompt";
  EXPECT_TRUE(ScreenShows("Lost carrier")) << dump_.Text();
  ASSERT_TRUE(PathExists(board_.Path("NODE.1")));
  NodeStatusRecord node;
  const std::string bytes = ReadFile(board_.Path("NODE.1"));
  // The copy below takes a full record from the file, so a shorter one has to stop the test first.
  ASSERT_GE(bytes.size(), static_cast<size_t>(NodeStatusRecord::kSize));
  std::copy(bytes.begin(), bytes.begin() + NodeStatusRecord::kSize, node.Data());
  // The node's record must be back at status 0 even though the session ended by a hang-up.
  EXPECT_EQ(node.Status(), 0);
}

}  // namespace
}  // namespace orv::test
