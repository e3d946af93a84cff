// The chats with a caller on the line: a stand-in FOSSIL driver hands over
// the caller's bytes, the local keys are injected.
#include <gtest/gtest.h>

#include <string>

#include "orvane/doorkit/chat/line_chat.h"
#include "orvane/doorkit/comm/com.h"
#include "orvane/doorkit/comm/com_port.h"
#include "orvane/doorkit/console/input.h"
#include "orvane/platform/pc/fossil_service.h"
#include "tests/chat/chat_fixture.h"

namespace orv::test {
namespace {

std::string* g_caller_bytes = nullptr;
// Local keys typed once the caller's bytes have run out.
std::string g_keys_when_done;
// Caller bytes read while page pause was on (the first excepted).
int g_read = 0;
int g_read_with_page_pause = 0;

// A FOSSIL driver with carrier whose receive buffer holds *g_caller_bytes.
void CallerLine(FossilRequest& r) {
  switch (r.AH()) {
    case 0x04:
      r.AX = 0x1954;
      break;
    case 0x03:
      r.AX = 0x0080;
      break;
    case 0x0C:
      if (g_caller_bytes->empty() && !g_keys_when_done.empty()) {
        ConsoleInjectKeys(g_keys_when_done);
        g_keys_when_done.clear();
      }
      r.AX = g_caller_bytes->empty() ? 0xFFFF : static_cast<uint8_t>((*g_caller_bytes)[0]);
      break;
    case 0x02:
      r.AX = static_cast<uint8_t>((*g_caller_bytes)[0]);
      g_caller_bytes->erase(0, 1);
      if (g_read++ > 0 && Session().PagePause) ++g_read_with_page_pause;
      break;
    default:
      break;
  }
}

class CallerKeysTest : public ChatTest {
 protected:
  void SetUp() override {
    ChatTest::SetUp();
    g_caller_bytes = &caller_;
    g_keys_when_done.clear();
    g_read = 0;
    g_read_with_page_pause = 0;
    ComResetForTests();
    SetFossilHandlerForTests(CallerLine);
    Config().SetBaudRate(9600);
    Config().SetCommType(1);
    Config().SetPortNumber(1);
    Config().SetDataBits(8);
    Config().SetParity('N');
    Config().SetStopBits(1);
    Drop().SetLocalSession(false);
    ComOpen();
  }
  void TearDown() override {
    ComClose();
    SetFossilHandlerForTests(nullptr);
    ComResetForTests();
    g_caller_bytes = nullptr;
    ChatTest::TearDown();
  }
  std::string caller_;
};

TEST_F(CallerKeysTest, TheSysopsKeyIsTakenWhileACallerByteWaits) {
  caller_ = "c";
  ConsoleInjectKeys("k");
  EXPECT_EQ(GetChatKey(), 'k');
  EXPECT_EQ(Session().LastKeySource, 1);
  EXPECT_EQ(caller_, "c");
}

TEST_F(CallerKeysTest, BothSidesTypeAndTheCallersEscEndsNothing) {
  caller_ = std::string("x\x1by");
  ConsoleInjectKeys(std::string("abc") + '\0' + static_cast<char>(59));
  LineChat(1);
  // One key of each side per pass; the caller's ESC is ignored.
  EXPECT_EQ(Row(1), "axbcy");
  const uint8_t expected[] = {kSysopColour, kCallerColour, kSysopColour, kSysopColour,
                              kCallerColour};
  for (int x = 1; x <= 5; ++x) EXPECT_EQ(Attr(x, 1), expected[x - 1]) << "column " << x;
  EXPECT_TRUE(caller_.empty());
}

TEST_F(CallerKeysTest, AfterTheFileViewerTheChatRunsWithoutPagePause) {
  // The sysop views a file (its prompt answered by the caller's "x"), then
  // the caller types more than a page of lines and the sysop ends the chat.
  ConsoleInjectKeys(std::string(1, '\0') + static_cast<char>(47) + "NOSUCH.TXT\r");
  caller_ = "x";
  for (int n = 0; n < 30; ++n) caller_ += "a\r";
  g_keys_when_done = std::string(1, '\0') + static_cast<char>(59);
  LineChat(1);
  EXPECT_TRUE(caller_.empty());
  EXPECT_EQ(g_read, 61);
  EXPECT_EQ(g_read_with_page_pause, 0);
  EXPECT_TRUE(Session().PagePause);
}

}  // namespace
}  // namespace orv::test
