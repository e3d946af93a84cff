// The caller's screen as cells to compare: the door's model and a real
// terminal fed with the same bytes, each cell its character and, of a blank,
// only the background (all a caller sees of it).
#pragma once

#include <cstdint>
#include <string>

#include "orvane/door/screen.h"
#include "orvane/util/cp437.h"
#include "tests/platform/vterm_view.h"

namespace orv::test {

// The terminal's colours at a cell as a PC attribute (no blink bit).
inline uint8_t PeerAttribute(const VtermView& peer, int col, int row) {
  static constexpr uint8_t kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  const VTermScreenCell cell = peer.Cell(row, col);
  int fg = VtermView::Index(cell.fg), bg = VtermView::Index(cell.bg);
  fg = fg < 0 ? 7 : kAnsiToPc[fg & 7];
  bg = bg < 0 ? 0 : kAnsiToPc[bg & 7];
  if (cell.attrs.bold) fg |= 8;
  return static_cast<uint8_t>((bg << 4) | fg);
}

inline std::string PeerCells(const VtermView& peer, int rows = 25, int columns = 80) {
  std::string out;
  for (int row = 1; row <= rows; ++row) {
    for (int col = 1; col <= columns; ++col) {
      const char ch = static_cast<char>(UnicodeToCp437(peer.Char(row, col)));
      const uint8_t attr = PeerAttribute(peer, col, row);
      out += ch;
      out += static_cast<char>(ch == ' ' ? (attr & 0x70) : attr);
    }
  }
  return out;
}

inline std::string ModelCells(int rows = 25, int columns = 80) {
  std::string out;
  for (int row = 1; row <= rows; ++row) {
    for (int col = 1; col <= columns; ++col) {
      const ScreenCell& c = screen::View().Cell(col, row);
      out += static_cast<char>(c.ch);
      out += static_cast<char>(c.ch == ' ' ? (c.attr & 0x70) : (c.attr & 0x7F));
    }
  }
  return out;
}

// CP437 bytes into the terminal, its glyphs as UTF-8.
inline void FeedCp437(VtermView* peer, const std::string& cp437) {
  std::string utf8;
  for (char c : cp437) {
    if (static_cast<uint8_t>(c) >= 0x80) {
      AppendCp437AsUtf8(static_cast<uint8_t>(c), &utf8);
    } else {
      utf8.push_back(c);
    }
  }
  peer->Feed(utf8);
}

}  // namespace orv::test
