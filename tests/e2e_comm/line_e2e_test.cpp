// The real door over a socket pair standing for the caller's line.
#include <gtest/gtest.h>

#include "lastcall/caller_records.h"
#include "tests/comm/comm_fixture.h"
#include "tests/support/board.h"

namespace orv::test {
namespace {

// Counts matches that do not overlap by resuming after each one: "\r\n\r\n" gives 2 for "\r\n".
// The text in `end` must not be empty, or the search would never advance.
int LineEnds(const std::string& s, const std::string& end) {
  int n = 0;
  for (size_t at = s.find(end); at != std::string::npos; at = s.find(end, at + end.size())) ++n;
  return n;
}

// Holds the line settings the tests share. The comm type is left out because each test picks its
// own, and it must be set before the board is written.
class LineEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    board_.config.SetPortNumber(1);
    board_.config.SetBaudRate(9600);
    board_.config.SetDataBits(8);
    board_.config.SetParity('N');
    board_.config.SetStopBits(1);
    board_.WriteText("BBS1.DAT", "");
    board_.WriteText("LASTCALL.DAT", "");
  }
  // Runs node 1 with COM1 on the socket pair; the caller's key is waiting.
  RunResult Run(uint8_t comm_type, const std::string& keys = "x") {
    board_.config.SetCommType(comm_type);
    board_.Write();
    // Run blocks until the door has ended, so the key is sent first and waits in the socket's
    // buffer.
    pair_.Send(keys);
    return board_.Run({"1"}, {{"ORVANE_COM1", "fd:" + std::to_string(pair_.door)}}, "",
                      {pair_.door});
  }
  TestBoard board_;
  SocketPair pair_;
};

TEST_F(LineEndToEnd, ListingReachesTheCallerThroughFossilWithCrLf) {
  const RunResult r = Run(1);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string got = pair_.Receive();
  EXPECT_NE(got.find("\x1B["), std::string::npos);  // an ANSI caller
  EXPECT_GT(LineEnds(got, "\r\n"), 5);
  // Each CR LF pair holds exactly one LF, so equal counts rule out a bare LF: "a\r\nb\n" would
  // give 1 against 2.
  EXPECT_EQ(LineEnds(got, "\r\n"), LineEnds(got, "\n"));  // every LF after a CR
}

TEST_F(LineEndToEnd, ListingReachesTheCallerThroughTheUartWithLfCr) {
  const RunResult r = Run(2);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string got = pair_.Receive();
  EXPECT_GT(LineEnds(got, "\n\r"), 5);
  // Output in CR LF order would fail here, since "\r\n\r\n" holds two LFs but only one "\n\r".
  EXPECT_EQ(LineEnds(got, "\n\r"), LineEnds(got, "\n"));  // every LF before a CR
}

// A door under Run on the UART driver returns from main: its port closed
// first, nothing of the UART's runs while the program's lines are freed. The
// caller's key was typed before the port opened and answers the prompt.
TEST_F(LineEndToEnd, DoorUnderRunOnTheUartReturnsFromMainCleanly) {
  board_.config.SetCommType(2);
  board_.Write();
  pair_.Send("x");
  RunOptions o;
  o.args = {"1"};
  o.env = board_.Env();
  o.env["ORVANE_COM1"] = "fd:" + std::to_string(pair_.door);
  o.cwd = board_.dir.Path();
  o.keep_fds = {pair_.door};
  const RunResult r = RunProgram(ORV_HELLO_DOOR_BIN, o);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
  const std::string got = pair_.Receive();
  EXPECT_NE(got.find("welcome to the door!"), std::string::npos) << got;
}

TEST_F(LineEndToEnd, MissingFossilDriverGivesItsFourLines) {
  board_.config.SetCommType(1);
  board_.Write();
  // COM1 is unset here, so the door has no line to open and must stop with exit code 1.
  const RunResult r = board_.Run({"1"}, {{"ORVANE_COM1", TestBoard::kUnset}});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("ORVANE BBS System v1.0"), std::string::npos);
  EXPECT_NE(r.out.find("\xE2\x96\xA0 BBS closed with errors.\n"), std::string::npos);
  EXPECT_NE(r.out.find("\xE2\x96\xA0 Fossil driver is not loaded.\n"), std::string::npos);
}

TEST_F(LineEndToEnd, BadSettingIsNamedOnStandardError) {
  board_.config.SetCommType(1);
  board_.Write();
  const RunResult r = board_.Run({"1"}, {{"ORVANE_COM1", "tty:/nonexistent/modem"}});
  EXPECT_EQ(r.exit_code, 1);
  // The message has to repeat the whole setting and then the bare path, without its "tty:" prefix.
  EXPECT_NE(r.err.find("ORVANE_COM1=tty:/nonexistent/modem: cannot open /nonexistent/modem"),
            std::string::npos)
      << r.err;
}

// The socket is offered to the door although the rate is 0, so silence on the caller's end shows
// that the line was left alone. At 2000 times normal speed a minute on the door's clock takes 30
// ms.
TEST_F(LineEndToEnd, RateZeroOpensNothing) {
  board_.config.SetBaudRate(0);
  board_.config.SetCommType(1);
  board_.Write();
  // A local session with nobody at the keyboard ends at the idle limit; the
  // clock runs fast so that comes at once.
  const RunResult r = board_.Run({"1"},
                                 {{"ORVANE_COM1", "fd:" + std::to_string(pair_.door)},
                                  {"ORVANE_CLOCK", "2026-12-22T12:00:00*2000"}},
                                 "", {pair_.door});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out.find("Fossil"), std::string::npos);
  EXPECT_EQ(pair_.Receive(50), "");
}

TEST_F(LineEndToEnd, CallerWhoVanishesIsLostCarrier) {
  board_.config.SetCommType(1);
  board_.Write();
  // The caller is gone before the door starts, so no key can ever arrive; the run must still end
  // by itself, with exit code 0 and not by the time-out.
  pair_.CloseCaller();
  const RunResult r =
      board_.Run({"1"}, {{"ORVANE_COM1", "fd:" + std::to_string(pair_.door)}}, "", {pair_.door});
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0) << r.err;
}

}  // namespace
}  // namespace orv::test
