/*
 * Queues keys on a console without a terminal, lets ConsoleReadLine take them, and compares both
 * the returned string and what the echo left on the in-memory screen. Keys are injected before the
 * read, because with an empty queue the read ends at once.
 */
#include "orvane/platform/console/console_line.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "orvane/platform/console/console.h"
#include "orvane/platform/console/screen.h"

namespace orv {
namespace {

class ConsoleLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("ORVANE_CONSOLE", "none", 1);
    ConsoleStart();
    Screen().SetMode(25);
  }
  // The key queue outlives a test: "two" is still partly queued after KeysAfterTheLineStayQueued,
  // so it is emptied here.
  void TearDown() override {
    while (ConsoleKeyPressed()) ConsoleReadKey();
    ConsoleStop();
    unsetenv("ORVANE_CONSOLE");
  }
  static std::string Row(int row) {
    std::string s = Screen().RowText(row).Str();
    // On a blank row the search gives npos, and npos + 1 is 0, so the result is empty.
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
};

TEST_F(ConsoleLineTest, EchoesLocallyAndEditsWithBackspace) {
  ConsoleInjectKeys("ab\bc\r");
  EXPECT_EQ(ConsoleReadLine(255), "ac");
  EXPECT_EQ(Row(1), "ac");
  EXPECT_EQ(Screen().CursorRow(), 2);
  EXPECT_EQ(Screen().CursorColumn(), 1);
}

TEST_F(ConsoleLineTest, BackspaceOnEmptyLineDoesNothing) {
  Screen().Write(Text("> "));
  // The prompt is not part of the line, so neither backspace may rub it out.
  ConsoleInjectKeys("\b\bx\r");
  EXPECT_EQ(ConsoleReadLine(10), "x");
  EXPECT_EQ(Row(1), "> x");
}

TEST_F(ConsoleLineTest, StopsTakingAtTheMaximum) {
  // Past the maximum, c and d are neither stored nor echoed, yet Enter still ends the line.
  ConsoleInjectKeys("abcd\r");
  EXPECT_EQ(ConsoleReadLine(2), "ab");
  EXPECT_EQ(Row(1), "ab");
}

TEST_F(ConsoleLineTest, ExtendedKeysAndControlsAreIgnored) {
  // The length is given because of the zero byte. Zero and 2Dh are one extended key; taken
  // separately, 2Dh would show up as a hyphen.
  ConsoleInjectKeys(
      std::string("a\0\x2d\x1b\x07"
                  "b\r",
                  7));
  EXPECT_EQ(ConsoleReadLine(255), "ab");
  EXPECT_EQ(Row(1), "ab");
}

TEST_F(ConsoleLineTest, KeysAfterTheLineStayQueued) {
  ConsoleInjectKeys("one\rtwo");
  EXPECT_EQ(ConsoleReadLine(255), "one");
  EXPECT_EQ(ConsoleReadKey(), 't');
}

TEST_F(ConsoleLineTest, HeadlessWithoutKeysEndsInsteadOfHanging) {
  ConsoleInjectKeys("par");
  EXPECT_EQ(ConsoleReadLine(255), "par");
}

}  // namespace
}  // namespace orv
