// Keeps the sysop's terminal showing the text screen model: remembers what
// the terminal shows and emits only the cells that differ, as ANSI/SGR with
// the CP437 glyphs in UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "orvane/platform/console/screen.h"

namespace orv {

class TerminalPainter {
 public:
  // The terminal's size; 0 for unknown (then the model is taken to fit).
  // A new size makes the next paint a full redraw.
  void SetSize(int rows, int columns);
  // Forgets what the terminal shows: the next paint clears and draws it all.
  void Invalidate() { valid_ = false; }
  // Appends the bytes that make the terminal show `screen`.
  void Paint(const TextScreen& screen, std::string* out);
  // Appends the bytes that hand the terminal back: colours reset, cursor
  // shown on the line below the drawn screen, line wrap on again.
  void Finish(std::string* out);
  // Rows of the model the terminal shows.
  int VisibleRows() const { return visible_rows_; }

 private:
  void MoveTo(int row, int column, std::string* out);
  void SetLook(uint32_t look, std::string* out);
  // A model taller than the terminal: which of its rows are in view.
  void FollowCursor(const TextScreen& screen);
  int ModelRow(int terminal_row) const;
  int TerminalRow(int model_row) const;  // 0 when out of view

  std::vector<uint32_t> shown_;  // per cell: glyph byte and colours, ~0 unknown
  bool valid_ = false;
  int model_rows_ = 0;
  int term_rows_ = 0, term_columns_ = 0;
  int visible_rows_ = 0, visible_columns_ = 0;
  int cursor_row_ = 0, cursor_column_ = 0;  // where the terminal's cursor is, 0 unknown
  uint32_t look_ = ~0u;                     // the colours last set
  int cursor_shown_ = -1;                   // -1 unknown
  int pinned_rows_ = 0;  // model rows always shown at the top (the status display)
  int scroll_top_ = 1;   // the model row shown below them
};

}  // namespace orv
