// Every end of a session under Door::Run, end to end with a test door on a
// socket line: the kit's end work is done, the door's destructors run, its
// OnEnd handler runs once, and Run answers the end's exit code.
#include "orvane/door/session_end.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>

#include "orvane/door/testing.h"
#include "orvane/platform/dos/process.h"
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
    [](const ::testing::TestParamInfo<OutsideEnd>& param) {
      return std::string(param.param.name);
    });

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

// An end the door meets while it writes or computes, never thrown from an
// output call: a guard that prints in its destructor is safe, and the end is
// the session's when its function returns.
class ComputeEndTest : public DoorEndTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ComputeEndTest, ASignalWhileTheDoorComputesEndsItAtTheReturn) {
  const std::string mode = GetParam();
  Start(mode);
  // Signalled only once the door computes, past its last kit call.
  for (int i = 0; i < 1000 && access(board_.Path("COMPUTING").c_str(), F_OK) != 0; ++i) {
    usleep(10 * 1000);
  }
  door_.Signal(SIGTERM);
  // The signal is in before the door goes on.
  usleep(100 * 1000);
  board_.WriteText("GO", "");
  Finish();
  EXPECT_EQ(door_.ExitCode(), 143) << door_.Err();
  EXPECT_EQ(Result(), "Signal 143 Ended by signal 15\n");
  EXPECT_EQ(OnEndRuns(), 1);
  EXPECT_EQ(DestructorRuns(), 1);
  EXPECT_EQ(NodeFileStatus(), 0);
  EXPECT_EQ(ReadFile(board_.Path("GUARD.TXT")), mode == "compute" ? "restored\n" : "");
}

INSTANTIATE_TEST_SUITE_P(Doors, ComputeEndTest, ::testing::Values("compute", "compute-quiet"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                           return std::string(param.param) == "compute" ? "GuardPrintsOnTheWayOut"
                                                                        : "Quiet";
                         });

// A caller who has gone while the door only prints: the time runs out as in
// a wait, the output stays bounded, and an input after Run answers at once.
TEST_F(DoorEndTest, ADoorThatOnlyPrintsStillEndsWhenTheTimeIsUp) {
  Start("flood", {{"ORVANE_CLOCK", "2026-12-22T12:00:00*600"}, {"TIME_LEFT", "60"}});
  EXPECT_TRUE(ReadsEnd(caller_, 20000, &received_));
  Finish();
  EXPECT_EQ(door_.ExitCode(), 0) << door_.Err();
  EXPECT_EQ(Result(), "Time up 0 Usertime expired\n");
  EXPECT_NE(Log().find("BBS Closed (Usertime expired)"), std::string::npos) << Log();
  EXPECT_EQ(ReadFile(board_.Path("AFTER.TXT")), "after run: none\n");
  // 200000 lines of the flood would be over 5 MB.
  EXPECT_EQ(received_.find("line 199999 of the flood"), std::string::npos);
  EXPECT_LT(received_.size(), 5000000u);
}

// Once an end has done its work every later end is that end: a handler that
// swallows the second one changes neither the log nor the exit code.
TEST_F(DoorEndTest, AHandlerThatCatchesTheSecondEndLeavesOneReason) {
  Start("onend-catch");
  door_.Signal(SIGTERM);
  EXPECT_TRUE(ReadUntil(caller_, "Saving.", 5000, &received_)) << received_;
  DropLine();
  Finish();
  EXPECT_EQ(door_.ExitCode(), 0) << door_.Err();
  EXPECT_EQ(Result(), "Lost carrier 0 Lost carrier\n");
  EXPECT_NE(Log().find("BBS Closed (Lost carrier)"), std::string::npos) << Log();
  EXPECT_EQ(ReadFile(board_.Path("ONEND.TXT")), "onend\ncaught\n");
  EXPECT_EQ(DestructorRuns(), 1);
  EXPECT_EQ(NodeFileStatus(), 0);
}

// A door that catches everything around its input does not spin: the second
// input past the end ends the process with the end's code.
TEST_F(DoorEndTest, ADoorThatCatchesEverythingStillEnds) {
  Start("catch-loop");
  door_.Signal(SIGTERM);
  Finish();
  EXPECT_EQ(door_.ExitCode(), 143) << door_.Err();
  EXPECT_EQ(ReadFile(board_.Path("LOOP.TXT")), "caught\ncaught\n");
  EXPECT_EQ(OnEndRuns(), 1);
  EXPECT_EQ(NodeFileStatus(), 0);
}

// A Run inside Run leaves the outer one's ends unwinding.
TEST_F(DoorEndTest, ANestedRunKeepsTheOuterEnds) {
  Start("nested");
  EXPECT_TRUE(ReadUntil(caller_, "inner", 5000, &received_)) << received_;
  DropLine();
  Finish();
  EXPECT_EQ(door_.ExitCode(), 0) << door_.Err();
  EXPECT_EQ(Result(), "Lost carrier 0 Lost carrier\n");
  EXPECT_EQ(OnEndRuns(), 1);
  EXPECT_EQ(DestructorRuns(), 1);
  EXPECT_EQ(NodeFileStatus(), 0);
}

// What an exception says reaches standard error as the log has it: control
// characters as "?".
struct ErrorText {
  const char* mode;
  const char* line;
  bool console;  // the sysop's console drawn: the door's own line to standard error
};

class ErrorTextTest : public DoorEndTest, public ::testing::WithParamInterface<ErrorText> {};

TEST_P(ErrorTextTest, ReachesStandardErrorCleaned) {
  const ErrorText& c = GetParam();
  PtyTerminal terminal;
  ASSERT_TRUE(terminal.Ok());
  std::map<std::string, std::string> env;
  if (c.console) env["ORVANE_CONSOLE"] = terminal.SlavePath();
  Start(c.mode, env);
  if (std::string(c.mode) == "onend-throw") DropLine();
  bool ended = false;
  for (int i = 0; i < 500 && !ended; ++i) {
    terminal.Drain(20);
    ended = door_.Wait(0);
  }
  Finish();
  const std::string err = door_.Err();
  EXPECT_NE(err.find(c.line), std::string::npos) << err;
  EXPECT_EQ(err.find('\x1b'), std::string::npos) << err;
  EXPECT_EQ(err.find('\x07'), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(
    Exceptions, ErrorTextTest,
    ::testing::Values(ErrorText{"throw-controls", "Door error: the dragon?[2J??ate it\n", true},
                      ErrorText{"onend-throw", "door: OnEnd failed: save failed?[2J?here\n",
                                false}),
    [](const ::testing::TestParamInfo<ErrorText>& param) {
      return std::string(param.param.mode) == "onend-throw" ? "OnEndHandler" : "DoorsOwn";
    });

#if defined(__SANITIZE_ADDRESS__)
#define ORV_TEST_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORV_TEST_UNDER_ASAN 1
#endif
#endif

// Out of memory under Run: the kit's memory stop, no unwinding (it would
// allocate) and none of the door's code run after it.
class OutOfMemoryTest : public DoorEndTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(OutOfMemoryTest, StopsAsTheKitsMemoryStopDoes) {
#ifdef ORV_TEST_UNDER_ASAN
  GTEST_SKIP() << "the sanitizer's own operator new reports the failure itself";
#endif
  Start(GetParam());
  Finish();
  EXPECT_EQ(door_.ExitCode(), 203) << door_.Err();
  EXPECT_NE(door_.Err().find("Runtime error 203: heap"), std::string::npos) << door_.Err();
  EXPECT_EQ(ReadFile(board_.Path("OOM.TXT")), "");
  EXPECT_EQ(Result(), "");
  EXPECT_EQ(OnEndRuns(), 0);
  EXPECT_EQ(DestructorRuns(), 0);
}

INSTANTIATE_TEST_SUITE_P(Heap, OutOfMemoryTest, ::testing::Values("oom", "oom-exhaust"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                           return std::string(param.param) == "oom" ? "OneHugeBlock"
                                                                    : "HeapRunsOut";
                         });

// The reason of an end is the one the kit named as it made the end, whatever
// its words say.
TEST(EndReasonTest, TheReasonIsNamedByTheEndNotReadFromItsWords) {
  const struct {
    EndReason set;
    const char* words;
  } cases[] = {
      {EndReason::TimeUp, "Your time is up, friend"},
      {EndReason::CarrierLost, "Usertime expired"},
      {EndReason::Other, "Lost carrier"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    session_end::ResetForTests();
    session_end::Arm();
    if (c.set != EndReason::Other) SetEndReason(c.set);
    try {
      SessionEndBegins(c.words);
      Terminate(0);
    } catch (const SessionEnded& end) {
      EXPECT_EQ(end.reason, c.set);
      EXPECT_EQ(end.text, c.words);
    }
    EXPECT_TRUE(session_end::Ended());
  }
  session_end::ResetForTests();
}

// The sysop's keys at the console end the session the same way.
class SysopKeyEndTest : public DoorEndTest {
 protected:
  // Runs the test door at a line input with the console on a pty, types
  // `keys` there and waits for the end.
  void EndByKeys(const char* keys, const std::vector<std::string>& args,
                 std::map<std::string, std::string> env) {
    std::remove(board_.Path("RESULT.TXT").c_str());
    std::remove(board_.Path("DTOR.TXT").c_str());
    DoorProcess door;
    door.SetProgram(ORV_API_END_DOOR);
    PtyTerminal terminal;
    ASSERT_TRUE(terminal.Ok());
    int line[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, line), 0);
    board_.Write();
    if (!door32_.empty()) {
      std::string file = door32_;
      file.replace(file.find("{fd}"), 4, std::to_string(line[1]));
      board_.WriteText("DOOR32.SYS", file);
    }
    env["ORVANE_CONSOLE"] = terminal.SlavePath();
    env["ORV_TEST_END"] = "wait";
    if (!env.count("ORVANE_COM1")) env["ORVANE_COM1"] = "fd:" + std::to_string(line[1]);
    ASSERT_TRUE(door.Start(board_, args, env, {line[1]}, logs_.Path()));
    close(line[1]);
    std::string got;
    EXPECT_TRUE(ReadUntil(line[0], "READY", 10000, &got)) << got << door.Err();
    terminal.Drain(200);
    terminal.Type(keys);
    bool ended = false;
    for (int i = 0; i < 500 && !ended; ++i) {
      terminal.Drain(20);
      ended = door.Wait(0);
    }
    ASSERT_TRUE(ended);
    close(line[0]);
    exit_code_ = door.ExitCode();
    err_ = door.Err();
  }
  std::string door32_;  // a DOOR32.SYS to start from, "{fd}" for the line
  int exit_code_ = -1;
  std::string err_;
};

TEST_F(SysopKeyEndTest, SysopKeysUnwindWithTheirCodes) {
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
    EndByKeys(c.keys, {"1"}, {});
    EXPECT_EQ(exit_code_, c.exit_code) << err_;
    EXPECT_EQ(Result(), std::string(c.result) + "\n");
    EXPECT_EQ(DestructorRuns(), 1);
  }
}

// Without a board of ours the host board reads the lock-out from the exit
// code alone; the log and the blacklist are as on our board.
TEST_F(SysopKeyEndTest, ALockOutWithoutABoardHasItsOwnCode) {
  door32_ =
      "1\r\n{fd}\r\n38400\r\nLakeside BBS\r\n42\r\nKim Tran\r\nkimt\r\n20\r\n45\r\n1\r\n1\r\n";
  EndByKeys("\x1bl", {"--dropfile", "DOOR32.SYS"},
            {{"ORVANE", TestBoard::kUnset}, {"ORVANE_COM1", TestBoard::kUnset}});
  EXPECT_EQ(exit_code_, 10) << err_;
  EXPECT_EQ(Result(), "Locked out 10 User lockout.\n");
  EXPECT_EQ(DestructorRuns(), 1);
  EXPECT_NE(Log().find("BBS Closed (User lockout.)"), std::string::npos) << Log();
  EXPECT_EQ(ReadFile(board_.Path("BLACKLIS.TXT")), "kimt\r\n");
}

}  // namespace
}  // namespace orv::test
