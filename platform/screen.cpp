/*
 * Models a PC text screen as pairs of character and attribute bytes, with one window, cursor and
 * current attribute shared by the drawing calls. Printable output goes from Write through DrawChar
 * to PutCell and Advance, which wraps at the window's right edge and scrolls at its bottom. Window
 * edges and cursor are kept in 1-based screen coordinates. PutCell, ScrollUp and Advance's plain
 * step leave Touch to their callers.
 */
#include "platform/screen.h"

#include <cstring>

namespace orv {

TextScreen& Screen() {
  static TextScreen screen;
  return screen;
}

void TextScreen::SetMode(int rows) {
  // A row count other than 50 gives 25; the loop below clears the whole buffer either way.
  rows_ = rows == 50 ? 50 : 25;
  for (size_t i = 0; i < memory_.size(); i += 2) {
    memory_[i] = ' ';
    memory_[i + 1] = 0x07;
  }
  win_x1_ = 1;
  win_y1_ = 1;
  win_x2_ = kColumns;
  win_y2_ = rows_;
  cur_x_ = 1;
  cur_y_ = 1;
  attr_ = 0x07;
  Touch();
}

void TextScreen::Window(int x1, int y1, int x2, int y2) {
  // A rejected rectangle changes nothing; an accepted one moves the cursor to its top left corner
  // without clearing it.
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
  int sx = win_x1_ + x - 1;
  int sy = win_y1_ + y - 1;
  // In a window of columns 10 to 20, x = 11 gives screen column 20 and is taken; x = 12 gives 21
  // and is ignored.
  if (x < 1 || y < 1 || sx > win_x2_ || sy > win_y2_) return;
  cur_x_ = sx;
  cur_y_ = sy;
  Touch();
}

void TextScreen::TextColor(int colour) {
  // Colour bit 4 becomes the blink bit: 0x1E over attribute 0x17 gives 0x10 | 0x0E | 0x80 = 0x9E,
  // keeping the background.
  uint8_t blink = (colour & 0x10) ? 0x80 : 0;
  attr_ = static_cast<uint8_t>((attr_ & 0x70) | (colour & 0x0F) | blink);
}

void TextScreen::TextBackground(int colour) {
  attr_ = static_cast<uint8_t>((attr_ & 0x8F) | ((colour & 0x07) << 4));
}

void TextScreen::PutCell(int column, int row, uint8_t c, uint8_t a) {
  size_t o = Offset(column, row);
  memory_[o] = c;
  memory_[o + 1] = a;
}

void TextScreen::ScrollUp() {
  if (win_x1_ == 1 && win_x2_ == kColumns && win_y2_ > win_y1_) {
    // Whole rows lie one after another: one forward copy for the lot, in
    // blocks (the library's move of overlapping memory is slow here).
    uint8_t* to = &memory_[Offset(1, win_y1_)];
    const uint8_t* from = to + kColumns * 2;
    const size_t n = static_cast<size_t>((win_y2_ - win_y1_) * kColumns * 2);
    constexpr size_t kBlock = 32;  // a row's 160 bytes are five blocks
    // The source lies one row after the target, so ascending order reads each block before it is
    // overwritten.
    for (size_t i = 0; i < n; i += kBlock) {
      uint8_t block[kBlock];
      std::memcpy(block, from + i, kBlock);
      std::memcpy(to + i, block, kBlock);
    }
    for (int x = win_x1_; x <= win_x2_; ++x) PutCell(x, win_y2_, ' ', attr_);
    return;
  }
  for (int row = win_y1_; row < win_y2_; ++row) {
    size_t to = Offset(win_x1_, row);
    size_t from = Offset(win_x1_, row + 1);
    std::memmove(&memory_[to], &memory_[from], static_cast<size_t>((win_x2_ - win_x1_ + 1) * 2));
  }
  for (int x = win_x1_; x <= win_x2_; ++x) PutCell(x, win_y2_, ' ', attr_);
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

void TextScreen::DrawChars(const char* bytes, int n) {
  while (n > 0) {
    // Up to the window's last column; the last cell of the stretch then
    // advances as DrawChar does, wrapping and scrolling.
    int stretch = win_x2_ - cur_x_ + 1;
    if (stretch > n) stretch = n;
    if (stretch < 1) stretch = 1;
    uint8_t* cell = &memory_[Offset(cur_x_, cur_y_)];
    for (int i = 0; i < stretch; ++i) {
      cell[2 * i] = static_cast<uint8_t>(bytes[i]);
      cell[2 * i + 1] = attr_;
    }
    // Stops on the last cell written so that Advance decides about wrapping: five bytes from
    // column 78 of 80 fill 78 to 80, then columns 1 and 2 of the next row.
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
      // Backspace stops at the window's left edge and erases nothing.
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
  Write(t);
  CarriageReturn();
  LineFeed();
}

void TextScreen::ClrEol() {
  for (int x = cur_x_; x <= win_x2_; ++x) PutCell(x, cur_y_, ' ', attr_);
  Touch();
}

void TextScreen::ClrScr() {
  for (int y = win_y1_; y <= win_y2_; ++y) {
    for (int x = win_x1_; x <= win_x2_; ++x) PutCell(x, y, ' ', attr_);
  }
  cur_x_ = win_x1_;
  cur_y_ = win_y1_;
  Touch();
}

// The cursor stays put, the current attribute is not used, and control codes are stored as cells.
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
