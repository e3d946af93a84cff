// orv::Door's menus and field as a caller on the line meets them: the test
// door's "menus" session end to end, for an ANSI and an ASCII caller.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/e2e_faults/door_process.h"
#include "tests/support/process_runner.h"

namespace orv::test {
namespace {

class MenuCallsTest : public SocketNodeTest {
 protected:
  MenuCallsTest() {
    door_.SetProgram(ORV_API_END_DOOR);
    board_.drop.SetLocalSession(false);
  }
  // Types `keys` once `prompt` has come; what came meanwhile is kept.
  void Answer(const std::string& prompt, const std::string& keys) {
    ASSERT_TRUE(ReadUntil(caller_, prompt, 10000, &received_)) << received_ << door_.Err();
    ASSERT_EQ(write(caller_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  std::string received_;
};

TEST_F(MenuCallsTest, AnAnsiCallerMovesChoosesAndEdits) {
  board_.drop.SetGraphicsMode("ANS");
  StartOnLine({"1"}, {{"ORV_TEST_END", "menus"}});
  Answer(" Quit ", "\x1b[B\r");                // Down, Enter
  Answer("chosen:1\r\n", "\x1b[H\x1b[2~X\r");  // Home, overwrite: "Xda"
  Answer("line:Xda\r\n", "\x1b");              // Esc leaves the popup
  ASSERT_TRUE(ReadUntil(caller_, "popup:-1\r\n", 10000, &received_)) << received_;
  EXPECT_TRUE(ReadsEnd(caller_, 10000, &received_));
  ASSERT_TRUE(door_.Wait(10000));
  EXPECT_EQ(door_.ExitCode(), 0) << door_.Err();
  EXPECT_NE(received_.find(" Pick "), std::string::npos) << received_;
}

TEST_F(MenuCallsTest, AnAsciiCallerGetsTheNumberedListAndAPlainLine) {
  board_.drop.SetGraphicsMode("ASC");
  StartOnLine({"1"}, {{"ORV_TEST_END", "menus"}});
  Answer("1-2 or the item's key: ", "q");
  Answer("chosen:1\r\n", "\b!\r");  // the line ends in "Ad!"
  Answer("Pick\r\n1. One\r\n2. Two\r\n1-2: ", "2\r");
  ASSERT_TRUE(ReadUntil(caller_, "popup:1\r\n", 10000, &received_)) << received_;
  ASSERT_TRUE(door_.Wait(10000));
  EXPECT_EQ(door_.ExitCode(), 0) << door_.Err();
  EXPECT_NE(received_.find("q\r\nchosen:1\r\nAda\b \b!\r\nline:Ad!\r\n"), std::string::npos)
      << received_;
  EXPECT_EQ(received_.find('\x1b'), std::string::npos) << received_;
}

}  // namespace
}  // namespace orv::test
