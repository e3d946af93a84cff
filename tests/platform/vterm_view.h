// A real terminal emulator for tests of what the console draws: feed it the
// bytes, read its cells, colours and cursor back.
#pragma once

#include <vterm.h>

#include <cstdint>
#include <string>

#include "orvane/util/cp437.h"

namespace orv::test {

class VtermView {
 public:
  VtermView(int rows, int columns) : columns_(columns) {
    vt_ = vterm_new(rows, columns);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    callbacks_.settermprop = &VtermView::OnProp;
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_reset(screen_, 1);
  }
  ~VtermView() { vterm_free(vt_); }
  VtermView(const VtermView&) = delete;
  VtermView& operator=(const VtermView&) = delete;

  void Feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

  // 1-based cell.
  VTermScreenCell Cell(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    return cell;
  }
  char32_t Char(int row, int column) const {
    const uint32_t c = Cell(row, column).chars[0];
    return c == 0 ? U' ' : static_cast<char32_t>(c);
  }
  // The palette index of a colour, -1 for the default colour.
  static int Index(const VTermColor& c) {
    if (!VTERM_COLOR_IS_INDEXED(&c) || VTERM_COLOR_IS_DEFAULT_FG(&c) ||
        VTERM_COLOR_IS_DEFAULT_BG(&c)) {
      return -1;
    }
    return c.indexed.idx;
  }
  // A row as CP437 bytes (glyphs mapped back), for reading texts.
  std::string RowText(int row) const {
    std::string out;
    for (int col = 1; col <= columns_; ++col)
      out += static_cast<char>(UnicodeToCp437(Char(row, col)));
    return out;
  }
  // 1-based cursor place.
  int CursorRow() const { return Cursor().row + 1; }
  int CursorColumn() const { return Cursor().col + 1; }
  bool CursorVisible() const { return cursor_visible_; }

 private:
  VTermPos Cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos;
  }
  static int OnProp(VTermProp prop, VTermValue* val, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE)
      static_cast<VtermView*>(user)->cursor_visible_ = val->boolean;
    return 1;
  }

  int columns_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermScreenCallbacks callbacks_{};
  bool cursor_visible_ = true;
};

}  // namespace orv::test
