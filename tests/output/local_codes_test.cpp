/*
 * Writes colour and clear-screen codes to the local text screen, blanks the status rows and moves
 * the cursor, then reads cells, attributes and positions back. The table-driven cases cover how a
 * code is recognised, and the single tests cover side effects on the emulator, the window and the
 * cursor. All of them work on the state behind Screen(), Session() and Drop(), so a test sets the
 * attribute, fill or mode it depends on before it writes.
 */
#include "orvane/doorkit/output/local_codes.h"

#include <gtest/gtest.h>

#include <string>

#include "orvane/doorkit/core/kit.h"
#include "orvane/platform/console/screen.h"
#include "tests/support/local_screen_fixture.h"

namespace orv {
namespace {

using test::Blank;
using test::LocalScreenTest;

struct CodesCase {
  const char* name;
  std::string text;
  // The closing blank in each value shows that nothing was written past the expected text.
  std::string row1;  // first characters of row 1
  uint8_t attr;      // of cell 1 of row 1
  int x;             // cursor column afterwards
};

// A class of its own, so the plain LocalScreenTest tests below need no parameter.
class LocalCodes : public LocalScreenTest, public ::testing::WithParamInterface<CodesCase> {};

TEST_P(LocalCodes, Writes) {
  const CodesCase& c = GetParam();
  // Cases without a valid colour code must still show 0x1E, which proves the code changed nothing.
  Screen().SetTextAttr(0x1E);
  LocalWriteCodes(c.text);
  EXPECT_EQ(Cells(1, 1, static_cast<int>(c.row1.size())), c.row1);
  EXPECT_EQ(Screen().AttrAt(1, 1), c.attr);
  EXPECT_EQ(Screen().WhereX(), c.x);
}

// A bad digit falls back on its own: "ZZ" gives background 7 and foreground 3, while "0f" keeps
// background 0 and gives 0x03. Background 9 loses its high bit, so "9F" ends as 0x1F.
INSTANTIATE_TEST_SUITE_P(
    Local, LocalCodes,
    ::testing::Values(CodesCase{"BrownOnBlue", "@X16word", "word ", 0x16, 5},
                      CodesCase{"LoneAtIsHidden", "@X07one@two", "onetwo ", 0x07, 7},
                      CodesCase{"InvalidDigits", "@XZZa", "a ", 0x73, 2},
                      CodesCase{"LowerCaseDigitsAreInvalid", "@X0fa", "a ", 0x03, 2},
                      CodesCase{"BrightBackgroundWithoutBlink", "@X9Fa", "a ", 0x1F, 2},
                      CodesCase{"LowerCaseXIsNoCode", "@x16a", "x16a ", 0x1E, 5},
                      CodesCase{"LowerCaseClsIsNoCode", "@cls@a", "clsa ", 0x1E, 5},
                      CodesCase{"ScreenColoursBeforeAnyCode", "ab", "ab ", 0x1E, 3},
                      // A code cut short reads nothing past the end of the text.
                      CodesCase{"CutShortCode", "@X1", "X1 ", 0x1E, 3},
                      CodesCase{"CutShortAtTheEnd", "a@X", "aX ", 0x1E, 3}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(LocalScreenTest, LocalCodesDoNotTouchTheEmulator) {
  LocalWriteCodes("@X4Ehi");
  EXPECT_EQ(Ansi().AnsiForeground, 7);
  EXPECT_EQ(Ansi().AnsiBackground, 0);
  EXPECT_EQ(Screen().AttrAt(2, 1), 0x4E);
}

// "ab" lands at row 5 and must vanish, while "cd" starts at the top left in the colour chosen
// before the clear.
TEST_F(LocalScreenTest, LocalClearScreenCode) {
  Fill('x');
  Screen().GotoXY(5, 5);
  LocalWriteCodes("@X1Fab@CLS@cd");
  EXPECT_EQ(Cells(1, 1, 3), "cd ");
  EXPECT_EQ(Screen().AttrAt(1, 1), 0x1F);
  EXPECT_EQ(Cells(5, 1, 80), Blank());
}

TEST_F(LocalScreenTest, LocalCodesWriteAFullText) {
  LocalWriteCodes(Text(255, 'a'));
  // 255 characters from the top left: three full rows and 15 more.
  EXPECT_EQ(Cells(4, 1, 16), std::string(15, 'a') + " ");
  EXPECT_EQ(Screen().WhereX(), 16);
  EXPECT_EQ(Screen().WhereY(), 4);
}

// The blanked rows take attribute 0x00, yet the current attribute 0x1E survives and the window
// then starts at row 3.
TEST_F(LocalScreenTest, BlankStatusRowsWithTheDisplayOn) {
  StatusOn();
  Fill('x');
  Screen().GotoXY(4, 6);
  Screen().SetTextAttr(0x1E);
  BlankStatusRows();
  EXPECT_EQ(Cells(1, 1, 80), Blank());
  EXPECT_EQ(Cells(2, 1, 80), Blank());
  EXPECT_EQ(Screen().AttrAt(1, 1), 0x00);
  EXPECT_EQ(Screen().AttrAt(80, 2), 0x00);
  EXPECT_EQ(Cells(3, 1, 1), "x");
  EXPECT_EQ(Screen().WindowTop(), 3);
  EXPECT_EQ(Screen().WindowBottom(), 25);
  EXPECT_EQ(Screen().TextAttr(), 0x1E);
}

// With the display off the two rows are still blanked, but the window keeps row 1 and the cursor
// goes to row 3.
TEST_F(LocalScreenTest, BlankStatusRowsWithTheDisplayOffLeavesTheWholeScreen) {
  Fill('x');
  Session().ScreenRows = 25;
  BlankStatusRows();
  EXPECT_EQ(Cells(2, 1, 80), Blank());
  EXPECT_EQ(Cells(3, 1, 1), "x");
  EXPECT_EQ(Screen().WindowTop(), 1);
  EXPECT_EQ(Screen().CursorRow(), 3);
  EXPECT_EQ(Screen().CursorColumn(), 1);
}

// The function takes column then row, the sequence row then column: (10, 5) becomes "5;10".
TEST(CursorSequences, AreRowFirst) {
  EXPECT_EQ(CursorToSequence(10, 5), "\x1b[5;10H");
  EXPECT_EQ(CursorBackSequence(3), "\x1b[3D");
  EXPECT_EQ(CursorBackSequence(120), "\x1b[120D");
}

TEST_F(LocalScreenTest, CursorSequencesMoveTheLocalCursor) {
  Drop().SetLocalSession(true);
  Drop().SetGraphicsMode("ANS");
  CursorTo(10, 5);
  EXPECT_EQ(Screen().WhereX(), 10);
  EXPECT_EQ(Screen().WhereY(), 5);
  CursorBack(3);
  EXPECT_EQ(Screen().WhereX(), 7);
  EXPECT_EQ(Screen().WhereY(), 5);
}

}  // namespace
}  // namespace orv
