/*
 * Answers a test's questions about the caller's screen by asking the CallerScreen model anew at
 * each call. Nothing is copied, so the model must outlive the Screen, and answers change as the
 * model does. Places are 1-based and row texts are CP437, while the framed picture is UTF-8.
 */
#include "orvane/testing/screen.h"

#include "orvane/util/cp437.h"

namespace orv::testing {

std::string Screen::Row(int row) const {
  if (row < 1 || row > Rows()) return {};
  std::string text = model_->RowText(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

Cell Screen::CellAt(int column, int row) const {
  const ScreenCell& c = model_->Cell(column, row);
  return Cell{c.ch, c.attr};
}

CursorPlace Screen::Cursor() const {
  return CursorPlace{model_->CursorColumn(), model_->CursorRow(), model_->CursorVisible()};
}

std::optional<Place> Screen::Find(const std::string& text) const {
  for (int row = 1; row <= Rows(); ++row) {
    // One byte is one cell, so offset 0 is column 1. Rows are searched one by one from the top:
    // text that wraps onto the next row is not found, and the first match wins.
    const size_t at = model_->RowText(row).find(text);
    if (at != std::string::npos) return Place{static_cast<int>(at) + 1, row};
  }
  return std::nullopt;
}

std::string Screen::Picture() const {
  const CursorPlace at = Cursor();
  std::string out(1, '+');
  out.append(static_cast<size_t>(Columns()), '-');
  out += "+ cursor " + std::to_string(at.column) + "," + std::to_string(at.row) + "\n";
  for (int row = 1; row <= Rows(); ++row) {
    out += "|";
    for (int col = 1; col <= Columns(); ++col) {
      const uint8_t ch = model_->Cell(col, row).ch;
      // Control glyphs would act on the reader's terminal: shown as dots.
      if (ch < 0x20 || ch == 0x7F) {
        out += '.';
      } else {
        AppendCp437AsUtf8(ch, &out);
      }
    }
    out += row == at.row ? "|<\n" : "|\n";
  }
  return out + "+" + std::string(static_cast<size_t>(Columns()), '-') + "+\n";
}

}  // namespace orv::testing
