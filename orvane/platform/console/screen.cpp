/*
 * Keeps the cells, window and cursor of the in-memory screen up to date. Text enters through
 * Write, which acts on the control bytes and passes the rest to DrawChar; that stores a cell, then
 * Advance wraps and LineFeed scrolls. The cursor is held in screen coordinates and stays inside
 * the window, so cells are stored at it without a bounds check. After a change the public methods
 * call Touch, directly or through LineFeed.
 */
#include "orvane/platform/console/screen.h"

#include <cstring>

namespace orv {

// constinit stops the build if the constructor is no longer a constant expression, so static
// initialisers elsewhere find the screen ready.
constinit TextScreen g_screen;

void TextScreen::Window(int x1, int y1, int x2, int y2) {
  if (x1 < 1 || y1 < 1 || x2 > kColumns || y2 > rows_ || x1 > x2 || y1 > y2) return;
  win_x1_ = x1;
  win_y1_ = y1;
  win_x2_ = x2;
  win_y2_ = y2;
  cur_x_ = x1;
  cur_y_ = y1;
  Touch();
}

void TextScreen::GotoXY(int x, int y) {
  // With a window over columns 11 to 20, x = 3 lands on column 13, while x = 11 gives 21 and is
  // refused.
  int sx = win_x1_ + x - 1;
  int sy = win_y1_ + y - 1;
  if (x < 1 || y < 1 || sx > win_x2_ || sy > win_y2_) return;
  cur_x_ = sx;
  cur_y_ = sy;
  Touch();
}

void TextScreen::PutCell(int column, int row, uint8_t c, uint8_t a) {
  size_t o = Offset(column, row);
  memory_[o] = c;
  memory_[o + 1] = a;
}

void TextScreen::FillCells(uint8_t* cell, int count, uint8_t c, uint8_t a) {
  int i = 0;
#if defined(__SSE2__)
  // Eight cells a store: a scrolled row's blanks go in ten.
  const __m128i pair = _mm_set1_epi16(static_cast<short>(c | (a << 8)));
  for (; i + 8 <= count; i += 8) _mm_storeu_si128(reinterpret_cast<__m128i*>(cell + 2 * i), pair);
#endif
  // Takes what the eight-cell stores left: of 13 cells, the last five.
  for (; i < count; ++i) {
    cell[2 * i] = c;
    cell[2 * i + 1] = a;
  }
}

// Leaves the cursor alone and does not call Touch; LineFeed does. In a one-row window nothing
// moves and the row is just blanked.
void TextScreen::ScrollUp() {
  // Members read once: stores into the cells could alias them.
  const int x1 = win_x1_, x2 = win_x2_, y1 = win_y1_, y2 = win_y2_;
  const uint8_t a = attr_;
  constexpr size_t kRowBytes = kColumns * 2;
  uint8_t* top = &memory_[Offset(x1, y1)];
  if (x1 == 1 && x2 == kColumns) {
    // Whole rows lie one after another: one move for the lot.
    std::memmove(top, top + kRowBytes, static_cast<size_t>(y2 - y1) * kRowBytes);
  } else {
    const size_t width = static_cast<size_t>(x2 - x1 + 1) * 2;
    for (int row = y1; row < y2; ++row, top += kRowBytes) {
      std::memcpy(top, top + kRowBytes, width);  // a row apart: never overlapping
    }
  }
  FillCells(&memory_[Offset(x1, y2)], x2 - x1 + 1, ' ', a);
}

void TextScreen::LineFeed() {
  if (cur_y_ < win_y2_) {
    ++cur_y_;
  } else {
    ScrollUp();
  }
  Touch();
}

void TextScreen::CarriageReturn() {
  cur_x_ = win_x1_;
  Touch();
}

// Filling the window's bottom right cell therefore scrolls at once.
void TextScreen::Advance() {
  // No deferred wrap: the last column moves straight to the next row.
  if (cur_x_ < win_x2_) {
    ++cur_x_;
  } else {
    cur_x_ = win_x1_;
    LineFeed();
  }
}

void TextScreen::DrawChar(char c) {
  PutCell(cur_x_, cur_y_, static_cast<uint8_t>(c), attr_);
  Advance();
  Touch();
}

void TextScreen::DrawCharsWrapping(const char* bytes, int n) {
  while (n > 0) {
    // Up to the window's last column; the last cell of the stretch then
    // advances as DrawChar does, wrapping and scrolling.
    int stretch = win_x2_ - cur_x_ + 1;
    if (stretch > n) stretch = n;
    if (stretch < 1) stretch = 1;
    PutGlyphs(&memory_[Offset(cur_x_, cur_y_)], bytes, stretch, attr_);
    // Stops on the stretch's last cell so that Advance decides on the wrap. Five bytes from column
    // 78 of a full-width window fill 78 to 80, then columns 1 and 2 below.
    cur_x_ += stretch - 1;
    Advance();
    bytes += stretch;
    n -= stretch;
  }
  Touch();
}

void TextScreen::Write(char c) {
  switch (c) {
    case 7:
      ++tones_started_;
      Touch();
      break;
    case 8:
      // Stops at the window's left edge and erases nothing.
      if (cur_x_ > win_x1_) --cur_x_;
      Touch();
      break;
    case 10:
      LineFeed();
      break;
    case 13:
      CarriageReturn();
      break;
    default:
      DrawChar(c);
  }
}

void TextScreen::Write(const Text& t) {
  for (int i = 0; i < t.Length(); ++i) Write(t[i]);
}

void TextScreen::WriteLn(const Text& t) {
  // A text that ends in the last column has already wrapped, so the line end below leaves an empty
  // row.
  Write(t);
  CarriageReturn();
  LineFeed();
}

void TextScreen::ClrEol() {
  FillCells(&memory_[Offset(cur_x_, cur_y_)], win_x2_ - cur_x_ + 1, ' ', attr_);
  Touch();
}

void TextScreen::ClrScr() {
  for (int y = win_y1_; y <= win_y2_; ++y) {
    FillCells(&memory_[Offset(win_x1_, y)], win_x2_ - win_x1_ + 1, ' ', attr_);
  }
  cur_x_ = win_x1_;
  cur_y_ = win_y1_;
  Touch();
}

void TextScreen::BiosWriteCharAttr(char c, uint8_t attr) {
  PutCell(cur_x_, cur_y_, static_cast<uint8_t>(c), attr);
  Touch();
}

Text TextScreen::RowText(int row) const {
  Text t;
  if (row < 1 || row > rows_) return t;
  for (int x = 1; x <= kColumns; ++x) t += static_cast<char>(CharAt(x, row));
  return t;
}

}  // namespace orv
