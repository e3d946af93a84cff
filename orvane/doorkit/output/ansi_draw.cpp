// Drawing plain characters for the emulator: attributes, control characters,
// tab and backspace.
#include <algorithm>

#include "orvane/doorkit/console/screen_modes.h"
#include "orvane/doorkit/output/ansi_emulator.h"
#include "orvane/platform/console/screen.h"

namespace orv {
namespace {

constexpr int kScreenColumns = 80;

// Both window edges count, so 1 to 80 gives 80 columns, and a wider window is still cut to 80.
int LastColumn() {
  return std::min(kScreenColumns, Screen().WindowRight() - Screen().WindowLeft() + 1);
}

}  // namespace

void LocalPutChar(char c) {
  LocalApplyAttributes();
  TextScreen& screen = Screen();
  switch (c) {
    case 7:
      // The caller's terminal rings; the sysop's stays quiet.
      break;
    case 8:
      LocalBackspace();
      break;
    case 9:
      LocalTab();
      break;
    case 10:
      // Only the screen's background turns black here; AnsiBackground keeps its colour, and
      // LocalApplyAttributes sets it again before the next character.
      screen.TextBackground(0);
      screen.LineFeed();
      break;
    case 11:
      screen.GotoXY(1, 1);
      break;
    case 12:
      screen.TextBackground(0);
      ClearLocalScreen();
      break;
    case 13:
      screen.TextBackground(0);
      screen.CarriageReturn();
      break;
    default:
      screen.DrawChar(c);
  }
}

void LocalPutText(const Text& text) {
  for (int i = 0; i < text.Length(); ++i) LocalPutChar(text[i]);
}

// Blanks the cell before the cursor and stays on it, hence the second GotoXY after the drawing.
// Column 1 steps back to the end of the row above; the top left corner does nothing.
void LocalBackspace() {
  TextScreen& screen = Screen();
  const int column = screen.WhereX();
  const int row = screen.WhereY();
  if (column > 1) {
    screen.GotoXY(column - 1, row);
    screen.DrawChar(' ');
    screen.GotoXY(column - 1, row);
  } else if (row > 1) {
    const int last = LastColumn();
    screen.GotoXY(last, row - 1);
    screen.DrawChar(' ');
    screen.GotoXY(last, row - 1);
  }
}

void LocalTab() {
  TextScreen& screen = Screen();
  const int last = LastColumn();
  int column = screen.WhereX();
  if (column < last) {
    // Stops are multiples of 8: column 1 goes to 8, and 8 to 16. In 80 columns a tab from 72
    // reaches the last column and so wraps to the next row.
    do {
      ++column;
    } while (column % 8 != 0 && column < last);
  }
  if (column >= last) column = 1;
  screen.GotoXY(column, screen.WhereY());
  if (column == 1) {
    screen.CarriageReturn();
    screen.LineFeed();
  }
}

}  // namespace orv
