/*
 * Checks how the local screen is saved, restored, cleared and switched between 25 and 50 rows. The
 * configured line modes and the rows actually on the screen are separate state, so the tests set
 * both before acting. They then fill the screen with a letter, call the routine and compare cells,
 * window and cursor to see what was kept, blanked or moved.
 */
#include "orvane/doorkit/console/screen_modes.h"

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

// Powers of two, so that a case can configure several modes at once with |.
enum Mode { k25 = 1, k30 = 2, k34 = 4, k43 = 8, k50 = 16, k60 = 32 };

// Writes all six flags, so a mode left out of the argument is switched off and nothing lingers
// from the setup.
void SetLineModes(int modes) {
  SystemConfigRecord& cfg = Config();
  cfg.SetLineMode25(modes & k25);
  cfg.SetLineMode30(modes & k30);
  cfg.SetLineMode34(modes & k34);
  cfg.SetLineMode43(modes & k43);
  cfg.SetLineMode50(modes & k50);
  cfg.SetLineMode60(modes & k60);
}

struct ModeCase {
  const char* name;
  int modes;
  int screenRows;  // before
  // A row takes 80 cells of two bytes, 160 in all: 30 rows make 4800.
  int saveBytes;
  int rowsAfterSetTextMode;
};

class LineModes : public LocalScreenTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(LineModes, SaveSizeAndTextMode) {
  const ModeCase& c = GetParam();
  Screen().SetMode(c.screenRows);
  SetLineModes(c.modes);
  EXPECT_EQ(ScreenSaveBytes(), c.saveBytes);

  // The letters, the small window and the colour give SetTextMode something to undo; on a fresh
  // screen the checks below would prove little.
  Fill('x');
  Screen().Window(1, 3, 80, 10);
  Screen().SetTextAttr(0x1E);
  SetTextMode();
  TextScreen& s = Screen();
  EXPECT_EQ(s.Rows(), c.rowsAfterSetTextMode);
  EXPECT_EQ(s.WindowTop(), 1);
  EXPECT_EQ(s.WindowBottom(), c.rowsAfterSetTextMode);
  EXPECT_EQ(s.TextAttr(), 0x07);
  EXPECT_EQ(Cells(1, 1, 80), Blank());
  EXPECT_EQ(Cells(s.Rows(), 1, 80), Blank());
}

// With two modes configured the save size follows the smaller: 43 and 50 give 43 * 160 = 6880. The
// text mode has 50 rows when that mode is among them, and 25 with the other modes.
INSTANTIATE_TEST_SUITE_P(
    Screen, LineModes,
    ::testing::Values(ModeCase{"Rows25", k25, 25, 4000, 25}, ModeCase{"Rows30", k30, 25, 4800, 25},
                      ModeCase{"Rows34", k34, 25, 5440, 25}, ModeCase{"Rows43", k43, 25, 6880, 25},
                      ModeCase{"Rows50", k50, 25, 8000, 50}, ModeCase{"Rows60", k60, 25, 9600, 25},
                      ModeCase{"Rows25And50", k25 | k50, 25, 4000, 50},
                      ModeCase{"Rows43And50", k43 | k50, 25, 6880, 50},
                      // None configured: the screen as it is, still reset.
                      ModeCase{"NoneOn25", 0, 25, 4000, 25}, ModeCase{"NoneOn50", 0, 50, 8000, 50}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(LocalScreenTest, RestoreBringsBackExactlyWhatWasSaved) {
  Screen().SetMode(50);
  SetLineModes(k25);  // a 25-line save of a 50-line screen
  Fill('x');
  Screen().GotoXY(7, 9);
  SaveScreen();
  EXPECT_TRUE(ScreenSaveHeld());
  // Different letters and another cursor position make the restored part stand out: rows 1 to 25
  // turn back to x, while row 26 was never saved and stays y.
  Fill('y');
  Screen().GotoXY(1, 1);
  RestoreScreen();
  EXPECT_FALSE(ScreenSaveHeld());
  EXPECT_EQ(Cells(1, 1, 80), std::string(80, 'x'));
  EXPECT_EQ(Cells(25, 1, 80), std::string(80, 'x'));
  EXPECT_EQ(Cells(26, 1, 80), std::string(80, 'y'));
  EXPECT_EQ(Screen().WhereX(), 7);
  EXPECT_EQ(Screen().WhereY(), 9);
}

TEST_F(LocalScreenTest, RestoreSkipsACursorOutsideTheWindow) {
  Screen().GotoXY(5, 20);
  SaveScreen();
  // This window has 8 rows, so the saved row 20 has no place in it and the cursor stays where
  // Window put it.
  Screen().Window(1, 3, 80, 10);
  RestoreScreen();
  EXPECT_EQ(Screen().WhereX(), 1);
  EXPECT_EQ(Screen().WhereY(), 1);
}

TEST_F(LocalScreenTest, RestoreWithoutASaveDoesNothing) {
  Fill('x');
  Screen().GotoXY(5, 5);
  RestoreScreen();
  EXPECT_EQ(Cells(1, 1, 1), "x");
  EXPECT_EQ(Screen().WhereX(), 5);
}

// With the status display on, window row 1 is screen row 3, so 25 rows leave a window of 23 and 50
// rows one of 48.
struct ToggleCase {
  const char* name;
  bool status;
  int fromRows;
  int column, row;  // window coordinates before
  int toColumn, toRow;
};

class Toggle : public LocalScreenTest, public ::testing::WithParamInterface<ToggleCase> {};

TEST_P(Toggle, SwitchesRowsAndKeepsTheScreen) {
  const ToggleCase& c = GetParam();
  const int toRows = c.fromRows == 25 ? 50 : 25;
  Screen().SetMode(c.fromRows);
  SetLineModes(c.fromRows == 25 ? k25 : k50);
  Session().ScreenRows = static_cast<uint8_t>(c.fromRows);
  if (c.status) StatusOn();
  Fill('x');
  // Marks the bottom row by writing the character byte of each two-byte cell directly, which
  // prints nothing and so cannot scroll the screen.
  for (int x = 1; x <= 80; ++x) Screen().Memory()[((c.fromRows - 1) * 80 + x - 1) * 2] = 'z';
  Screen().GotoXY(c.column, c.row);

  ToggleLineMode();

  TextScreen& s = Screen();
  EXPECT_EQ(s.Rows(), toRows);
  EXPECT_EQ(Session().ScreenRows, toRows);
  EXPECT_EQ(Config().LineMode25(), toRows == 25);
  EXPECT_EQ(Config().LineMode50(), toRows == 50);
  EXPECT_EQ(s.WindowTop(), c.status ? 3 : 1);
  EXPECT_EQ(s.WindowBottom(), toRows);
  EXPECT_EQ(Cells(5, 1, 80), std::string(80, 'x'));
  // Growing keeps the old bottom row in place at row 25 and adds blank rows below. Shrinking keeps
  // the top 25 rows, so the z row at 50 is gone.
  if (toRows == 50) {
    EXPECT_EQ(Cells(25, 1, 80), std::string(80, 'z'));
    EXPECT_EQ(Cells(26, 1, 80), Blank());
    EXPECT_EQ(Cells(50, 1, 80), Blank());
  } else {
    EXPECT_EQ(Cells(25, 1, 80), std::string(80, 'x'));
  }
  EXPECT_EQ(s.WhereX(), c.toColumn);
  EXPECT_EQ(s.WhereY(), c.toRow);
  EXPECT_FALSE(ScreenSaveHeld());
  EXPECT_FALSE(s.CursorHidden());
}

// Going to 25 rows, a cursor row that still fits is kept and a larger one drops by 25: 40 becomes
// 15 and 48 becomes 23. Row 24 under the status display neither fits in 23 rows nor leaves a valid
// row after the subtraction, so the cursor goes to 1,1.
INSTANTIATE_TEST_SUITE_P(
    Screen, Toggle,
    ::testing::Values(ToggleCase{"To50KeepsRow10", true, 25, 7, 10, 7, 10},
                      ToggleCase{"To50WithoutStatus", false, 25, 80, 25, 80, 25},
                      ToggleCase{"To25Row40Is15", true, 50, 4, 40, 4, 15},
                      ToggleCase{"To25Row23Fits", true, 50, 4, 23, 4, 23},
                      ToggleCase{"To25Row24ToTheTop", true, 50, 4, 24, 1, 1},
                      ToggleCase{"To25Row25FitsWithoutStatus", false, 50, 4, 25, 4, 25},
                      ToggleCase{"To25Row26Is1", false, 50, 9, 26, 9, 1},
                      ToggleCase{"To25LastRow", true, 50, 2, 48, 2, 23}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(LocalScreenTest, ClearLocalScreenKeepsTheStatusRows) {
  Drop().SetUserName("JOHN CALLER");
  Drop().SetPageLength(24);
  StatusOn();
  Fill('x');
  Screen().GotoXY(10, 10);
  ClearLocalScreen();
  TextScreen& s = Screen();
  EXPECT_EQ(s.RowText(1).Sub(0, 17), " User:JOHN CALLER");
  EXPECT_NE(Cells(2, 1, 80), Blank());
  EXPECT_EQ(Cells(3, 1, 80), Blank());
  EXPECT_EQ(Cells(25, 1, 80), Blank());
  EXPECT_EQ(s.WindowTop(), 3);
  EXPECT_EQ(s.WindowBottom(), 25);
  // CursorRow counts from the top of the screen, so 3 is the first row of the window.
  EXPECT_EQ(s.CursorRow(), 3);
  EXPECT_EQ(s.CursorColumn(), 1);
}

TEST_F(LocalScreenTest, ClearLocalScreenWithoutTheStatusDisplay) {
  Fill('x');
  // The window still starts at row 3 although the display is off. Clearing has to widen it to the
  // whole screen first, or rows 1 and 2 would keep their letters.
  Screen().Window(1, 3, 80, 25);
  Screen().GotoXY(10, 10);
  ClearLocalScreen();
  TextScreen& s = Screen();
  EXPECT_EQ(Cells(1, 1, 80), Blank());
  EXPECT_EQ(s.WindowTop(), 1);
  EXPECT_EQ(s.WindowBottom(), 25);
  EXPECT_EQ(s.CursorRow(), 1);
}

}  // namespace
}  // namespace orv
