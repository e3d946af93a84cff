// What each final letter does to the local screen. Moves stay inside the
// current window whatever the parameters say.
#include "orvane/doorkit/output/ansi_sequences.h"

#include <algorithm>

#include "orvane/doorkit/console/screen_modes.h"
#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/output/ansi_emulator.h"
#include "orvane/platform/console/screen.h"

namespace orv {
namespace {

constexpr int kScreenColumns = 80;

// Both edges belong to the window, hence the plus one: rows 2 to 24 make 23.
int WindowHeight() {
  return Screen().WindowBottom() - Screen().WindowTop() + 1;
}
int WindowWidth() {
  return Screen().WindowRight() - Screen().WindowLeft() + 1;
}

// A missing count moves one place.
int CountOf(int16_t n) {
  // ReadAnsiParameter gives -1 when it finds no digit. An explicit 0 stays 0, so ESC "[0A" moves
  // nothing.
  return n == -1 ? 1 : n;
}

void ResetRendition() {
  ResetRenditionOf(Ansi());
}

// Blanks whole rows first..last of the window, cursor left where it was.
void ClearWindowRows(int first, int last) {
  TextScreen& screen = Screen();
  const int column = screen.WhereX();
  const int row = screen.WhereY();
  // Callers may pass a range larger than the window; it is cut here, and a range left empty clears
  // nothing.
  first = std::max(first, 1);
  last = std::min(last, WindowHeight());
  // This changes only the screen's colour. The emulator's own colours stay in AnsiState and are
  // set again before the next glyph is drawn.
  screen.TextBackground(0);
  for (int r = first; r <= last; ++r) {
    screen.GotoXY(1, r);
    screen.ClrEol();
  }
  screen.GotoXY(column, row);
}

}  // namespace

// AnsiPending must still hold ESC "[" and the parameters, without the final letter: the handlers
// take their parameters out of it. The caller clears what is left afterwards.
void AnsiCarryOut(char finalLetter) {
  switch (finalLetter) {
    case 'A':
      AnsiCursorUp();
      break;
    case 'B':
      AnsiCursorDown();
      break;
    case 'C':
      AnsiCursorForward();
      break;
    case 'D':
      AnsiCursorBack();
      break;
    case 'H':
    case 'f':
      AnsiCursorPosition(finalLetter);
      break;
    case 'J':
      AnsiEraseDisplay();
      break;
    case 'K':
      AnsiEraseLine();
      break;
    case 'm':
      AnsiSelectRendition();
      break;
    case 's':
      AnsiSaveCursor();
      break;
    case 'u':
      AnsiRestoreCursor();
      break;
    default:
      break;
  }
}

void AnsiCursorUp() {
  TextScreen& screen = Screen();
  // The parameter is read before the cursor position, because reading one of three digits draws
  // the sequence as text and so moves the cursor.
  const int n = CountOf(ReadAnsiParameter('A'));
  screen.GotoXY(screen.WhereX(), std::max(screen.WhereY() - n, 1));
}

void AnsiCursorDown() {
  TextScreen& screen = Screen();
  const int n = CountOf(ReadAnsiParameter('B'));
  // The screen's last row, as far as the window reaches it.
  int limit = WindowHeight();
  const int rows = Session().ScreenRows;
  if (rows >= 1 && rows < limit) limit = rows;
  const int row = screen.WhereY();
  // The outer max keeps a cursor that is already below the limit from being pulled up. With a
  // limit of 23 and n of 5, row 22 goes to 23, while row 24 stays at 24.
  screen.GotoXY(screen.WhereX(), std::max(row, std::min(row + n, limit)));
}

void AnsiCursorForward() {
  TextScreen& screen = Screen();
  const int n = CountOf(ReadAnsiParameter('C'));
  const int limit = std::min(kScreenColumns, WindowWidth());
  screen.GotoXY(std::min(screen.WhereX() + n, limit), screen.WhereY());
}

void AnsiCursorBack() {
  TextScreen& screen = Screen();
  const int n = CountOf(ReadAnsiParameter('D'));
  screen.GotoXY(std::max(screen.WhereX() - n, 1), screen.WhereY());
}

void AnsiCursorPosition(char finalLetter) {
  // Each read removes what it returns, so the row must be read before the column. "5;10" gives 5,
  // then 10; ";10" gives 0, raised to row 1, then 10.
  const int row = std::max<int>(ReadAnsiParameter(finalLetter), 1);
  const int column = std::max<int>(ReadAnsiParameter(finalLetter), 1);
  // Beyond the caller's page the sequence is ignored; the screen ignores
  // places outside the window.
  if (column <= kScreenColumns && row <= Drop().PageLength()) Screen().GotoXY(column, row);
}

void AnsiEraseDisplay() {
  const int16_t n = ReadAnsiParameter('J');
  const int row = Screen().WhereY();
  switch (n) {
    case 0:
      // The page length may exceed the window; ClearWindowRows cuts it to the window height.
      ClearWindowRows(row, Drop().PageLength());
      break;
    case 1:
      ClearWindowRows(1, row);
      break;
    case 2:
      Screen().TextBackground(0);
      ClearLocalScreen();
      break;
    default:
      break;
  }
}

void AnsiEraseLine() {
  Screen().TextBackground(0);
  Screen().ClrEol();
}

void AnsiSelectRendition() {
  AnsiState& a = Ansi();
  // Tested before the loop, since a sequence without digits makes the first read return -1 and
  // would change nothing.
  if (a.AnsiPending == "\x1b[") ResetRendition();
  for (;;) {
    // Every read shortens AnsiPending or returns -1, so the loop ends. "1;31" sets bold, then
    // foreground 4; the next character drawn folds bold in and gets colour 12.
    const int16_t p = ReadAnsiParameter('m');
    if (p == -1) break;
    ApplyRendition(a, p);
  }
}

// Cursor coordinates start at 1, which leaves -1 free to mean that nothing is saved. There is one
// slot: a second save replaces the first.
void AnsiSaveCursor() {
  AnsiState& a = Ansi();
  a.AnsiSavedRow = static_cast<int16_t>(Screen().WhereY());
  a.AnsiSavedColumn = static_cast<int16_t>(Screen().WhereX());
}

void AnsiRestoreCursor() {
  AnsiState& a = Ansi();
  // A saved place is restored once.
  if (a.AnsiSavedRow > -1) Screen().GotoXY(a.AnsiSavedColumn, a.AnsiSavedRow);
  a.AnsiSavedRow = -1;
  a.AnsiSavedColumn = -1;
}

}  // namespace orv
