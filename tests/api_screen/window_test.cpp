// Windows as the caller meets them: whatever the order they close in, the
// caller's screen is again what it was, cell for cell and colour for colour,
// in the door's model and in a real terminal fed with the same bytes.
#include "orvane/door/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "orvane/doorkit/output/pipeline.h"
#include "tests/api_input/api_input_fixture.h"
#include "tests/api_screen/screen_cells.h"
#include "tests/platform/vterm_view.h"

namespace orv::test {
namespace {

// Opens and closes windows over a fully coloured screen and checks that nothing of them remains.
// SetUp paints the screen and keeps two pictures of it, one from the door's model and one from a
// terminal. The model follows the calls at once, but the terminal only sees what Feed passes on,
// so Feed has to run before the two are compared.
class WindowTest : public ApiInputTest {
 protected:
  void SetUp() override {
    ApiInputTest::SetUp();
    Drop().SetGraphicsMode("ANS");
    Session().PagePause = false;
    screen::Watch(80, 25);
    Received();
    // Coloured text on every row, the last one without a line end.
    for (int row = 1; row <= 25; ++row) {
      // The background digit stays below 8, so no row blinks; PeerCells has no blink bit to
      // compare. Row 5 gets "@X5F".
      std::string line = "@X" + std::string(1, "0123456789ABCDEF"[row % 8]) +
                         std::string(1, "0123456789ABCDEF"[(row * 3) % 16]) + "Row " +
                         std::to_string(row) + " of coloured text, and some more of it to fill";
      // A line end on row 25 would scroll row 1 off the screen.
      if (row < 25) {
        DoorWriteLn(Text(line));
      } else {
        DoorWrite(Text(line));
      }
    }
    screen::MoveTo(5, 10);
    Feed();
    before_model_ = ModelCells();
    before_peer_ = PeerCells(peer_);
    // The two pictures must agree before a window opens, or a later difference could not be laid
    // to the windows.
    ASSERT_EQ(before_model_, before_peer_);
  }
  void TearDown() override {
    SetCallerBytesWatch(nullptr);
    ApiInputTest::TearDown();
  }
  // What the caller received since the last look, into the terminal.
  void Feed() { FeedCp437(&peer_, Received()); }

  VtermView peer_{25, 80};
  std::string before_model_, before_peer_;
};

TEST_F(WindowTest, ClosingInAnyOrderPutsBackWhatWasThere) {
  // The first area shares columns 20 to 39 of rows 8 to 14 with the second, and columns 10 to 15
  // of rows 5 and 6 with the third. Closing it first therefore takes away a window that lies
  // partly under both others.
  const Rect areas[] = {{10, 5, 30, 10}, {20, 8, 30, 12}, {1, 1, 15, 6}};
  std::vector<int> order = {0, 1, 2};
  do {
    SCOPED_TRACE("closing order " + std::to_string(order[0]) + std::to_string(order[1]) +
                 std::to_string(order[2]));
    std::vector<Window> windows;
    for (const Rect& a : areas) {
      windows.push_back(OpenWindow(a, "Title"));
      ASSERT_TRUE(windows.back().IsOpen());
    }
    Feed();
    EXPECT_EQ(ModelCells(), PeerCells(peer_));
    EXPECT_NE(ModelCells(), before_model_);
    for (int i : order) {
      windows[static_cast<size_t>(i)].Close();
      Feed();
      EXPECT_EQ(ModelCells(), PeerCells(peer_));
    }
    // The original screen is due only after the last close; in between, the model and the terminal
    // just have to agree. The cursor returns to 5, 10, where SetUp left it.
    EXPECT_EQ(ModelCells(), before_model_);
    EXPECT_EQ(PeerCells(peer_), before_peer_);
    EXPECT_EQ(screen::View().CursorColumn(), 5);
    EXPECT_EQ(screen::View().CursorRow(), 10);
  } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(WindowTest, AWindowAtTheScreensEdgesLeavesTheStatusRowsAlone) {
  const std::string status = Screen().RowText(1).Str() + Screen().RowText(2).Str();
  {
    Window top = OpenWindow(Rect{1, 1, 80, 3});
    // Ends exactly at column 80 and row 25, so a scroll caused by writing the last cell would show
    // in the comparison.
    Window bottom = OpenWindow(Rect{60, 20, 21, 6});
    ASSERT_TRUE(top.IsOpen());
    ASSERT_TRUE(bottom.IsOpen());
    Feed();
    EXPECT_EQ(ModelCells(), PeerCells(peer_));
    EXPECT_EQ(Screen().RowText(1).Str() + Screen().RowText(2).Str(), status);
  }  // closed by their ends of life, the later one first
  Feed();
  EXPECT_EQ(PeerCells(peer_), before_peer_);
  EXPECT_EQ(Screen().RowText(1).Str() + Screen().RowText(2).Str(), status);
}

TEST_F(WindowTest, AWindowThatCannotBeDrawnIsNotOpen) {
  // Twenty columns from 70 would end at 89, and one column cannot hold both sides of a frame.
  EXPECT_FALSE(OpenWindow(Rect{70, 1, 20, 5}).IsOpen());
  EXPECT_FALSE(OpenWindow(Rect{1, 1, 1, 5}).IsOpen());
  EXPECT_EQ(Received(), "");
  Drop().SetGraphicsMode("ASC");
  Window w = OpenWindow(Rect{1, 1, 20, 5});
  EXPECT_FALSE(w.IsOpen());
  // Closing a window that never opened must send nothing.
  w.Close();
  EXPECT_EQ(Received(), "");
}

TEST_F(WindowTest, InsideIsBlankInItsColourAndTheCursorThere) {
  Window w = OpenWindow(Rect{10, 5, 12, 4}, "",
                        WindowStyle{BoxStyle::Double, MakeAttribute(colour::Yellow, colour::Red),
                                    MakeAttribute(colour::White, colour::Red)});
  Feed();
  // The frame takes one cell on each side: 12 by 4 at 10, 5 leaves 10 by 2 at 11, 6, and the
  // cursor waits in the first of those cells.
  EXPECT_EQ(w.Inside(), (Rect{11, 6, 10, 2}));
  EXPECT_EQ(screen::View().Cell(10, 5).ch, 0xC9);
  EXPECT_EQ(screen::View().Cell(10, 5).attr, MakeAttribute(colour::Yellow, colour::Red));
  EXPECT_EQ(screen::View().Cell(15, 6).attr, MakeAttribute(colour::White, colour::Red));
  EXPECT_EQ(screen::View().CursorColumn(), 11);
  EXPECT_EQ(screen::View().CursorRow(), 6);
  EXPECT_EQ(ModelCells(), PeerCells(peer_));
}

}  // namespace
}  // namespace orv::test
