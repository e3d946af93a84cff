// Every end of a session under Door::Run, end to end with a test door on a
// socket line: the kit's end work is done, the door's destructors run, its
// OnEnd handler runs once, and Run answers the end's exit code.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "tests/e2e_console/pty_terminal.h"
#include "tests/e2e_faults/door_process.h"
#include "tests/support/process_runner.h"

namespace orv::test {
namespace {

// Each match includes the line end, so a last line cut short does not count. "onend\nonend\n"
// gives 2 and an empty text 0.
int CountLines(const std::string& text, const std::string& line) {
  int n = 0;
  for (size_t at = text.find(line + "\n"); at != std::string::npos;
       at = text.find(line + "\n", at + 1)) {
    ++n;
  }
  return n;
}

// A test calls Start, brings about the end, then calls Finish, and reads the files in the board's
// directory only after that, when the door can write no more.
class DoorEndTest : public SocketNodeTest {
 protected:
  DoorEndTest() {
    door_.SetProgram(ORV_API_END_DOOR);
    board_.drop.SetLocalSession(false);
    board_.drop.SetTimeLeftBase("12:00:00");
  }
  // Starts the door in `mode` and waits until its session runs.
  void Start(const std::string& mode, std::map<std::string, std::string> env = {}) {
    env["ORV_TEST_END"] = mode;
    // TIME_LEFT and EVENTS are the tests' own keys, not meant for the door: they become the drop
    // file's seconds and the board's events file, and leave the environment before the start.
    if (env.count("TIME_LEFT")) {
      board_.drop.SetSecondsLeft(std::stoi(env["TIME_LEFT"]));
      env.erase("TIME_LEFT");
    }
    // EVENTS needs ORVANE_CLOCK beside it, because the time of day is cut from that text:
    // "2026-12-22T23:59:30*600" gives "23:59:30". Without it the string is empty and substr
    // throws.
    if (env.count("EVENTS")) {
      // The session starts at the clock's start; the board's events file.
      board_.drop.SetTimeLeftBase(Text(env["ORVANE_CLOCK"].substr(11, 8)));
      board_.WriteText("EVENTS.1", env["EVENTS"]);
      env.erase("EVENTS");
    }
    StartOnLine({"1"}, std::move(env));
    ASSERT_TRUE(ReadUntil(caller_, "READY", 10000, &received_)) << received_ << door_.Err();
  }
  // KilledBy must be 0 even after a signal: the door turns the signal into an end of its session,
  // so 143 is a code it returns, not the mark of a killed process.
  void Finish() {
    ASSERT_TRUE(door_.Wait(10000)) << "the door did not end";
    EXPECT_EQ(door_.KilledBy(), 0);
  }
  std::string Result() const { return ReadFile(board_.Path("RESULT.TXT")); }
  std::string Log() const { return ReadFile(board_.Path("LOG1.TXT")); }
  int OnEndRuns() const { return CountLines(ReadFile(board_.Path("ONEND.TXT")), "onend"); }
  int DestructorRuns() const {
    return CountLines(ReadFile(board_.Path("DTOR.TXT")), "destructor ran");
  }
  void DropLine() {
    close(caller_);
    caller_ = -1;
  }

  std::string received_;
};

struct OutsideEnd {
  const char* name;
  std::map<std::string, std::string> env;
  // A plain function pointer, so the lambdas capture nothing. It takes the base class because the
  // derived one is declared only below, and the lambdas cast back to it.
  void (*act)(DoorEndTest&);
  int exit_code;
  const char* result;  // reason, code and the kit's words, as RESULT.TXT has them
};

class OutsideEndTest : public DoorEndTest, public ::testing::WithParamInterface<OutsideEnd> {
 public:
  using DoorEndTest::DropLine;
  void Signal(int sig) { door_.Signal(sig); }
};

TEST_P(OutsideEndTest, UnwindsWithItsReasonAndCode) {
  const OutsideEnd& c = GetParam();
  Start("wait", c.env);
  c.act(*this);
  Finish();
  EXPECT_EQ(door_.ExitCode(), c.exit_code) << door_.Err();
  EXPECT_EQ(Result(), std::string(c.result) + "\n");
  EXPECT_EQ(OnEndRuns(), 1);
  EXPECT_EQ(DestructorRuns(), 1);
  EXPECT_EQ(NodeFileStatus(), 0);
  // The session is logged: the end that came says why.
  if (c.exit_code == 0) {
    // Takes the kit's words after the code: "Time up 0 Usertime expired" leaves "Usertime
    // expired". The 3 is the length of " 0 ", which only the results with code 0 contain.
    const std::string words = std::string(c.result).substr(std::string(c.result).rfind(" 0 ") + 3);
    EXPECT_NE(Log().find("BBS Closed (" + words + ")"), std::string::npos) << Log();
  }
}

// The signal codes are 128 plus the signal's number: 128 + 15 = 143, 128 + 2 = 130. The last three
// cases have an empty act because the clock brings the end. At 600 times normal speed the 60
// seconds of TimeUp pass in a tenth of a second, and the 90 from 23:59:30 to 00:01 in 0.15.
INSTANTIATE_TEST_SUITE_P(
    Ends, OutsideEndTest,
    ::testing::Values(
        OutsideEnd{"LineDropped",
                   {},
                   [](DoorEndTest& run) { static_cast<OutsideEndTest&>(run).DropLine(); },
                   0,
                   "Lost carrier 0 Lost carrier"},
        OutsideEnd{"Sigterm",
                   {},
                   [](DoorEndTest& run) { static_cast<OutsideEndTest&>(run).Signal(SIGTERM); },
                   143,
                   "Signal 143 Ended by signal 15"},
        OutsideEnd{"Sigint",
                   {},
                   [](DoorEndTest& run) { static_cast<OutsideEndTest&>(run).Signal(SIGINT); },
                   130,
                   "Signal 130 Ended by signal 2"},
        OutsideEnd{"Idle",
                   {{"ORVANE_CLOCK", "2026-12-22T12:00:00*600"}},
                   [](DoorEndTest&) {},
                   0,
                   "Idle 0 User timeout"},
        OutsideEnd{"TimeUp",
                   {{"ORVANE_CLOCK", "2026-12-22T12:00:00*600"}, {"TIME_LEFT", "60"}},
                   [](DoorEndTest&) {},
                   0,
                   "Time up 0 Usertime expired"},
        OutsideEnd{"ForcedLogoff",
                   {{"ORVANE_CLOCK", "2026-12-22T23:59:30*600"}, {"EVENTS", "00:01 LOGOFF\r\n"}},
                   [](DoorEndTest&) {},
                   0,
                   "Forced logoff 0 Forced logoff"}),
    [](const ::testing::TestParamInfo<OutsideEnd>& param) { return std::string(param.param.name); });

// What the door's own code does inside Run.
TEST_F(DoorEndTest, TheDoorsExceptionEndsInOrderWithCodeOne) {
  Start("throw");
  Finish();
  EXPECT_EQ(door_.ExitCode(), 1);
  EXPECT_NE(door_.Err().find("the dragon ate the save file"), std::string::npos) << door_.Err();
  EXPECT_NE(Log().find("Door error: the dragon ate the save file"), std::string::npos) << Log();
  EXPECT_EQ(Result(), "Door error 1 Door error\n");
  EXPECT_EQ(OnEndRuns(), 1);
  EXPECT_EQ(DestructorRuns(), 1);
  EXPECT_EQ(NodeFileStatus(), 0);
  const ScreenDump dump = board_.ReadScreenDump();
  ASSERT_TRUE(dump.valid);
  EXPECT_NE(dump.FindRow("Door error: the dragon ate the save file"), 0) << dump.Text();
}

TEST_F(DoorEndTest, ARunTimeErrorUnwindsWithItsNumber) {
  Start("runerror");
  Finish();
  EXPECT_EQ(door_.ExitCode(), 2);
  EXPECT_NE(door_.Err().find("Runtime error 2: NOSUCH.DAT"), std::string::npos) << door_.Err();
  EXPECT_EQ(Result(), "Runtime error 2 Runtime error 2\n");
  EXPECT_EQ(OnEndRuns(), 1);
  EXPECT_EQ(DestructorRuns(), 1);
}

TEST_F(DoorEndTest, ReturningNormallyClosesTheKitWithoutTheEndHandler) {
  Start("return");
  // The test leaves its own end open, so the end of data read here comes from the door closing its
  // side.
  EXPECT_TRUE(ReadsEnd(caller_, 5000, &received_));
  Finish();
  EXPECT_EQ(door_.ExitCode(), 5);
  EXPECT_EQ(Result(), "returned 5\n");
  EXPECT_EQ(OnEndRuns(), 0);
  EXPECT_EQ(DestructorRuns(), 1);
  EXPECT_TRUE(board_.ReadScreenDump().valid);
}

// The door catches the end here, yet the code and the result must be those of the uncaught
// LineDropped case, and AFTER.TXT must name the same end again.
TEST_F(DoorEndTest, ADoorThatCatchesTheEndStillEndsWithTheEndsCode) {
  Start("catch");
  DropLine();
  Finish();
  EXPECT_EQ(door_.ExitCode(), 0);
  EXPECT_EQ(Result(), "Lost carrier 0 Lost carrier\n");
  EXPECT_EQ(DestructorRuns(), 1);
  EXPECT_EQ(ReadFile(board_.Path("AFTER.TXT")), "unwinding: []\nagain: Lost carrier\n");
}

TEST_F(DoorEndTest, ASecondEndInsideTheEndHandlerRunsItOnceAndEndsOnce) {
  Start("onend-wait");
  door_.Signal(SIGTERM);
  // The handler waits for a key; the line going away ends it a second time.
  EXPECT_TRUE(ReadUntil(caller_, "Saving.", 5000, &received_)) << received_;
  // The line may go only after "Saving." is seen; earlier, the second end could come before the
  // handler runs.
  DropLine();
  Finish();
  EXPECT_EQ(OnEndRuns(), 1);
  EXPECT_EQ(DestructorRuns(), 1);
  EXPECT_EQ(NodeFileStatus(), 0);
  // Either end may give the code: 143 from the signal, 0 from the lost line.
  EXPECT_TRUE(door_.ExitCode() == 143 || door_.ExitCode() == 0) << door_.ExitCode();
}

// The sysop's keys at the console end the session the same way.
TEST_F(DoorEndTest, SysopKeysUnwindWithTheirCodes) {
  const struct {
    const char* keys;
    int exit_code;
    const char* result;
  } cases[] = {
      {"\x1bx", 100, "Sysop exit 100 Sysop exit."},
      {"\x1bh", 0, "Sysop hangup 0 Sysop hangup."},
      {"\x1bl", 0, "Locked out 0 User lockout."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    // All cases share one board directory, so files left by the case before would pass for this
    // one's.
    std::remove(board_.Path("RESULT.TXT").c_str());
    std::remove(board_.Path("DTOR.TXT").c_str());
    DoorProcess door;
    door.SetProgram(ORV_API_END_DOOR);
    PtyTerminal terminal;
    ASSERT_TRUE(terminal.Ok());
    int line[2];
    // Close-on-exec keeps line[0] out of the door, which would otherwise hold the caller's end
    // open itself.
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, line), 0);
    board_.Write();
    ASSERT_TRUE(door.Start(board_, {"1"},
                           {{"ORVANE_COM1", "fd:" + std::to_string(line[1])},
                            {"ORVANE_CONSOLE", terminal.SlavePath()},
                            {"ORV_TEST_END", "wait"}},
                           {line[1]}, logs_.Path()));
    close(line[1]);
    std::string got;
    EXPECT_TRUE(ReadUntil(line[0], "READY", 10000, &got)) << got;
    terminal.Drain(200);
    terminal.Type(c.keys);
    // The terminal is read while waiting, since a door blocked on a full console could not finish.
    // 500 rounds of 20 ms allow about ten seconds.
    bool ended = false;
    for (int i = 0; i < 500 && !ended; ++i) {
      terminal.Drain(20);
      ended = door.Wait(0);
    }
    ASSERT_TRUE(ended);
    // Closed only now, so that the key and not a lost line ended the session.
    close(line[0]);
    EXPECT_EQ(door.ExitCode(), c.exit_code) << door.Err();
    EXPECT_EQ(Result(), std::string(c.result) + "\n");
    EXPECT_EQ(DestructorRuns(), 1);
  }
}

}  // namespace
}  // namespace orv::test
