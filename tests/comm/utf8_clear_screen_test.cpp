// A UTF-8 caller's terminal gets the cursor home after each clear-screen;
// without ,utf8 the bytes go out as the door wrote them.
#include <gtest/gtest.h>
#include <unistd.h>

#include "orvane/platform/line/line_backend.h"
#include "tests/comm/comm_fixture.h"

namespace orv {
namespace {

// What a telnet line sends first: WILL ECHO, WILL SUPPRESS-GO-AHEAD.
const std::string kTelnetOffer = "\xFF\xFB\x01\xFF\xFB\x03";

std::string SentThrough(bool telnet, bool utf8, const std::vector<std::string>& writes) {
  test::SocketPair pair;
  {
    std::unique_ptr<Line> line = Line::FromFd(pair.door, telnet, utf8, false);
    for (const std::string& w : writes) {
      for (char c : w) line->Send(static_cast<uint8_t>(c));
      line->Flush();
    }
  }
  close(pair.door);
  return pair.Receive(100);
}

TEST(Utf8ClearScreen, HomesTheCursorAfterEachClear) {
  const struct {
    std::vector<std::string> writes;
    std::string utf8;  // what a UTF-8 caller receives
  } cases[] = {
      {{"\x1B[2Jhi"}, "\x1B[2J\x1B[Hhi"},
      {{"a\x1B[2J\x1B[2J"}, "a\x1B[2J\x1B[H\x1B[2J\x1B[H"},
      {{"\x1B[", "2", "J"}, "\x1B[2J\x1B[H"},                    // split between writes
      {{"\x1B\x1B[2J"}, "\x1B\x1B[2J\x1B[H"},                    // a stray ESC first
      {{"\x1B[12J\x1B[2;5H\x1B[J"}, "\x1B[12J\x1B[2;5H\x1B[J"},  // other sequences
      {{"\x1B[2K[2J"}, "\x1B[2K[2J"},
  };
  for (const auto& c : cases) {
    std::string plain;
    for (const std::string& w : c.writes) plain += w;
    EXPECT_EQ(SentThrough(false, true, c.writes), c.utf8) << plain;
    EXPECT_EQ(SentThrough(true, true, c.writes), kTelnetOffer + c.utf8) << "telnet " << plain;
    EXPECT_EQ(SentThrough(false, false, c.writes), plain) << "no utf8 " << plain;
    EXPECT_EQ(SentThrough(true, false, c.writes), kTelnetOffer + plain) << "no utf8 " << plain;
  }
}

}  // namespace
}  // namespace orv
