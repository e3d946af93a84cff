// A 50-line screen in a terminal with fewer rows: the status rows stay on
// top and the rest of the terminal follows the cursor.
#include <gtest/gtest.h>

#include <string>

#include "orvane/platform/console/screen.h"
#include "orvane/platform/console/terminal_draw.h"
#include "tests/platform/vterm_view.h"

namespace orv {
namespace {

using test::VtermView;

class TerminalFollowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen_.SetMode(50);
    for (int row = 1; row <= 50; ++row) {
      screen_.GotoXY(1, row);
      screen_.Write(Text("row " + std::to_string(row)));
    }
    painter_.SetSize(kRows, 80);
  }
  // The text of each terminal row's start, after painting.
  void Paint() {
    std::string bytes;
    painter_.Paint(screen_, &bytes);
    vt_.Feed(bytes);
  }
  std::string Shown(int terminal_row) const {
    std::string t = vt_.RowText(terminal_row);
    return t.substr(0, t.find_last_not_of(' ') + 1);
  }
  // The door's window below the two status rows, cursor on `row`.
  void CursorAt(int row, int window_top = 3) {
    screen_.Window(1, window_top, 80, 50);
    screen_.GotoXY(5, row - window_top + 1);
  }

  static constexpr int kRows = 30;
  TextScreen screen_;
  TerminalPainter painter_;
  VtermView vt_{kRows, 80};
};

TEST_F(TerminalFollowTest, StatusRowsStayAndTheCursorsPartIsShown) {
  CursorAt(40);
  Paint();
  EXPECT_EQ(Shown(1), "row 1");
  EXPECT_EQ(Shown(2), "row 2");
  EXPECT_EQ(Shown(3), "row 13");  // 28 rows below the status, ending at the cursor
  EXPECT_EQ(Shown(30), "row 40");
  EXPECT_EQ(vt_.CursorRow(), 30);
  EXPECT_EQ(vt_.CursorColumn(), 5);
  EXPECT_TRUE(vt_.CursorVisible());

  // Within the part in view nothing moves; above it, it follows up.
  CursorAt(20);
  Paint();
  EXPECT_EQ(Shown(3), "row 13");
  EXPECT_EQ(vt_.CursorRow(), 10);
  CursorAt(5);
  Paint();
  EXPECT_EQ(Shown(2), "row 2");
  EXPECT_EQ(Shown(3), "row 5");
  EXPECT_EQ(Shown(30), "row 32");
  EXPECT_EQ(vt_.CursorRow(), 3);

  // The last row: the part ends with the screen.
  CursorAt(50);
  Paint();
  EXPECT_EQ(Shown(3), "row 23");
  EXPECT_EQ(Shown(30), "row 50");
  EXPECT_EQ(vt_.CursorRow(), 30);
}

TEST_F(TerminalFollowTest, ChangesInTheShownPartReachTheTerminal) {
  CursorAt(45);
  Paint();
  screen_.GotoXY(10, 44 - 2);  // window row of screen row 44
  screen_.Write(Text("changed"));
  Paint();
  EXPECT_EQ(Shown(29), "row 44   changed");
}

TEST_F(TerminalFollowTest, WithoutStatusRowsTheWholeTerminalFollows) {
  CursorAt(40, 1);
  Paint();
  EXPECT_EQ(Shown(1), "row 11");
  EXPECT_EQ(Shown(30), "row 40");
  EXPECT_EQ(vt_.CursorRow(), 30);
}

// A screen that fits is drawn as it is, from the top.
TEST_F(TerminalFollowTest, ScreenThatFitsIsNotMoved) {
  screen_.SetMode(25);
  screen_.Window(1, 3, 80, 25);
  screen_.GotoXY(1, 23);
  screen_.Write(Text("bottom"));
  Paint();
  EXPECT_EQ(Shown(25), "bottom");
  EXPECT_EQ(vt_.CursorRow(), 25);
}

}  // namespace
}  // namespace orv
