// The text screen: an in-memory model of an 80-column PC text screen of 25 or
// 50 rows. Cells are character and attribute bytes, row after row, exactly as
// text screen memory is laid out; the model is the truth, the console only
// draws it. Window, cursor and colours behave as the PC screen library does.
#pragma once

#include <array>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "orvane/util/text.h"

namespace orv {

class TextScreen {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kMemoryBytes = 16384;  // the text page's memory

  // Made at compile time, so the one screen needs no start-up code and no
  // guard on each use.
  constexpr TextScreen() { SetMode(25); }

  // Text modes: 25 rows, or 50 with the 8x8 font. Blanks with attribute 07h,
  // the whole screen as the window, cursor top left, text attribute 07h.
  constexpr void SetMode(int rows) {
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
  int Rows() const { return rows_; }

  // Window in whole-screen coordinates, 1-based, inclusive. One that does not
  // fit the screen is ignored. The cursor goes to the window's first cell.
  void Window(int x1, int y1, int x2, int y2);
  int WindowLeft() const { return win_x1_; }
  int WindowTop() const { return win_y1_; }
  int WindowRight() const { return win_x2_; }
  int WindowBottom() const { return win_y2_; }

  // Cursor in window coordinates; a place outside the window is ignored.
  void GotoXY(int x, int y);
  int WhereX() const { return cur_x_ - win_x1_ + 1; }
  int WhereY() const { return cur_y_ - win_y1_ + 1; }
  // Cursor in screen coordinates.
  int CursorColumn() const { return cur_x_; }
  int CursorRow() const { return cur_y_; }

  uint8_t TextAttr() const { return attr_; }
  void SetTextAttr(uint8_t a) { attr_ = a; }
  // 0..15, plus 16 (or more) for blink.
  void TextColor(int colour) {
    const uint8_t blink = (colour & 0x10) ? 0x80 : 0;
    attr_ = static_cast<uint8_t>((attr_ & 0x70) | (colour & 0x0F) | blink);
  }
  // Low three bits only.
  void TextBackground(int colour) {
    attr_ = static_cast<uint8_t>((attr_ & 0x8F) | ((colour & 0x07) << 4));
  }

  // Writes one character as the screen library does: BEL makes a tone, BS
  // steps left, LF moves down (scrolling), CR to column 1; others are drawn.
  void Write(char c);
  void Write(const Text& t);
  void WriteLn(const Text& t = Text());
  // Draws the glyph of any byte at the cursor and moves on.
  void DrawChar(char c);
  // DrawChar for each of `n` bytes, a row's stretch at a time. Inline for a
  // run that ends before the window's last column, as most do.
  void DrawChars(const char* bytes, int n) {
    if (n > 0 && cur_x_ + n <= win_x2_) {
      PutGlyphs(&memory_[Offset(cur_x_, cur_y_)], bytes, n, attr_);
      cur_x_ += n;
      Touch();
      return;
    }
    DrawCharsWrapping(bytes, n);
  }
  void LineFeed();
  void CarriageReturn();
  void ClrEol();
  void ClrScr();

  // Video BIOS stand-ins.
  void SetCursorShape(uint16_t cx) {
    cursor_shape_ = cx;
    Touch();
  }
  uint16_t CursorShape() const { return cursor_shape_; }
  bool CursorHidden() const { return (cursor_shape_ & 0x2000) != 0; }
  // Character and attribute at the cursor, the cursor does not move.
  void BiosWriteCharAttr(char c, uint8_t attr);
  // Attribute bit 7 as blink (true) or bright background (false).
  void SetBlinkEnabled(bool on) {
    blink_enabled_ = on;
    Touch();
  }
  bool BlinkEnabled() const { return blink_enabled_; }
  void SetBorderColour(uint8_t c) {
    border_ = c;
    Touch();
  }
  uint8_t BorderColour() const { return border_; }
  void SetRefresh(bool on) {
    refresh_on_ = on;
    Touch();
  }
  bool RefreshOn() const { return refresh_on_; }
  // BIOS keyboard flag byte (0040:0017).
  uint8_t KeyboardFlags() const { return keyboard_flags_; }
  void SetKeyboardFlags(uint8_t f) {
    keyboard_flags_ = f;
    Touch();
  }
  // Tones: frequency in Hz while sounding, 0 when silent; bells counted.
  void Sound(int hz) {
    tone_hz_ = hz;
    if (hz > 0) ++tones_started_;
  }
  int Tone() const { return tone_hz_; }
  int TonesStarted() const { return tones_started_; }

  // Screen memory.
  uint8_t* Memory() { return memory_.data(); }
  const uint8_t* Memory() const { return memory_.data(); }
  int MemoryUsed() const { return kColumns * rows_ * 2; }
  uint8_t CharAt(int column, int row) const { return memory_[Offset(column, row)]; }
  uint8_t AttrAt(int column, int row) const { return memory_[Offset(column, row) + 1]; }
  // Row `row` (1-based) as its 80 characters.
  Text RowText(int row) const;
  // Any change bumps this, so the console knows when to redraw.
  uint64_t Generation() const { return generation_; }
  constexpr void Touch() { ++generation_; }

 private:
  static size_t Offset(int column, int row) {
    return static_cast<size_t>(((row - 1) * kColumns + (column - 1)) * 2);
  }
  void PutCell(int column, int row, uint8_t c, uint8_t a);
  // Cells of `n` characters in attribute `a` from `cell` on.
  static void PutGlyphs(uint8_t* cell, const char* bytes, int n, uint8_t a) {
#if defined(__SSE2__)
    if (n >= 8) {
      // Eight characters a step, each byte paired with the attribute; the
      // last step ends at the last character, overlapping the one before.
      const __m128i attr = _mm_set1_epi8(static_cast<char>(a));
      for (int i = 0;; i += 8) {
        if (i > n - 8) i = n - 8;
        const __m128i chars = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(cell + 2 * i), _mm_unpacklo_epi8(chars, attr));
        if (i == n - 8) return;
      }
    }
#endif
    for (int i = 0; i < n; ++i) {
      cell[2 * i] = static_cast<uint8_t>(bytes[i]);
      cell[2 * i + 1] = a;
    }
  }
  void DrawCharsWrapping(const char* bytes, int n);
  // `count` cells from `cell` on set to `c` in `a`.
  static void FillCells(uint8_t* cell, int count, uint8_t c, uint8_t a);
  void ScrollUp();
  void Advance();

  alignas(64) std::array<uint8_t, kMemoryBytes> memory_{};
  int rows_ = 25;
  int win_x1_ = 1, win_y1_ = 1, win_x2_ = 80, win_y2_ = 25;
  int cur_x_ = 1, cur_y_ = 1;
  uint8_t attr_ = 0x07;
  uint16_t cursor_shape_ = 0x0607;
  bool blink_enabled_ = true;
  uint8_t border_ = 0;
  bool refresh_on_ = true;
  uint8_t keyboard_flags_ = 0;
  int tone_hz_ = 0;
  int tones_started_ = 0;
  uint64_t generation_ = 0;
};

extern constinit TextScreen g_screen;

// The one local screen of the process.
inline TextScreen& Screen() {
  return g_screen;
}

}  // namespace orv
