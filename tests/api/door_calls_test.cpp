// orv::Door's output, file and key calls as a caller on the line meets them:
// the test door's "calls" session, end to end.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>

#include "tests/e2e_faults/door_process.h"
#include "tests/support/process_runner.h"

namespace orv::test {
namespace {

constexpr const char* kYellow = "\x1b[1;33;40m";
constexpr const char* kGrey = "\x1b[0;37;40m";

class DoorCallsTest : public SocketNodeTest {
 protected:
  DoorCallsTest() {
    door_.SetProgram(ORV_API_END_DOOR);
    board_.drop.SetLocalSession(false);
    board_.drop.SetGraphicsMode("ANS");
    board_.drop.SetUserName("Ada Byron");
    board_.WriteText("HELLO.ORV", "@X0EHi @USERNAME@@X07\r\n");
  }
  void Type(const std::string& keys) {
    ASSERT_EQ(write(caller_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  std::string received_;
};

TEST_F(DoorCallsTest, EachCallWritesAndReadsAsItSays) {
  StartOnLine({"1"}, {{"ORV_TEST_END", "calls"}});
  ASSERT_TRUE(ReadUntil(caller_, "KEYS\r\n", 10000, &received_)) << received_ << door_.Err();
  const std::string before = received_.substr(received_.find("ended:"));
  EXPECT_EQ(before, std::string("ended:false\r\n") +
                        // Caller text: no codes, controls as "?".
                        "@CLS@?!\r\n"
                        // Raw: the bytes as they are, codes not read.
                        "@X0E\x1b[0mraw\r\n" +
                        // Door text with caller text inside it.
                        kYellow + "@X0C" + kGrey + "\r\n\r\n" +
                        // A bad format: a text in its place, and the line goes on.
                        "{bad format}\r\n" +
                        "none:false\r\n" + kYellow + "Hi Ada Byron" + kGrey + "\r\n" +
                        "file:true\r\n"
                        // Nothing typed yet: no key waits.
                        "key:false\r\n"
                        "KEYS\r\n");
  // Keys not asked for are no answer; the answer comes in capitals.
  received_.clear();
  Type("xy");
  ASSERT_TRUE(ReadUntil(caller_, "answer:Y\r\n", 5000, &received_)) << received_;
  ASSERT_TRUE(ReadUntil(caller_, "Press any key", 5000, &received_)) << received_;
  Type(" ");
  EXPECT_TRUE(ReadsEnd(caller_, 5000, &received_));
  ASSERT_TRUE(door_.Wait(10000));
  EXPECT_EQ(door_.ExitCode(), 0) << door_.Err();
  // "x" was no answer and was not echoed; the kit's prompt is gone again;
  // the clock stands still here, so the caller has the whole hour.
  EXPECT_EQ(received_.substr(0, 10), "answer:Y\r\n") << received_;
  const std::string tail = "\x1b[78Dminutes:60\r\n";
  ASSERT_GE(received_.size(), tail.size());
  EXPECT_EQ(received_.substr(received_.size() - tail.size()), tail) << received_;
  EXPECT_EQ(ReadFile(board_.Path("RESULT.TXT")), "returned 0\n");
  const std::string log = ReadFile(board_.Path("LOG1.TXT"));
  EXPECT_NE(log.find("  door line?\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("  Print: bad format: "), std::string::npos) << log;
}

// With the session's log turned off the end is not logged; with it on (the
// API's default) it is.
TEST_F(DoorCallsTest, TheSessionsEndIsLoggedUnlessTheDoorTurnsItOff) {
  for (const bool logged : {true, false}) {
    SCOPED_TRACE(logged ? "logged" : "not logged");
    std::remove(board_.Path("LOG1.TXT").c_str());
    DoorProcess door;
    door.SetProgram(ORV_API_END_DOOR);
    int line[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, line), 0);
    board_.Write();
    std::map<std::string, std::string> env = {{"ORVANE_COM1", "fd:" + std::to_string(line[1])},
                                              {"ORV_TEST_END", "wait"}};
    if (!logged) env["ORV_TEST_NOLOG"] = "1";
    ASSERT_TRUE(door.Start(board_, {"1"}, env, {line[1]}, logs_.Path()));
    close(line[1]);
    std::string got;
    EXPECT_TRUE(ReadUntil(line[0], "READY", 10000, &got)) << got << door.Err();
    close(line[0]);
    ASSERT_TRUE(door.Wait(10000));
    EXPECT_EQ(door.ExitCode(), 0) << door.Err();
    const std::string log = ReadFile(board_.Path("LOG1.TXT"));
    EXPECT_EQ(log.find("BBS Closed (Lost carrier)") != std::string::npos, logged) << log;
  }
}

// What the door can ask of the session, on a board, with words of its own
// after the node (and a kit option among them).
TEST_F(DoorCallsTest, TheDoorAsksItsDirectoryArgumentsBoardAndCaller) {
  board_.config.SetBoardName("The Lighthouse");
  board_.config.SetSysopName("Grace H");
  board_.drop.SetPhoneNumber("555-0142");
  board_.drop.SetTotalCalls(77);
  board_.drop.SetPageLength(42);
  StartOnLine({"1", "--level", "--utf8", "2 words"}, {{"ORV_TEST_END", "facts"}});
  ASSERT_TRUE(ReadsEnd(caller_, 10000, &received_)) << received_ << door_.Err();
  ASSERT_TRUE(door_.Wait(10000));
  EXPECT_EQ(door_.ExitCode(), 0) << door_.Err();
  const std::string facts = "dir:" + board_.dir.Path() +
                            " args:[--level][2 words] board:The Lighthouse/Grace H"
                            " phone:555-0142 calls:77 screen:80x43\r\n"
                            "The Lighthouse|Grace H|555-0142|77\r\n";
  EXPECT_NE(received_.find(facts), std::string::npos) << received_;
}

// The door's idle limit: the caller is warned a minute before it, the prompt
// and what was typed come again, then the session ends as idle.
TEST_F(DoorCallsTest, TheDoorsIdleLimitWarnsThenEnds) {
  // A clock minute is half a real second here.
  StartOnLine({"1"}, {{"ORV_TEST_END", "idle"}, {"ORVANE_CLOCK", "2026-12-22T12:00:00*120"}});
  ASSERT_TRUE(ReadUntil(caller_, "Name: ", 10000, &received_)) << received_ << door_.Err();
  Type("ab");
  EXPECT_TRUE(ReadsEnd(caller_, 10000, &received_));
  const size_t warned = received_.find("Still there? Press a key, or the call ends in a minute.");
  ASSERT_NE(warned, std::string::npos) << received_;
  EXPECT_NE(received_.find("\r\nName: ab", warned), std::string::npos) << received_;
  ASSERT_TRUE(door_.Wait(10000));
  EXPECT_EQ(door_.ExitCode(), 0) << door_.Err();
  EXPECT_EQ(ReadFile(board_.Path("RESULT.TXT")), "Idle 0 User timeout\n");
}

}  // namespace
}  // namespace orv::test
