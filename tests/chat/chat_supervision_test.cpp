// Supervision inside a line chat where only the sysop types: each of the
// sysop's keys runs the time check a key wait runs, so the caller's time
// warns and ends the session as at any prompt.
#include <gtest/gtest.h>

#include <string>

#include "orvane/doorkit/chat/line_chat.h"
#include "tests/chat/chat_fixture.h"
#include "orvane/util/clock.h"

namespace orv::test {
namespace {

const std::string kF1 = std::string(1, '\0') + static_cast<char>(59);
constexpr const char* kWarning = "Only a few minutes left!";

class ChatSupervisionTest : public ChatTest {
 protected:
  void SetUp() override {
    ChatTest::SetUp();
    Kit().Kit->StringBlock4->entries[200 - 151] = kWarning;
    WriteFile(dir_ / "CHATEND.ANS", "Back to the door\r\n");
    Session().SecondsAllowed = 240;
    Session().TimeLimitOn = true;
    Session().TimeWarned = false;
  }
  static bool ScreenShows(const std::string& text) {
    for (int row = 1; row <= Screen().Rows(); ++row) {
      if (Screen().RowText(row).View().find(text) != std::string_view::npos) return true;
    }
    return false;
  }
};

TEST_F(ChatSupervisionTest, TheSysopsKeysCheckTheCallersTime) {
  const struct {
    int minute;   // the clock when the chat runs; the 240 s count from 12:30
    bool warned;  // an end comes before any warning
    bool ended;
  } cases[] = {{30, false, false}, {32, true, false}, {34, false, true}, {40, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.minute);
    SetUp();
    ClockSetManual(ClockTime{2026, 12, 22, 12, c.minute, 0, 0});
    ConsoleInjectKeys("hi" + kF1);
    bool ended = false;
    try {
      LineChat(1);
    } catch (const TerminateSignal& s) {
      ended = true;
      EXPECT_EQ(s.code, 0);
    }
    EXPECT_EQ(ended, c.ended);
    EXPECT_EQ(ScreenShows("Usertime expired"), c.ended);
    EXPECT_EQ(Session().TimeWarned, c.warned);
    EXPECT_EQ(ScreenShows(kWarning), c.warned);
    // A chat that ended on its own came back to the door.
    EXPECT_EQ(ScreenShows("Back to the door"), !c.ended);
    while (ConsoleKeyPressed()) ConsoleReadKey();
  }
}

}  // namespace
}  // namespace orv::test
