// The door's screen calls as the caller meets them: the bytes an ANSI and an
// ASCII caller receive for each, and what a real terminal shows of them.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "orvane/door/screen.h"
#include "orvane/doorkit/output/ansi_emulator.h"
#include "orvane/doorkit/output/pipeline.h"
#include "tests/api_input/api_input_fixture.h"
#include "tests/platform/vterm_view.h"
#include "tests/support/case_name.h"

namespace orv::test {
namespace {

// Makes screen calls for a caller with ANSI and one without, and checks what reaches each. A test
// calls Start to pick the kind of caller and drop what was sent so far, makes its calls, then
// takes the new bytes with Received. The table cases run for both kinds; the ANSI run also plays
// the bytes into a terminal and compares its text and cursor, but not its colours, with the door's
// model.
class ScreenCallsTest : public ApiInputTest {
 protected:
  void Start(bool ansi) {
    Drop().SetGraphicsMode(ansi ? "ANS" : "ASC");
    screen::Watch(80, 25);
    Received();
  }
  void TearDown() override {
    SetCallerBytesWatch(nullptr);
    ApiInputTest::TearDown();
  }
};

struct Case {
  const char* name;
  std::function<void()> calls;
  std::string ansi;   // the bytes an ANSI caller receives
  std::string ascii;  // and an ASCII one
};

// Each case runs right after Start, so the strings count on a cursor at home and light grey on
// black: MoveTo(1, 1) sends nothing, and yellow on blue needs no reset first.
const Case kCases[] = {
    {"a move from home", [] { screen::MoveTo(10, 5); }, "\x1b[5;10H", ""},
    {"short moves on a row",
     [] {
       // From column 10, three to the right is a relative move, one back a backspace, column 1 a
       // carriage return, and home the sequence without numbers.
       screen::MoveTo(10, 5);
       screen::MoveTo(13, 5);
       screen::MoveTo(12, 5);
       screen::MoveTo(1, 5);
       screen::MoveTo(1, 1);
     },
     "\x1b[5;10H\x1b[3C\b\r\x1b[H", ""},
    {"down and up",
     [] {
       screen::MoveTo(1, 6);
       screen::MoveTo(1, 5);
       screen::MoveTo(3, 5);
     },
     // A tie goes to the absolute move: it holds whatever came before.
     "\x1b[6H\x1b[A\x1b[2C", ""},
    {"a move to where the cursor is sends nothing", [] { screen::MoveTo(1, 1); }, "", ""},
    {"a move off the screen stops at its edge", [] { screen::MoveTo(200, 99); }, "\x1b[25;80H", ""},
    {"colours: only the change, then a reset back",
     [] {
       screen::Colour(MakeAttribute(colour::Yellow, colour::Blue));
       screen::Colour(MakeAttribute(colour::Yellow, colour::Red));
       screen::Colour(MakeAttribute(colour::LightGrey));
       screen::Colour(MakeAttribute(colour::LightGrey));
     },
     "\x1b[1;33;44m\x1b[41m\x1b[0m", ""},
    {"blink and a dark colour", [] { screen::Colour(MakeAttribute(colour::Cyan, 0, true)); },
     "\x1b[5;36m", ""},
    {"a repeat, a control shown as ?",
     [] {
       screen::Repeat('=', 3);
       screen::Repeat('\x1b', 2);
     },
     "===??", "===??"},
    {"a fill",
     [] {
       // An ASCII caller's cursor cannot be placed, so a carriage return and one space of padding
       // lead to column 2.
       screen::Fill(Rect{2, 2, 3, 2}, '.');
     },
     "\x1b[2;2H...\x1b[3;2H...", "\r ...\r\n ...\r\n"},
    {"a double box with a title",
     [] {
       // Nine columns: corner, line, the title between two spaces, two lines, corner. On the
       // middle row the ANSI caller's cursor skips 7 columns, leaving the inside untouched, while
       // the ASCII caller gets 7 spaces.
       screen::DrawBox(Rect{1, 1, 9, 3}, BoxStyle::Double, "Hi");
     },
     "\xC9\xCD Hi \xCD\xCD\xBB\x1b[2H\xBA\x1b[7C\xBA\x1b[3H\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC",
     "\r+- Hi --+\r\n|       |\r\n+-------+\r\n"},
};

class ScreenCallBytes : public ScreenCallsTest, public testing::WithParamInterface<Case> {};

TEST_P(ScreenCallBytes, ToAnAnsiCaller) {
  Start(true);
  GetParam().calls();
  const std::string bytes = Received();
  EXPECT_EQ(bytes, GetParam().ansi) << GetParam().name;
  // The door's model is the terminal's picture.
  VtermView peer(25, 80);
  std::string utf8;
  for (char c : bytes) {
    // The terminal takes UTF-8, so a CP437 byte such as 0xC9 becomes its glyph; escape sequences
    // lie below 0x80 and pass unchanged.
    if (static_cast<uint8_t>(c) >= 0x80) {
      AppendCp437AsUtf8(static_cast<uint8_t>(c), &utf8);
    } else {
      utf8.push_back(c);
    }
  }
  peer.Feed(utf8);
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(screen::View().RowText(row), peer.RowText(row)) << GetParam().name << " row " << row;
  }
  EXPECT_EQ(screen::View().CursorColumn(), peer.CursorColumn()) << GetParam().name;
  EXPECT_EQ(screen::View().CursorRow(), peer.CursorRow()) << GetParam().name;
}

TEST_P(ScreenCallBytes, ToAnAsciiCaller) {
  Start(false);
  GetParam().calls();
  const std::string bytes = Received();
  EXPECT_EQ(bytes, GetParam().ascii) << GetParam().name;
  EXPECT_EQ(bytes.find('\x1b'), std::string::npos) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Calls, ScreenCallBytes, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& param) {
                           return CaseName(param.param.name);
                         });

TEST_F(ScreenCallsTest, CallsAnAsciiCallerCannotTakeSaySo) {
  Start(false);
  EXPECT_FALSE(screen::MoveTo(5, 5));
  EXPECT_FALSE(screen::Colour(MakeAttribute(colour::Yellow)));
  // A box can be made of plain characters and line ends, so it succeeds where a move or a colour
  // fails.
  EXPECT_TRUE(screen::DrawBox(Rect{1, 1, 4, 3}, BoxStyle::Single, ""));
  Start(true);
  EXPECT_TRUE(screen::MoveTo(5, 5));
  EXPECT_TRUE(screen::Colour(MakeAttribute(colour::Yellow)));
}

TEST_F(ScreenCallsTest, ABoxThatDoesNotFitIsNotDrawn) {
  Start(true);
  // Ten columns from 75 would end at 84, a width of 1 has no room for two corners, and column 90
  // lies off the screen. Each is refused before a byte goes out.
  EXPECT_FALSE(screen::DrawBox(Rect{75, 1, 10, 3}, BoxStyle::Single, ""));
  EXPECT_FALSE(screen::DrawBox(Rect{1, 1, 1, 3}, BoxStyle::Single, ""));
  EXPECT_FALSE(screen::Fill(Rect{90, 1, 3, 3}, 'x'));
  EXPECT_EQ(Received(), "");
}

// A colour the caller's own text set is where the next change starts from.
TEST_F(ScreenCallsTest, ColoursStartFromWhatTheCallerWasSent) {
  Start(true);
  DoorWrite("@X1E");  // yellow on blue, by the board's code
  Received();
  screen::Colour(MakeAttribute(colour::Yellow, colour::Blue));
  EXPECT_EQ(Received(), "");
  // Yellow and white are both bright, so bold and the blue background stay and only the foreground
  // code is sent.
  screen::Colour(MakeAttribute(colour::White, colour::Blue));
  EXPECT_EQ(Received(), "\x1b[37m");
}

// The sysop's screen draws the same sequences in the door's window.
TEST_F(ScreenCallsTest, TheLocalScreenShowsTheBox) {
  Start(true);
  screen::DrawBox(Rect{3, 2, 4, 3}, BoxStyle::Single, "");
  Received();
  const int top = Screen().WindowTop();
  // The door's row 1 is local row top, so the box's rows 2 to 4 are top + 1 to top + 3, and its
  // columns 3 to 6.
  EXPECT_EQ(Screen().CharAt(3, top + 1), 0xDA);
  EXPECT_EQ(Screen().CharAt(6, top + 3), 0xD9);
}

}  // namespace
}  // namespace orv::test
