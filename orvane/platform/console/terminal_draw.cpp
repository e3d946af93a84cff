#include "orvane/platform/console/terminal_draw.h"

#include <algorithm>

#include "orvane/util/cp437.h"

namespace orv {
namespace {

constexpr uint32_t kUnknown = ~0u;
// PC colour numbers in ANSI order (the PC has blue where ANSI has red).
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// What a cell looks like: glyph (bits 0-7), foreground 0..15 (8-11),
// background 0..15 (12-15), blink (16). Bit 7 of the attribute blinks or
// brightens the background as the screen is set.
uint32_t Look(uint8_t ch, uint8_t attr, bool blink_enabled) {
  uint32_t fg = attr & 15u;
  uint32_t bg = (attr >> 4) & 7u;
  uint32_t blink = 0;
  if (attr & 0x80) {
    if (blink_enabled) {
      blink = 1;
    } else {
      bg |= 8;
    }
  }
  return ch | fg << 8 | bg << 12 | blink << 16;
}

void AppendNumber(int n, std::string* out) {
  out->append(std::to_string(n));
}

}  // namespace

void TerminalPainter::SetSize(int rows, int columns) {
  if (rows == term_rows_ && columns == term_columns_) return;
  term_rows_ = rows;
  term_columns_ = columns;
  valid_ = false;
}

void TerminalPainter::MoveTo(int row, int column, std::string* out) {
  if (row == cursor_row_ && column == cursor_column_) return;
  out->append("\x1b[");
  AppendNumber(row, out);
  out->push_back(';');
  AppendNumber(column, out);
  out->push_back('H');
  cursor_row_ = row;
  cursor_column_ = column;
}

void TerminalPainter::SetLook(uint32_t look, std::string* out) {
  const uint32_t colours = look & ~0xFFu;
  if (colours == look_) return;
  const int fg = static_cast<int>((look >> 8) & 15);
  const int bg = static_cast<int>((look >> 12) & 15);
  out->append("\x1b[0;");
  AppendNumber((fg & 8 ? 90 : 30) + kAnsiColour[fg & 7], out);
  out->push_back(';');
  AppendNumber((bg & 8 ? 100 : 40) + kAnsiColour[bg & 7], out);
  if (look & (1u << 16)) out->append(";5");
  out->push_back('m');
  look_ = colours;
}

void TerminalPainter::Paint(const TextScreen& screen, std::string* out) {
  const int rows = screen.Rows();
  const int columns = TextScreen::kColumns;
  if (!valid_ || rows != model_rows_) {
    // CAN ends any sequence a dropped backlog left cut; wrap off, so the last
    // column never scrolls the terminal.
    out->append("\x18\x1b[?7l\x1b[0m\x1b[2J");
    shown_.assign(static_cast<size_t>(rows * columns), kUnknown);
    model_rows_ = rows;
    visible_rows_ = term_rows_ > 0 ? std::min(rows, term_rows_) : rows;
    visible_columns_ = term_columns_ > 0 ? std::min(columns, term_columns_) : columns;
    cursor_row_ = cursor_column_ = 0;
    look_ = kUnknown;
    cursor_shown_ = -1;
    pinned_rows_ = 0;
    scroll_top_ = 1;
    valid_ = true;
  }
  FollowCursor(screen);

  const bool dark = !screen.RefreshOn();
  const bool blink = screen.BlinkEnabled();
  const int cur_row = TerminalRow(screen.CursorRow());
  const int cur_col = screen.CursorColumn();
  const bool want_cursor = !dark && !screen.CursorHidden() && cur_row >= 1 &&
                           cur_row <= visible_rows_ && cur_col >= 1 && cur_col <= visible_columns_;
  bool hid_for_drawing = false;

  // `shown_` holds the terminal's cells: a part of the model scrolled into
  // view is drawn as cells that differ from what was there.
  for (int row = 1; row <= visible_rows_; ++row) {
    const int model_row = ModelRow(row);
    for (int col = 1; col <= visible_columns_; ++col) {
      const uint32_t look =
          dark ? Look(' ', 0x07, false)
               : Look(screen.CharAt(col, model_row), screen.AttrAt(col, model_row), blink);
      uint32_t& shown = shown_[static_cast<size_t>((row - 1) * columns + (col - 1))];
      if (shown == look) continue;
      if (!hid_for_drawing && cursor_shown_ != 0) {
        out->append("\x1b[?25l");  // no cursor flying over the screen
        cursor_shown_ = 0;
      }
      hid_for_drawing = true;
      MoveTo(row, col, out);
      SetLook(look, out);
      AppendCp437AsUtf8(static_cast<uint8_t>(look & 0xFF), out);
      shown = look;
      // At the last column the terminal's cursor stays put (wrap is off).
      cursor_column_ = col < visible_columns_ ? col + 1 : 0;
    }
  }

  if (want_cursor) MoveTo(cur_row, cur_col, out);
  if (cursor_shown_ != (want_cursor ? 1 : 0)) {
    out->append(want_cursor ? "\x1b[?25h" : "\x1b[?25l");
    cursor_shown_ = want_cursor ? 1 : 0;
  }
}

void TerminalPainter::FollowCursor(const TextScreen& screen) {
  const int rows = screen.Rows();
  if (visible_rows_ >= rows) {
    pinned_rows_ = 0;
    scroll_top_ = 1;
    return;
  }
  // The rows above the door's window are the status display: they stay in
  // view, and the rest of the terminal shows the part that holds the cursor.
  const int above = screen.WindowTop() - 1;
  pinned_rows_ = above >= 0 && above < visible_rows_ ? above : 0;
  const int scroll_rows = visible_rows_ - pinned_rows_;
  const int cursor = screen.CursorRow();
  if (cursor > pinned_rows_) {
    if (cursor < scroll_top_) scroll_top_ = cursor;
    if (cursor >= scroll_top_ + scroll_rows) scroll_top_ = cursor - scroll_rows + 1;
  }
  scroll_top_ = std::clamp(scroll_top_, pinned_rows_ + 1, rows - scroll_rows + 1);
}

int TerminalPainter::ModelRow(int terminal_row) const {
  return terminal_row <= pinned_rows_ ? terminal_row
                                      : scroll_top_ + (terminal_row - pinned_rows_ - 1);
}

int TerminalPainter::TerminalRow(int model_row) const {
  if (model_row <= pinned_rows_) return model_row;
  const int row = pinned_rows_ + 1 + (model_row - scroll_top_);
  return row > pinned_rows_ && row <= visible_rows_ ? row : 0;
}

void TerminalPainter::Finish(std::string* out) {
  out->append("\x1b[0m");
  if (valid_) {
    cursor_row_ = cursor_column_ = 0;
    MoveTo(std::max(visible_rows_, 1), 1, out);
    out->append("\r\n");  // the line below, scrolling when the screen is full
  }
  out->append("\x1b[?25h\x1b[?7h");
  valid_ = false;
}

}  // namespace orv
