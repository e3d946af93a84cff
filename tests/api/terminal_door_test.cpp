// The waits and the terminal probe end to end: a door on the API asks the
// caller's terminal at its start, then sleeps; the caller answers on a socket
// line, types keys between, hangs up or runs out of time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <string>

#include "tests/e2e_faults/door_process.h"
#include "tests/support/process_runner.h"

namespace orv::test {
namespace {

class TerminalDoorTest : public SocketNodeTest {
 protected:
  TerminalDoorTest() {
    door_.SetProgram(ORV_API_TERMINAL_DOOR);
    board_.drop.SetLocalSession(false);
    board_.drop.SetTimeLeftBase("12:00:00");
  }
  void Start(std::map<std::string, std::string> env = {}) { StartOnLine({"1"}, std::move(env)); }
  // Waits for the questions and answers them, with keys typed around.
  void AnswerProbe() {
    ASSERT_TRUE(ReadUntil(caller_, "\x1b[c", 10000, &received_)) << received_ << door_.Err();
    Send(
        "a\x1b[50;132R"
        "b\x1b[=67;84;101;114;109;1;316c");
  }
  void Send(const std::string& bytes) {
    ASSERT_EQ(write(caller_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void Finish() {
    ASSERT_TRUE(door_.Wait(20000)) << "the door did not end";
    EXPECT_EQ(door_.KilledBy(), 0);
  }
  std::string Result() const { return ReadFile(board_.Path("RESULT.TXT")); }

  std::string received_;
};

TEST_F(TerminalDoorTest, TheProbeAtTheStartSizesTheCallerAndKeepsTheKeys) {
  Start({{"ORV_TEST_SLEEP", "1"}});
  AnswerProbe();
  ASSERT_TRUE(ReadUntil(caller_, "READY", 10000, &received_)) << received_ << door_.Err();
  EXPECT_NE(received_.find("SIZE 132x50 cterm 1.316 VIEW 132x50"), std::string::npos) << received_;
  Send("c\x1b[A");  // typed while the door sleeps
  ASSERT_TRUE(ReadUntil(caller_, "KEY:Up", 10000, &received_)) << received_ << door_.Err();
  const size_t awake = received_.find("AWAKE");
  ASSERT_NE(awake, std::string::npos) << received_;
  EXPECT_EQ(received_.substr(awake), "AWAKE\r\nKEY:a\r\nKEY:b\r\nKEY:c\r\nKEY:Up\r\n");
  Finish();
  EXPECT_EQ(Result(), "returned 0\n");
}

TEST_F(TerminalDoorTest, TheSleepEndsWhenTheCallerHangsUp) {
  Start();
  AnswerProbe();
  ASSERT_TRUE(ReadUntil(caller_, "READY", 10000, &received_)) << received_ << door_.Err();
  close(caller_);
  caller_ = -1;
  Finish();
  EXPECT_EQ(door_.ExitCode(), 0);
  EXPECT_EQ(Result(), "Lost carrier 0 Lost carrier\n");
}

TEST_F(TerminalDoorTest, TheSleepEndsAtTheTimeLimit) {
  board_.drop.SetSecondsLeft(600);
  // Ten minutes pass in a second, most of them in the sleep.
  Start({{"ORVANE_CLOCK", "2026-12-22T12:00:00*600"}});
  AnswerProbe();
  ASSERT_TRUE(ReadUntil(caller_, "READY", 10000, &received_)) << received_ << door_.Err();
  Finish();
  EXPECT_EQ(door_.ExitCode(), 0);
  EXPECT_EQ(Result(), "Time up 0 Usertime expired\n");
  EXPECT_EQ(received_.find("AWAKE"), std::string::npos);
}

}  // namespace
}  // namespace orv::test
