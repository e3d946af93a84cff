// CallerScreen: a model of the caller's terminal, fed with the bytes the
// caller receives. Cells hold CP437 characters and PC attributes; sequences
// act as a VT-style ANSI terminal acts on them (deferred wrap at the last
// column, erase in the current colours). The door's windows put back what it
// holds; the door test kit reads the caller's screen from it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

struct ScreenCell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;  // PC attribute: foreground 0-15, background << 4, blink 0x80
  bool operator==(const ScreenCell&) const = default;
};

class CallerScreen {
 public:
  // The rendition the sequences set, before it is made an attribute.
  struct Pen {
    uint8_t fg = 7;  // ANSI colour number 0-7
    uint8_t bg = 0;
    bool bold = false;
    bool bright_fg = false;  // 90-97
    bool blink = false;
    bool reverse = false;
    bool operator==(const Pen&) const = default;
  };

  static constexpr int kMostColumns = 255;
  static constexpr int kMostRows = 255;

  // A size out of 1..255 is taken as the nearest one inside it.
  explicit CallerScreen(int columns = 80, int rows = 25);

  // Blank cells in light grey on black, the cursor top left, no sequence held.
  void Reset();
  // Bytes as the caller receives them: CP437 text and ANSI sequences; with
  // UTF-8 on, characters come UTF-8 encoded (drawn as their CP437 glyphs).
  void Feed(std::string_view bytes);
  void SetUtf8(bool on) { utf8_ = on; }
  // No sequence or character held open: the next byte starts afresh.
  bool AtRest() const { return mode_ == Mode::kText && !utf8_; }
  // What ESC "[" the parameters "m" leaves (at rest), without the bytes.
  void SetColour(const uint8_t* params, int count);
  // A new size (the caller's terminal told it): the cells both sizes share
  // stay, the cursor is brought inside.
  void Resize(int columns, int rows);

  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  // 1-based; a place off the screen answers a blank cell.
  const ScreenCell& Cell(int column, int row) const;
  int CursorColumn() const { return col_ + 1; }
  int CursorRow() const { return row_ + 1; }
  bool CursorVisible() const { return cursor_visible_; }
  // The attribute the next character is drawn in.
  uint8_t Attribute() const { return attr_; }
  const Pen& CurrentPen() const { return pen_; }
  // The cursor sits past the last column, the next character wrapping first.
  bool WrapPending() const { return wrap_pending_; }

  // Row `row` as CP437 bytes, all its columns.
  std::string RowText(int row) const;
  // Every row, blanks at the end of each removed, joined by "\n".
  std::string Text() const;

  // The same screen: where its rows lie in memory aside.
  bool operator==(const CallerScreen& other) const;

 private:
  enum class Mode : uint8_t { kText, kEscape, kCsi, kString, kStringEscape, kCharset };

  void Put(uint8_t ch);
  void Control(uint8_t c);
  void EscapeFinal(uint8_t c);
  void CsiParameter(uint8_t b);  // a digit or ";"
  // A sequence's digits and ";"s read at once; false (nothing done) past
  // the parameters kept.
  bool WholeParameters(const uint8_t* p, size_t n);
  void CsiFinal(uint8_t c);
  void Rendition();
  void LineFeed();
  void ScrollUp(int top, int bottom, int n);
  void ScrollDown(int top, int bottom, int n);
  void Erase(int row, int from, int to);
  void MoveTo(int col, int row);
  int Param(size_t i, int fallback) const;
  ScreenCell Blank() const;
  // Rows are kept as a ring: a scroll of the whole screen moves where the
  // first row lies, not the cells.
  size_t Index(int col, int row) const {
    const int r = row + first_row_ < rows_ ? row + first_row_ : row + first_row_ - rows_;
    return static_cast<size_t>(r * columns_ + col);
  }
  ScreenCell& At(int col, int row) { return cells_[Index(col, row)]; }
  void FeedUtf8(uint8_t b);

  int columns_;
  int rows_;
  std::vector<ScreenCell> cells_;
  int first_row_ = 0;  // where row 0 lies in cells_
  int col_ = 0;        // 0-based
  int row_ = 0;
  bool wrap_pending_ = false;
  bool cursor_visible_ = true;
  bool autowrap_ = true;
  int saved_col_ = 0;
  int saved_row_ = 0;

  Pen pen_;
  uint8_t attr_ = 0x07;  // made from pen_ whenever it changes
  void MakeAttribute();
  void PutRun(const uint8_t* text, size_t n);

  Mode mode_ = Mode::kText;
  std::vector<int> params_;
  bool param_started_ = false;
  bool private_marker_ = false;
  bool intermediate_ = false;

  bool utf8_ = false;
  uint32_t utf8_code_ = 0;
  int utf8_left_ = 0;
};

}  // namespace orv
