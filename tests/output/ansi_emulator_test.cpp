/*
 * Feeds byte strings to the local ANSI emulator and reads back what the text screen holds:
 * characters, attribute bytes and cursor. Most groups pair a case struct with a fixture derived
 * from LocalScreenTest, and one TEST_P body runs every row of the table below it; behaviour that
 * needs its own setup stands in a TEST_F. Expectations follow a cursor that starts at column 1 of
 * row 1 in attribute 0x07. WhereX and WhereY count inside the current window, while AttrAt, Cells,
 * CursorRow and CursorColumn count on the whole screen.
 */
#include "orvane/doorkit/output/ansi_emulator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orvane/doorkit/core/kit.h"
#include "orvane/platform/console/screen.h"
#include "tests/support/local_screen_fixture.h"

namespace orv {
namespace {

using test::Blank;
using test::LocalScreenTest;

// Kept apart from the text that follows it because a hex escape swallows every hex digit after it:
// "\x1bA" would be one escape, not ESC and an A.
const std::string E = "\x1b";

// ---- Select graphic rendition ----------------------------------------------

struct RenditionCase {
  const char* name;
  std::string input;
  std::vector<uint8_t> attrs;  // of the cells from column 1 of row 1
};

// GetParam returns one type per fixture, so each case struct gets a fixture class of its own.
class Rendition : public LocalScreenTest, public ::testing::WithParamInterface<RenditionCase> {};

// An attribute holds the foreground in bits 0 to 2, bright in bit 3, the background in bits 4 to 6
// and blink in bit 7. Bold red is thus 0x08 + 0x04 = 0x0C, and 33;45 gives brown 6 on magenta 5,
// 0x56.
TEST_P(Rendition, GivesTheAttributesOfTheDrawnCells) {
  const RenditionCase& c = GetParam();
  Feed(c.input);
  for (size_t i = 0; i < c.attrs.size(); ++i) {
    EXPECT_EQ(Screen().AttrAt(static_cast<int>(i) + 1, 1), c.attrs[i]) << "cell " << i + 1;
  }
}

// ANSI counts red as 1 and blue as 4, the screen the other way round, so 31 gives 0x04 and 34
// gives 0x01. Reverse drops bold, which is why 1;7 gives 0x70 and not a bright value. In "[;31m"
// the empty first parameter is a 0 that resets the earlier bold blue before red is set, hence
// 0x04. The names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Ansi, Rendition,
    ::testing::Values(RenditionCase{"Plain", "ab", {0x07, 0x07}},
                      RenditionCase{"EmptyResets", E + "[1;31;44m" + E + "[mx", {0x07}},
                      RenditionCase{"ZeroResets", E + "[1;31;44m" + E + "[0mx", {0x07}},
                      RenditionCase{"BoldRed", E + "[1;31mx", {0x0C}},
                      RenditionCase{
                          "BoldStaysForTheNextColour", E + "[1;31mx" + E + "[32my", {0x0C, 0x0A}},
                      RenditionCase{"ResetEndsBold", E + "[1;31mx" + E + "[0;31my", {0x0C, 0x04}},
                      RenditionCase{"ReverseSwapsOnce", E + "[7mxy", {0x70, 0x70}},
                      RenditionCase{"BoldThenReverse", E + "[1;7mx", {0x70}},
                      RenditionCase{"Blink", E + "[5mx", {0x87}},
                      RenditionCase{"EveryForeground",
                                    E + "[30ma" + E + "[31ma" + E + "[32ma" + E + "[33ma" + E +
                                        "[34ma" + E + "[35ma" + E + "[36ma" + E + "[37ma",
                                    {0x00, 0x04, 0x02, 0x06, 0x01, 0x05, 0x03, 0x07}},
                      RenditionCase{"EveryBackground",
                                    E + "[40ma" + E + "[41ma" + E + "[42ma" + E + "[43ma" + E +
                                        "[44ma" + E + "[45ma" + E + "[46ma" + E + "[47ma",
                                    {0x07, 0x47, 0x27, 0x67, 0x17, 0x57, 0x37, 0x77}},
                      RenditionCase{"BothInOne", E + "[33;45mx", {0x56}},
                      RenditionCase{"EmptyParameterIsZero", E + "[1;34m" + E + "[;31mx", {0x04}},
                      RenditionCase{"UnknownValuesChangeNothing", E + "[38;39;48;99mx", {0x07}},
                      RenditionCase{"ColourStaysUntilChanged", E + "[36mab\r\ncd", {0x03, 0x03}}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- Sequences that are no ANSI we serve ----------------------------------

struct AbandonCase {
  const char* name;
  std::string input;
  std::string row1;  // the first characters of row 1
  int x, y;          // cursor afterwards
};

class Abandoned : public LocalScreenTest, public ::testing::WithParamInterface<AbandonCase> {};

// A sequence given up appears on the screen with its ESC as a glyph, and the cursor moves past it.
TEST_P(Abandoned, IsDrawnAsText) {
  const AbandonCase& c = GetParam();
  Drop().SetPageLength(24);
  Feed(c.input);
  EXPECT_EQ(Cells(1, 1, static_cast<int>(c.row1.size())), c.row1);
  EXPECT_EQ(Screen().WhereX(), c.x);
  EXPECT_EQ(Screen().WhereY(), c.y);
  // Nothing may stay collected, or the next characters would be taken for the rest of the
  // abandoned sequence.
  EXPECT_TRUE(Ansi().AnsiPending.Empty());
}

// The eight characters of "[100;7H" with its ESC would leave the cursor at column 9, but the H
// still acts without parameters and homes it to 1,1. At the length limit, ESC, the bracket and 48
// semicolons make 50 characters before the m and still act, so x is alone in column 1. With 49
// semicolons and an x, all 52 characters are drawn and the cursor rests at 53.
INSTANTIATE_TEST_SUITE_P(
    Ansi, Abandoned,
    ::testing::Values(
        AbandonCase{"EscX", E + "x", E + "x", 3, 1},
        AbandonCase{"SecondEscClosesTheFirst", E + "[5" + E + "A", E + "[5" + E + "A", 6, 1},
        AbandonCase{"SecondBracket", E + "[[", E + "[[", 4, 1},
        AbandonCase{"UnknownFinal", E + "[5z", E + "[5z", 5, 1},
        AbandonCase{"ThreeDigitsPosition", E + "[100;7H", E + "[100;7H", 1, 1},
        AbandonCase{"ThreeDigitsRendition", E + "[100mx", E + "[100mx", 8, 1},
        AbandonCase{"FiftyOneCharacters", E + "[" + std::string(49, ';') + "x",
                    E + "[" + std::string(49, ';') + "x", 53, 1},
        AbandonCase{"FiftyIsStillASequence", E + "[" + std::string(48, ';') + "mx", "x", 2, 1}),
    [](const auto& p) { return std::string(p.param.name); });

// Drawn first, then the letter still acts, as with no parameter.
TEST_F(LocalScreenTest, ThreeDigitParameterDrawsTheSequenceThenMovesUp) {
  // Four line ends bring the cursor to row 5. The six characters of the sequence move it to column
  // 7, then the A goes up its default single row to row 4.
  Feed("\r\n\r\n\r\n\r\n" + E + "[100A");
  EXPECT_EQ(Cells(5, 1, 6), E + "[100A");
  EXPECT_EQ(Screen().WhereX(), 7);
  EXPECT_EQ(Screen().WhereY(), 4);
}

TEST_F(LocalScreenTest, EndlessSequencesStayInsideTheScreen) {
  // Every kind of garbage at length: nothing is collected past the limit and
  // nothing is drawn outside the screen.
  std::string junk;
  // Lengths run from 0 to 96, so they pass the limit again and again, with nines in the odd rounds
  // and semicolons in the even ones.
  for (int i = 0; i < 3000; ++i) junk += E + "[" + std::string(i % 97, i % 2 ? '9' : ';');
  junk += std::string(5000, '[') + E + E + E + "[999999999999999999B";
  Feed(junk);
  EXPECT_LE(Ansi().AnsiPending.Length(), 51);
  EXPECT_GE(Screen().CursorRow(), 1);
  EXPECT_LE(Screen().CursorRow(), 25);
  EXPECT_LE(Screen().CursorColumn(), 80);
}

// The collected part lives in the emulator's state between calls, so output may be split at any
// byte of a sequence. Nothing of it is drawn once the m completes it: x lands in column 1.
TEST_F(LocalScreenTest, SequenceSpansCalls) {
  LocalAnsiPut('\x1b');
  LocalAnsiPut('[');
  LocalAnsiPut('3');
  EXPECT_EQ(Ansi().AnsiPending, "\x1b[3");
  LocalAnsiPut('1');
  LocalAnsiPut('m');
  LocalAnsiPut('x');
  EXPECT_EQ(Screen().AttrAt(1, 1), 0x04);
  EXPECT_EQ(Cells(1, 1, 2), "x ");
}

// ---- Cursor moves ----------------------------------------------------------

struct MoveCase {
  const char* name;
  bool status;  // window rows 3..25 instead of the whole screen
  int startX, startY;
  std::string input;
  int x, y;
};

class CursorMove : public LocalScreenTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(CursorMove, EndsAt) {
  const MoveCase& c = GetParam();
  // The window has to be in place before GotoXY, since the start position is counted inside it.
  if (c.status) StatusOn();
  Screen().GotoXY(c.startX, c.startY);
  Feed(c.input);
  EXPECT_EQ(Screen().WhereX(), c.x);
  EXPECT_EQ(Screen().WhereY(), c.y);
}

// Positions outside the page or the window are ignored as a whole, while the relative moves stop
// at the window's edge: with a 24-row page "[25;1H" does nothing, yet "[99B" reaches row 25. The
// status window, rows 3 to 25, has 23 rows, so row 24 is refused there. A zero counts as one in a
// position but as no movement in "[0A". A restore uses up the saved place, so the second "[u" of
// RestoreOnce leaves the cursor at 9,9.
INSTANTIATE_TEST_SUITE_P(
    Ansi, CursorMove,
    ::testing::Values(MoveCase{"Position", false, 1, 1, E + "[5;10H", 10, 5},
                      MoveCase{"PositionF", false, 1, 1, E + "[10;5f", 5, 10},
                      MoveCase{"HomeWithoutParameters", false, 30, 12, E + "[H", 1, 1},
                      MoveCase{"ZerosCountAsOne", false, 30, 12, E + "[0;0f", 1, 1},
                      MoveCase{"RowOnly", false, 30, 12, E + "[7H", 1, 7},
                      MoveCase{"LeadingZeros", false, 30, 12, E + "[01;02H", 2, 1},
                      MoveCase{"LastRowOfThePage", false, 1, 1, E + "[24;80H", 80, 24},
                      MoveCase{"BeyondThePageIgnored", false, 3, 3, E + "[25;1H", 3, 3},
                      MoveCase{"FarBeyondThePageIgnored", false, 3, 3, E + "[99;1H", 3, 3},
                      MoveCase{"BeyondColumn80Ignored", false, 3, 3, E + "[1;81H", 3, 3},
                      MoveCase{"BeyondTheWindowIgnored", true, 3, 3, E + "[24;1H", 3, 3},
                      MoveCase{"InTheWindow", true, 3, 3, E + "[23;80H", 80, 23},
                      MoveCase{"Up", false, 4, 5, E + "[3A", 4, 2},
                      MoveCase{"UpOneByDefault", false, 4, 5, E + "[A", 4, 4},
                      MoveCase{"UpStopsAtRow1", false, 4, 5, E + "[99A", 4, 1},
                      MoveCase{"UpZeroMovesNothing", false, 4, 5, E + "[0A", 4, 5},
                      MoveCase{"Down", false, 4, 5, E + "[3B", 4, 8},
                      MoveCase{"DownStopsAtTheLastRow", false, 4, 5, E + "[99B", 4, 25},
                      MoveCase{"DownStopsAtTheWindowsLastRow", true, 4, 5, E + "[99B", 4, 23},
                      MoveCase{"Forward", false, 4, 5, E + "[C", 5, 5},
                      MoveCase{"ForwardStopsAt80", false, 78, 5, E + "[5C", 80, 5},
                      MoveCase{"Back", false, 6, 5, E + "[2D", 4, 5},
                      MoveCase{"BackStopsAt1", false, 6, 5, E + "[99D", 1, 5},
                      MoveCase{"SaveAndRestore", false, 1, 1,
                               E + "[5;6H" + E + "[sabc\r\n" + E + "[u", 6, 5},
                      MoveCase{"RestoreOnce", false, 1, 1,
                               E + "[5;6H" + E + "[s" + E + "[u" + E + "[9;9H" + E + "[u", 9, 9},
                      MoveCase{"RestoreWithoutSave", false, 7, 7, E + "[u", 7, 7},
                      MoveCase{"VerticalTabHomes", false, 30, 12, "\x0b", 1, 1}),
    [](const auto& p) { return std::string(p.param.name); });

// The window still has 25 rows here, so it is the page length of 10 that refuses row 11.
TEST_F(LocalScreenTest, PositionNeedsAPage) {
  Drop().SetPageLength(10);
  Screen().GotoXY(2, 2);
  Feed(E + "[11;1H");
  EXPECT_EQ(Screen().WhereY(), 2);
  Feed(E + "[10;1H");
  EXPECT_EQ(Screen().WhereY(), 10);
}

// ---- Control characters, tab and backspace ---------------------------------

struct ControlCase {
  const char* name;
  std::string input;
  int x, y;
  int row;           // a row to look at
  std::string text;  // its first characters
};

class Control : public LocalScreenTest, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(Control, Gives) {
  const ControlCase& c = GetParam();
  Feed(c.input);
  EXPECT_EQ(Screen().WhereX(), c.x);
  EXPECT_EQ(Screen().WhereY(), c.y);
  EXPECT_EQ(Cells(c.row, 1, static_cast<int>(c.text.size())), c.text);
}

// Tab stops are the multiples of 8 up to 72: from column 1 to 8, from 8 to 16, and from 72 or
// beyond to column 1 of the next row. Backspace blanks the cell it moves onto. After 80 characters
// the cursor already stands on row 2, so a backspace returns to column 80 of row 1. The bell
// literal is split because "\x07b" would be read as one hex escape.
INSTANTIATE_TEST_SUITE_P(
    Ansi, Control,
    ::testing::Values(
        ControlCase{"TabFromColumn1", "\t", 8, 1, 1, Blank(8)},
        ControlCase{"TabFromAStop", std::string(7, 'a') + "\t", 16, 1, 1, "aaaaaaa "},
        ControlCase{"TabFrom71", std::string(70, 'a') + "\t", 72, 1, 1, std::string(70, 'a')},
        ControlCase{"TabFrom72", std::string(71, 'a') + "\t", 1, 2, 2, Blank()},
        ControlCase{"TabFrom75", std::string(74, 'a') + "\t", 1, 2, 1, std::string(74, 'a') + " "},
        ControlCase{"TabFrom80", std::string(79, 'a') + "\t", 1, 2, 1, std::string(79, 'a') + " "},
        ControlCase{"Backspace", "abc\b", 3, 1, 1, "ab  "},
        ControlCase{"BackspaceAtTheTopLeft", "\b", 1, 1, 1, " "},
        ControlCase{"BackspaceToTheRowAbove", std::string(80, 'a') + "\b", 80, 1, 1,
                    std::string(79, 'a') + " "},
        ControlCase{"BellDrawsNothing",
                    "a\x07"
                    "b",
                    3, 1, 1, "ab "},
        ControlCase{"ReturnAndFeed", "ab\r\ncd", 3, 2, 2, "cd "},
        ControlCase{"FeedKeepsTheColumn", "ab\ncd", 5, 2, 2, "  cd "},
        ControlCase{"WrapAt80", std::string(81, 'a'), 2, 2, 2, "a "},
        ControlCase{"EscGlyph", E + "1", 3, 1, 1, E + "1"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(LocalScreenTest, BellIsNotSounded) {
  const int tones = Screen().TonesStarted();
  Feed("\x07\x07");
  EXPECT_EQ(Screen().TonesStarted(), tones);
}

// The page must be 25 rows long, or the move to row 25 would be ignored. The scroll carries the
// blue 0x17 cells up to row 24, and the new bottom row comes in as 0x07 although blue is still in
// force.
TEST_F(LocalScreenTest, LineFeedScrollsInBlackRows) {
  Drop().SetPageLength(25);
  Feed(E + "[44m" + E + "[25;1Hab\r\n");
  EXPECT_EQ(Cells(24, 1, 3), "ab ");
  EXPECT_EQ(Screen().AttrAt(1, 24), 0x17);
  EXPECT_EQ(Screen().AttrAt(1, 25), 0x07);
  EXPECT_EQ(Screen().WhereY(), 25);
}

TEST_F(LocalScreenTest, FormFeedClearsTheScreen) {
  Fill('x');
  Screen().GotoXY(10, 10);
  Feed("\x0c");
  EXPECT_EQ(Cells(1, 1, 80), Blank());
  EXPECT_EQ(Cells(25, 1, 80), Blank());
  EXPECT_EQ(Screen().WhereX(), 1);
  EXPECT_EQ(Screen().WhereY(), 1);
}

// ---- Erasing -----------------------------------------------------------------

struct EraseCase {
  const char* name;
  bool status;
  std::string sequence;
  int firstBlank, lastBlank;  // screen rows blanked, 0 for none
  int x, y;                   // cursor afterwards, window coordinates
};

class Erase : public LocalScreenTest, public ::testing::WithParamInterface<EraseCase> {};

// Rows are blanked from column 1 to 80, including the cells of the cursor's row on its far side.
// The y at 10;5 leaves the cursor at column 6, where it stays. With 0 and 0 as the bounds no row
// counts as blank, so every row must still begin with x.
TEST_P(Erase, BlanksWholeRows) {
  const EraseCase& c = GetParam();
  if (c.status) StatusOn();
  Fill('x');
  // Blue background in force: the erase still blanks in black.
  Feed(E + "[44m" + E + "[10;5H" + "y");
  Feed(c.sequence);
  for (int row = 1; row <= 25; ++row) {
    const bool blank = row >= c.firstBlank && row <= c.lastBlank;
    if (blank) {
      EXPECT_EQ(Cells(row, 1, 80), Blank()) << "row " << row;
      EXPECT_EQ(Screen().AttrAt(1, row), 0x07) << "row " << row;
      EXPECT_EQ(Screen().AttrAt(80, row), 0x07) << "row " << row;
    } else {
      EXPECT_EQ(Cells(row, 1, 1), "x") << "row " << row;
    }
  }
  EXPECT_EQ(Screen().WhereX(), c.x);
  EXPECT_EQ(Screen().WhereY(), c.y);
}

// Erasing downwards stops at the 24-row page, so row 25 survives. Under the status rows, window
// row 10 is screen row 12: "[0J" blanks 12 to 25 and "[1J" blanks 3 to 12, leaving rows 1 and 2
// alone.
INSTANTIATE_TEST_SUITE_P(
    Ansi, Erase,
    ::testing::Values(EraseCase{"ZeroToThePage", false, E + "[0J", 10, 24, 6, 10},
                      EraseCase{"OneFromTheTop", false, E + "[1J", 1, 10, 6, 10},
                      EraseCase{"NoParameterDoesNothing", false, E + "[J", 0, 0, 6, 10},
                      EraseCase{"OtherDoesNothing", false, E + "[3J", 0, 0, 6, 10},
                      // In the window below the status rows: window rows 10..23.
                      EraseCase{"ZeroUnderStatus", true, E + "[0J", 12, 25, 6, 10},
                      EraseCase{"OneUnderStatus", true, E + "[1J", 3, 12, 6, 10}),
    [](const auto& p) { return std::string(p.param.name); });

// Unlike the other two forms, this one goes past the page to row 25 and homes the cursor.
TEST_F(LocalScreenTest, EraseTwoClearsTheScreen) {
  Fill('x');
  Feed(E + "[44m" + E + "[10;5Hy" + E + "[2J");
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(Cells(row, 1, 80), Blank()) << "row " << row;
  EXPECT_EQ(Screen().WhereX(), 1);
  EXPECT_EQ(Screen().WhereY(), 1);
  EXPECT_EQ(Screen().WindowTop(), 1);
}

// Home is the window's first cell, which is screen row 3.
TEST_F(LocalScreenTest, EraseTwoUnderTheStatusDisplayKeepsTheWindow) {
  StatusOn();
  Feed(E + "[10;5Hy" + E + "[2J");
  EXPECT_EQ(Screen().WindowTop(), 3);
  EXPECT_EQ(Screen().WindowBottom(), 25);
  EXPECT_EQ(Screen().CursorRow(), 3);
  EXPECT_EQ(Screen().CursorColumn(), 1);
}

// The y in column 5 keeps its blue 0x17. The erase takes the cursor's own cell and the rest of the
// row, columns 6 to 80, which are 75 cells.
TEST_F(LocalScreenTest, EraseLineFromTheCursorInBlack) {
  Fill('x');
  Feed(E + "[44m" + E + "[3;5Hy" + E + "[K");
  EXPECT_EQ(Cells(3, 1, 6), "xxxxy ");
  EXPECT_EQ(Cells(3, 6, 75), Blank(75));
  EXPECT_EQ(Screen().AttrAt(5, 3), 0x17);
  EXPECT_EQ(Screen().AttrAt(6, 3), 0x07);
  EXPECT_EQ(Cells(4, 1, 1), "x");
  EXPECT_EQ(Screen().WhereX(), 6);
}

}  // namespace
}  // namespace orv
