/*
 * Paints a text screen model into terminal bytes, replays those bytes through a real terminal
 * emulator and compares the result with the model. The fixture holds the model and one painter;
 * the painter remembers what it last sent, so the order of Paint calls decides whether a test sees
 * a full drawing or just the difference. Bytes must reach an emulator in the order they were
 * produced. The cases cover colours, blinking, a dark screen, the cursor, terminals of other sizes
 * and the closing step.
 */
#include "orvane/platform/console/terminal_draw.h"

#include <gtest/gtest.h>

#include <string>

#include "orvane/platform/console/screen.h"
#include "tests/platform/vterm_view.h"
#include "orvane/util/cp437.h"

namespace orv {
namespace {

using test::VtermView;

// PC attributes keep blue in bit 0 and red in bit 2, ANSI the other way round, so the table swaps
// those two bits. The intensity bit is carried over as it is: PC colour 9 gives kAnsi[1] + 8 = 12.
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
int AnsiIndex(int pc) {
  return kAnsi[pc & 7] + (pc & 8);
}

class TerminalDrawTest : public ::testing::Test {
 protected:
  // Blinking starts enabled, so attribute bit 7 means blink until a test turns it off. Tests that
  // never call SetSize rely on the painter's starting size covering 25 by 80.
  void SetUp() override {
    screen_.SetMode(25);
    screen_.SetBlinkEnabled(true);
    screen_.SetRefresh(true);
  }
  // Every visible cell of the terminal against the model.
  void ExpectShowsModel(const VtermView& vt, int rows, int columns) {
    // A failing ASSERT leaves this helper at the first wrong cell, but the calling test goes on.
    for (int row = 1; row <= rows; ++row) {
      for (int col = 1; col <= columns; ++col) {
        const uint8_t a = screen_.AttrAt(col, row);
        const VTermScreenCell cell = vt.Cell(row, col);
        ASSERT_EQ(vt.Char(row, col), Cp437ToUnicode(screen_.CharAt(col, row))) << row << "," << col;
        // Index gives -1 for a default or RGB colour, so the painter has to send even plain grey
        // on black as palette colours.
        ASSERT_EQ(VtermView::Index(cell.fg), AnsiIndex(a & 15)) << row << "," << col;
        const int bg = (a >> 4) & 7;
        const bool bit7 = (a & 0x80) != 0;
        const bool blink = screen_.BlinkEnabled();
        // Bit 7 has two meanings. For 0x9E the background is 1: with blinking on it stays 1 and
        // the cell blinks, with blinking off it becomes 1 | 8 = 9, ANSI 12.
        ASSERT_EQ(VtermView::Index(cell.bg), AnsiIndex(bg | (bit7 && !blink ? 8 : 0)))
            << row << "," << col;
        ASSERT_EQ(cell.attrs.blink != 0, bit7 && blink) << row << "," << col;
      }
    }
  }
  void Fill() {
    screen_.SetTextAttr(0x1F);
    screen_.Write(Text("Plain white on blue"));
    screen_.GotoXY(1, 2);
    screen_.SetTextAttr(0x9E);
    screen_.Write(Text("Blinking yellow"));
    screen_.GotoXY(70, 3);
    screen_.SetTextAttr(0x4A);
    // Ten glyphs for columns 70 to 79, among them codes 0x00, 0x01 and 0x7F, which a terminal
    // would not show if they were sent as raw bytes.
    for (uint8_t c : {0xC9, 0xCD, 0xBB, 0x01, 0x00, 0xB0, 0xDB, 0xFE, 0x7F, 0xE1}) {
      screen_.DrawChar(static_cast<char>(c));
    }
    screen_.GotoXY(80, 25);
    screen_.BiosWriteCharAttr('Z', 0x0F);  // the last cell: must not scroll the terminal
    screen_.GotoXY(10, 5);
  }

  TextScreen screen_;
  TerminalPainter painter_;
};

TEST_F(TerminalDrawTest, TerminalShowsEveryCellOfTheModel) {
  Fill();
  std::string bytes;
  painter_.SetSize(25, 80);
  painter_.Paint(screen_, &bytes);
  VtermView vt(25, 80);
  vt.Feed(bytes);
  ExpectShowsModel(vt, 25, 80);
  EXPECT_EQ(vt.CursorRow(), 5);
  EXPECT_EQ(vt.CursorColumn(), 10);
  EXPECT_TRUE(vt.CursorVisible());
}

TEST_F(TerminalDrawTest, OnlyChangedCellsAreSentAgain) {
  Fill();
  std::string bytes;
  painter_.Paint(screen_, &bytes);
  VtermView vt(25, 80);
  vt.Feed(bytes);

  std::string again;
  painter_.Paint(screen_, &again);
  EXPECT_EQ(again.find("\x1b[2J"), std::string::npos);
  // An unchanged model must cost next to nothing, which holds only if the painter compares with
  // its last drawing.
  EXPECT_LT(again.size(), 16u);  // nothing but perhaps the cursor

  screen_.GotoXY(40, 12);
  screen_.SetTextAttr(0x2E);
  screen_.Write('Q');
  std::string change;
  painter_.Paint(screen_, &change);
  EXPECT_LT(change.size(), 60u);
  // The emulator already shows the first drawing; the two differences build on it and would be
  // incomplete on a fresh one.
  vt.Feed(again + change);
  ExpectShowsModel(vt, 25, 80);
}

TEST_F(TerminalDrawTest, BlinkBitTurnsIntoBrightBackground) {
  Fill();
  std::string bytes;
  painter_.Paint(screen_, &bytes);
  screen_.SetBlinkEnabled(false);
  // Both drawings are appended to one string, so the emulator sees the switch as a real terminal
  // would.
  painter_.Paint(screen_, &bytes);
  VtermView vt(25, 80);
  vt.Feed(bytes);
  ExpectShowsModel(vt, 25, 80);
  EXPECT_EQ(VtermView::Index(vt.Cell(2, 1).bg), 12);  // bright blue
}

TEST_F(TerminalDrawTest, RefreshOffShowsADarkScreenAndBack) {
  Fill();
  std::string bytes;
  painter_.Paint(screen_, &bytes);
  screen_.SetRefresh(false);
  painter_.Paint(screen_, &bytes);
  VtermView vt(25, 80);
  vt.Feed(bytes);
  EXPECT_EQ(vt.RowText(1), std::string(80, ' '));
  // Index 0 is an explicit black; a terminal's default background would read as -1.
  EXPECT_EQ(VtermView::Index(vt.Cell(1, 1).bg), 0);
  EXPECT_FALSE(vt.CursorVisible());

  screen_.SetRefresh(true);
  std::string back;
  painter_.Paint(screen_, &back);
  vt.Feed(back);
  ExpectShowsModel(vt, 25, 80);
  EXPECT_TRUE(vt.CursorVisible());
}

TEST_F(TerminalDrawTest, HiddenCursorIsHidden) {
  screen_.SetCursorShape(0x2607);
  std::string bytes;
  painter_.Paint(screen_, &bytes);
  VtermView vt(25, 80);
  vt.Feed(bytes);
  EXPECT_FALSE(vt.CursorVisible());
}

TEST_F(TerminalDrawTest, SmallerTerminalShowsTheTopLeftWithoutScrolling) {
  Fill();
  // Row 20 is the lowest cursor row that keeps the top of the model in view on a 20-row terminal.
  screen_.GotoXY(60, 20);
  screen_.DrawChar('E');  // the terminal's last cell
  std::string bytes;
  painter_.SetSize(20, 60);
  painter_.Paint(screen_, &bytes);
  VtermView vt(20, 60);
  vt.Feed(bytes);
  ExpectShowsModel(vt, 20, 60);
  EXPECT_EQ(painter_.VisibleRows(), 20);
}

TEST_F(TerminalDrawTest, NewSizeRedrawsEverything) {
  Fill();
  std::string bytes;
  painter_.SetSize(25, 80);
  painter_.Paint(screen_, &bytes);
  painter_.SetSize(30, 100);
  std::string redraw;
  painter_.Paint(screen_, &redraw);
  VtermView vt(30, 100);
  vt.Feed(redraw);  // a fresh terminal: the redraw alone must show it all
  ExpectShowsModel(vt, 25, 80);
}

TEST_F(TerminalDrawTest, FinishLeavesTheCursorBelowTheScreen) {
  Fill();
  std::string bytes;
  painter_.SetSize(30, 80);
  painter_.Paint(screen_, &bytes);
  painter_.Finish(&bytes);
  VtermView tall(30, 80);
  tall.Feed(bytes);
  // The model has 25 rows, so the first free row is 26.
  EXPECT_EQ(tall.CursorRow(), 26);
  EXPECT_EQ(tall.CursorColumn(), 1);
  EXPECT_TRUE(tall.CursorVisible());
  ExpectShowsModel(tall, 25, 80);

  // A terminal just as tall scrolls by one line: the screen stays visible.
  TerminalPainter same;
  std::string exact;
  same.SetSize(25, 80);
  same.Paint(screen_, &exact);
  same.Finish(&exact);
  VtermView vt(25, 80);
  vt.Feed(exact);
  EXPECT_EQ(vt.CursorRow(), 25);
  // After the scroll, model row 2 is the terminal's first row.
  EXPECT_EQ(vt.RowText(1).substr(0, 15), "Blinking yellow");
  EXPECT_EQ(vt.RowText(25), std::string(80, ' '));
  EXPECT_EQ(VtermView::Index(vt.Cell(25, 1).bg), -1);  // default colours below
}

}  // namespace
}  // namespace orv
