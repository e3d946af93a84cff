/*
 * Models what a caller's ANSI terminal shows by reading the bytes sent to it. Feed runs a small
 * state machine: text goes to Put or PutRun, controls to Control, and escape sequences through
 * EscapeFinal and CsiParameter to CsiFinal, which moves the cursor, erases, scrolls or changes
 * colours. Parser state lives in the object, so a sequence may be split between two Feed calls.
 * Cells sit in a ring of rows that starts at first_row_, so rows are reached through At or Index.
 * Positions are zero-based inside and one-based in Cell and RowText. The pen holds ANSI colours,
 * and MakeAttribute must follow a change to it before the next cell is drawn.
 */
#include "orvane/door/caller_screen.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "orvane/util/cp437.h"

namespace orv {
namespace {

// ANSI colour numbers (red = 1) to the PC's (blue = 1).
constexpr uint8_t kPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// A parameter larger than any screen: the rest of its digits change nothing.
constexpr int kParamMost = 9999;
// More parameters than any sequence the model acts on takes.
constexpr size_t kParamsMost = 16;

// How many of the first `n` bytes at `data` draw as characters (no control,
// no DEL).
size_t DrawnRun(const uint8_t* data, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  // Sixteen bytes a test: below 32 (unsigned) or 127.
  const __m128i below = _mm_set1_epi8(31);
  const __m128i del = _mm_set1_epi8(127);
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    // SSE2 has no unsigned "less than" for bytes: a byte equal to its minimum with 31 is at most
    // 31. A signed compare would take bytes from 128 up for controls.
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, below), v);
    const int mask = _mm_movemask_epi8(_mm_or_si128(control, _mm_cmpeq_epi8(v, del)));
    // Bit k of the mask stands for byte k, so the lowest set bit counts the drawable bytes before
    // the first control: mask 0x0008 adds 3.
    if (mask != 0) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
#endif
  while (i < n && data[i] >= 32 && data[i] != 127) ++i;
  return i;
}

int Clamp(int v, int lo, int hi) {
  return std::max(lo, std::min(v, hi));
}

}  // namespace

// Sizes are clamped to at least one row and column, so the cursor always has a cell to stand on.
CallerScreen::CallerScreen(int columns, int rows)
    : columns_(Clamp(columns, 1, kMostColumns)), rows_(Clamp(rows, 1, kMostRows)) {
  Reset();
}

// Also reached by ESC c from the caller's stream. The choice of UTF-8 decoding (utf8_) is kept;
// only a half-read character is dropped. The sequence flags need no clearing here, as EscapeFinal
// clears them at each "[".
void CallerScreen::Reset() {
  cells_.assign(static_cast<size_t>(columns_ * rows_), ScreenCell{});
  first_row_ = 0;
  col_ = row_ = 0;
  saved_col_ = saved_row_ = 0;
  wrap_pending_ = false;
  cursor_visible_ = true;
  autowrap_ = true;
  pen_ = Pen{};
  MakeAttribute();
  mode_ = Mode::kText;
  params_.clear();
  utf8_left_ = 0;
}

// Keeps the top left part that fits both sizes; new cells get the default ScreenCell. An unchanged
// size returns early and leaves everything alone.
void CallerScreen::Resize(int columns, int rows) {
  columns = Clamp(columns, 1, kMostColumns);
  rows = Clamp(rows, 1, kMostRows);
  if (columns == columns_ && rows == rows_) return;
  std::vector<ScreenCell> cells(static_cast<size_t>(columns * rows));
  for (int r = 0; r < rows && r < rows_; ++r) {
    for (int c = 0; c < columns && c < columns_; ++c) {
      // At still works with the old width and ring start here, so those members may change only
      // after the copy. The new cells are laid out with row 0 first, hence first_row_ = 0 below.
      cells[static_cast<size_t>(r * columns + c)] = At(c, r);
    }
  }
  cells_.swap(cells);
  first_row_ = 0;
  columns_ = columns;
  rows_ = rows;
  // A pending wrap belongs to the old last column; once the cursor is pulled back inside a
  // narrower screen it no longer applies.
  if (col_ >= columns_) wrap_pending_ = false;
  col_ = Clamp(col_, 0, columns_ - 1);
  row_ = Clamp(row_, 0, rows_ - 1);
  saved_col_ = Clamp(saved_col_, 0, columns_ - 1);
  saved_row_ = Clamp(saved_row_, 0, rows_ - 1);
}

// Takes one-based positions. Off the screen it answers a shared default cell, so the reference is
// valid for any arguments.
const ScreenCell& CallerScreen::Cell(int column, int row) const {
  static const ScreenCell kOff;
  if (column < 1 || column > columns_ || row < 1 || row > rows_) return kOff;
  return cells_[Index(column - 1, row - 1)];
}

// Equal means that the same further bytes would act the same, so half-read sequences and saved
// positions count too. The ring start is not compared: two screens may hold the same rows at
// different offsets, and the loop compares them in screen order.
bool CallerScreen::operator==(const CallerScreen& o) const {
  if (columns_ != o.columns_ || rows_ != o.rows_ || col_ != o.col_ || row_ != o.row_ ||
      wrap_pending_ != o.wrap_pending_ || cursor_visible_ != o.cursor_visible_ ||
      autowrap_ != o.autowrap_ || saved_col_ != o.saved_col_ || saved_row_ != o.saved_row_ ||
      !(pen_ == o.pen_) || attr_ != o.attr_ || mode_ != o.mode_ || params_ != o.params_ ||
      param_started_ != o.param_started_ || private_marker_ != o.private_marker_ ||
      intermediate_ != o.intermediate_ || utf8_ != o.utf8_ || utf8_code_ != o.utf8_code_ ||
      utf8_left_ != o.utf8_left_) {
    return false;
  }
  for (int r = 0; r < rows_; ++r) {
    if (!std::equal(&cells_[Index(0, r)], &cells_[Index(0, r)] + columns_,
                    &o.cells_[o.Index(0, r)])) {
      return false;
    }
  }
  return true;
}

// Turns the pen into a PC attribute byte: blink in bit 7, background in bits 4 to 6, foreground in
// bits 0 to 3. Bold red (1) on blue (4) gives foreground 4 + 8 = 12 and background 1, so 0x1C.
// Reverse swaps only the three colour bits and leaves the brightness with the foreground: the same
// pen reversed gives 0x49.
void CallerScreen::MakeAttribute() {
  uint8_t fg =
      static_cast<uint8_t>(kPcColour[pen_.fg & 7] | ((pen_.bold || pen_.bright_fg) ? 8 : 0));
  uint8_t bg = kPcColour[pen_.bg & 7];
  if (pen_.reverse) {
    const uint8_t low = fg & 7;
    fg = static_cast<uint8_t>((fg & 8) | bg);
    bg = low;
  }
  attr_ = static_cast<uint8_t>((pen_.blink ? 0x80 : 0) | (bg << 4) | fg);
}

// Erased and scrolled-in cells take the current colours, so a clear after a background change
// paints that background.
ScreenCell CallerScreen::Blank() const {
  return ScreenCell{' ', Attribute()};
}

std::string CallerScreen::RowText(int row) const {
  std::string out;
  if (row < 1 || row > rows_) return out;
  out.reserve(static_cast<size_t>(columns_));
  for (int c = 1; c <= columns_; ++c) out.push_back(static_cast<char>(Cell(c, row).ch));
  return out;
}

std::string CallerScreen::Text() const {
  std::string out;
  for (int r = 1; r <= rows_; ++r) {
    std::string line = RowText(r);
    // On a row of blanks the search gives npos, and npos + 1 wraps to 0, so the whole line is
    // erased and an empty one remains.
    line.erase(line.find_last_not_of(' ') + 1);
    if (r > 1) out.push_back('\n');
    out += line;
  }
  return out;
}

void CallerScreen::Feed(std::string_view bytes) {
  const auto* const data = reinterpret_cast<const uint8_t*>(bytes.data());
  for (size_t i = 0; i < bytes.size(); ++i) {
    const uint8_t b = data[i];
    switch (mode_) {
      case Mode::kText:
        // With UTF-8 on, bytes take the slower way below, since one from 128 up is only part of a
        // character.
        if (b >= 32 && b != 127 && !utf8_) {
          // A run of characters drawn at once.
          const size_t n = 1 + DrawnRun(data + i + 1, bytes.size() - i - 1);
          PutRun(data + i, n);
          // The loop's own ++i steps over the last byte of the run.
          i += n - 1;
        } else if (b == 27) {
          // A sequence of parameters and its final byte all at hand (every
          // colour sequence): read at once, as a byte at a time would.
          const bool csi = i + 1 < bytes.size() && data[i + 1] == '[';
          size_t k = i + 2;
          while (csi && k < bytes.size() &&
                 ((data[k] >= '0' && data[k] <= '9') || data[k] == ';')) {
            ++k;
          }
          // When the final byte is not in this buffer, or another byte comes between, only the ESC
          // is consumed and the states below read the rest, across Feed calls if need be.
          if (csi && k < bytes.size() && data[k] >= 0x40 && data[k] <= 0x7E) {
            EscapeFinal('[');
            // EscapeFinal has just emptied the parameter list, and WholeParameters leaves it
            // untouched when it fails, so the byte-by-byte reading starts afresh.
            if (!WholeParameters(data + i + 2, k - i - 2)) {
              for (size_t j = i + 2; j < k; ++j) CsiParameter(data[j]);
            }
            mode_ = Mode::kText;
            CsiFinal(data[k]);
            i = k;
          } else {
            mode_ = Mode::kEscape;
          }
        } else if (b < 32 || b == 127) {
          // A control in the middle of a UTF-8 character drops the part read so far, with no "?"
          // drawn.
          utf8_left_ = 0;
          Control(b);
        } else if (utf8_) {
          FeedUtf8(b);
        } else {
          Put(b);
        }
        break;
      case Mode::kEscape:
        EscapeFinal(b);
        break;
      case Mode::kCsi:
        if ((b >= '0' && b <= '9') || b == ';') {
          CsiParameter(b);
        } else if (b >= '<' && b <= '?') {
          private_marker_ = true;
        } else if (b >= 0x20 && b <= 0x2F) {
          intermediate_ = true;
        } else if (b >= 0x40 && b <= 0x7E) {
          mode_ = Mode::kText;
          CsiFinal(b);
        } else if (b == 27) {
          mode_ = Mode::kEscape;  // a sequence cut short by another
        } else if (b < 32) {
          Control(b);  // controls inside a sequence act at once
        } else {
          mode_ = Mode::kText;  // not a sequence after all
        }
        break;
      case Mode::kString:
        // The string's content draws nothing. It ends at BEL or at ESC followed by a backslash;
        // ESC with any other byte goes back into the string.
        if (b == 7) mode_ = Mode::kText;
        if (b == 27) mode_ = Mode::kStringEscape;
        break;
      case Mode::kStringEscape:
        mode_ = b == '\\' ? Mode::kText : Mode::kString;
        break;
      case Mode::kCharset:
        mode_ = Mode::kText;  // the set's letter
        break;
    }
  }
}

// An empty parameter is held as -1, so that it can be told from a typed 0. "5;;3" reads as 5, -1,
// 3: the first ";" ends the 5, the second finds nothing started and adds -1. A trailing ";" adds
// nothing.
void CallerScreen::CsiParameter(uint8_t b) {
  if (b == ';') {
    if (!param_started_ && params_.size() < kParamsMost) params_.push_back(-1);
    param_started_ = false;
    return;
  }
  if (params_.empty() || !param_started_) {
    if (params_.size() < kParamsMost) params_.push_back(0);
    param_started_ = true;
  }
  int& p = params_.back();
  // The cap is applied at each digit, so a long run of digits cannot overflow the int.
  p = std::min(kParamMost, p * 10 + (b - '0'));
}

// Must leave params_ and param_started_ just as CsiParameter would, since operator== compares
// both. Values are gathered in a local array first, so a false answer changes nothing. Expects
// only digits and ";" in `p`, which Feed has checked.
bool CallerScreen::WholeParameters(const uint8_t* p, size_t n) {
  int values[kParamsMost];
  size_t count = 0;
  for (size_t j = 0; j < n;) {
    if (count == kParamsMost) return false;  // the byte-by-byte rules for more
    if (p[j] == ';') {
      values[count++] = -1;  // an empty parameter
      ++j;
      continue;
    }
    int v = 0;
    for (; j < n && p[j] != ';'; ++j) v = std::min(kParamMost, v * 10 + (p[j] - '0'));
    values[count++] = v;
    if (j < n) ++j;  // the ";" that ends it
  }
  params_.assign(values, values + count);
  param_started_ = n > 0 && p[n - 1] != ';';
  return true;
}

// Gathers six bits from each continuation byte. E2 94 80 starts with code 2 and two bytes to come,
// becomes 0x94, then 0x2500, and is drawn as its CP437 character. A byte that cuts a sequence
// short draws "?" for the lost part and is then read as a start itself.
void CallerScreen::FeedUtf8(uint8_t b) {
  if (utf8_left_ > 0 && (b & 0xC0) == 0x80) {
    utf8_code_ = (utf8_code_ << 6) | (b & 0x3F);
    if (--utf8_left_ == 0) Put(UnicodeToCp437(utf8_code_));
    return;
  }
  if (utf8_left_ > 0) Put('?');  // a sequence cut short
  utf8_left_ = 0;
  if (b < 0x80) {
    Put(b);
  } else if ((b & 0xE0) == 0xC0) {
    utf8_code_ = b & 0x1F;
    utf8_left_ = 1;
  } else if ((b & 0xF0) == 0xE0) {
    utf8_code_ = b & 0x0F;
    utf8_left_ = 2;
  } else if ((b & 0xF8) == 0xF0) {
    utf8_code_ = b & 0x07;
    utf8_left_ = 3;
  } else {
    Put('?');
  }
}

// The wrap is put off: a character in the last column leaves the cursor there, and only the next
// one moves to a new line. So 80 characters and a CR LF on an 80-column screen take one row, not
// two. With autowrap off, further characters overwrite the last column.
void CallerScreen::Put(uint8_t ch) {
  if (wrap_pending_) {
    wrap_pending_ = false;
    col_ = 0;
    LineFeed();
  }
  At(col_, row_) = ScreenCell{ch, attr_};
  if (col_ + 1 < columns_) {
    ++col_;
  } else if (autowrap_) {
    wrap_pending_ = true;
  }
}

void CallerScreen::PutRun(const uint8_t* text, size_t n) {
  while (n > 0) {
    if (wrap_pending_ || col_ + 1 >= columns_) {
      Put(*text++);
      --n;
      continue;
    }
    // Up to the last column, where Put's wrap rules take over again.
    const size_t room = static_cast<size_t>(columns_ - 1 - col_);
    // Stops before the last column: at column index 75 of 80 the room is 4, filling 75 to 78, and
    // Put draws the one at 79 with its wrap rule.
    const size_t k = n < room ? n : room;
    ScreenCell* cell = &At(col_, row_);
    for (size_t j = 0; j < k; ++j) cell[j] = ScreenCell{text[j], attr_};
    col_ += static_cast<int>(k);
    text += k;
    n -= k;
  }
}

void CallerScreen::Control(uint8_t c) {
  switch (c) {
    case 8:
      wrap_pending_ = false;
      if (col_ > 0) --col_;
      break;
    case 9: {
      // Tab stops are every eight columns, and a tab never leaves the row: from index 3 to 8, from
      // 77 to 79 on 80 columns. It moves the cursor without blanking cells.
      const int next = std::min(columns_ - 1, (col_ / 8 + 1) * 8);
      col_ = next;
      break;
    }
    // The column stays as it is; going to the left edge takes a CR.
    case 10:
    case 11:
    case 12:
      wrap_pending_ = false;
      LineFeed();
      break;
    case 13:
      wrap_pending_ = false;
      col_ = 0;
      break;
    default:
      break;  // BEL and the rest draw nothing
  }
}

void CallerScreen::EscapeFinal(uint8_t c) {
  // Set first, so an unknown byte after ESC is swallowed and text goes on. The cases that expect
  // more bytes override it.
  mode_ = Mode::kText;
  switch (c) {
    case '[':
      mode_ = Mode::kCsi;
      params_.clear();
      param_started_ = false;
      private_marker_ = false;
      intermediate_ = false;
      break;
    // These open strings such as window titles, whose text must not land in the cells.
    case ']':
    case 'P':
    case '_':
    case '^':
    case 'X':
      mode_ = Mode::kString;
      break;
    case '(':
    case ')':
    case '*':
    case '+':
      mode_ = Mode::kCharset;
      break;
    case '7':
      saved_col_ = col_;
      saved_row_ = row_;
      break;
    case '8':
      MoveTo(saved_col_, saved_row_);
      break;
    case 'D':
      LineFeed();
      break;
    case 'E':
      col_ = 0;
      LineFeed();
      break;
    // Moves up a line; on the top row the screen scrolls down instead.
    case 'M':
      wrap_pending_ = false;
      if (row_ == 0) {
        ScrollDown(0, rows_ - 1, 1);
      } else {
        --row_;
      }
      break;
    case 'c':
      Reset();
      break;
    default:
      break;
  }
}

// A missing, empty (-1) or zero parameter gives the fallback, so ESC [ 0 A moves up one row just
// as ESC [ A does.
int CallerScreen::Param(size_t i, int fallback) const {
  if (i >= params_.size() || params_[i] <= 0) return fallback;
  return params_[i];
}

// Positions past an edge stop at that edge and never scroll, so a move to 9999;9999 lands in the
// bottom right corner. Any move also cancels a pending wrap.
void CallerScreen::MoveTo(int col, int row) {
  wrap_pending_ = false;
  col_ = Clamp(col, 0, columns_ - 1);
  row_ = Clamp(row, 0, rows_ - 1);
}

void CallerScreen::CsiFinal(uint8_t c) {
  // No sequence with an intermediate byte is modelled; acting on its final byte alone would
  // mistake it for another command.
  if (intermediate_) return;
  if (private_marker_) {
    // Of the private sequences only set (h) and reset (l) count, and of their modes only 25
    // (cursor shown) and 7 (autowrap).
    if (c != 'h' && c != 'l') return;
    for (int p : params_) {
      if (p == 25) cursor_visible_ = c == 'h';
      if (p == 7) autowrap_ = c == 'h';
    }
    return;
  }
  const int n = Param(0, 1);
  switch (c) {
    case 'A':
      MoveTo(col_, row_ - n);
      break;
    case 'B':
    case 'e':
      MoveTo(col_, row_ + n);
      break;
    case 'C':
    case 'a':
      MoveTo(col_ + n, row_);
      break;
    case 'D':
      MoveTo(col_ - n, row_);
      break;
    case 'E':
      MoveTo(0, row_ + n);
      break;
    case 'F':
      MoveTo(0, row_ - n);
      break;
    case 'G':
    case '`':
      MoveTo(n - 1, row_);
      break;
    case 'd':
      MoveTo(col_, n - 1);
      break;
    case 'H':
    case 'f':
      // The row comes first in the sequence and the column second, both from one: "5;10H" becomes
      // column 9, row 4.
      MoveTo(Param(1, 1) - 1, Param(0, 1) - 1);
      break;
    case 'J': {
      const int how = std::max(0, params_.empty() ? 0 : params_[0]);
      if (how == 0) {
        Erase(row_, col_, columns_ - 1);
        for (int r = row_ + 1; r < rows_; ++r) Erase(r, 0, columns_ - 1);
      } else if (how == 1) {
        for (int r = 0; r < row_; ++r) Erase(r, 0, columns_ - 1);
        Erase(row_, 0, col_);
      } else if (how == 2 || how == 3) {
        for (int r = 0; r < rows_; ++r) Erase(r, 0, columns_ - 1);
      }
      break;
    }
    case 'K': {
      const int how = std::max(0, params_.empty() ? 0 : params_[0]);
      if (how == 0) Erase(row_, col_, columns_ - 1);
      if (how == 1) Erase(row_, 0, col_);
      if (how == 2) Erase(row_, 0, columns_ - 1);
      break;
    }
    case 'X':
      Erase(row_, col_, std::min(columns_ - 1, col_ + n - 1));
      break;
    case '@': {
      const int k = std::min(n, columns_ - col_);
      // Goes from the right, so each cell is read before it is overwritten. With the cursor at 10
      // and n = 3 on 80 columns, 79 takes 76, down to 13 taking 10; then 10 to 12 are blanked.
      for (int x = columns_ - 1; x >= col_ + k; --x) At(x, row_) = At(x - k, row_);
      Erase(row_, col_, col_ + k - 1);
      break;
    }
    case 'P': {
      const int k = std::min(n, columns_ - col_);
      // The other direction for the same reason: cells move left, so copying starts at the cursor.
      for (int x = col_; x + k < columns_; ++x) At(x, row_) = At(x + k, row_);
      Erase(row_, columns_ - k, columns_ - 1);
      break;
    }
    case 'L':
      // Inserting lines pushes the rows from the cursor's down; those above it stay, and what
      // passes the bottom is lost.
      ScrollDown(row_, rows_ - 1, n);
      break;
    case 'M':
      ScrollUp(row_, rows_ - 1, n);
      break;
    case 'S':
      ScrollUp(0, rows_ - 1, n);
      break;
    case 'T':
      ScrollDown(0, rows_ - 1, n);
      break;
    case 'm':
      Rendition();
      break;
    case 's':
      saved_col_ = col_;
      saved_row_ = row_;
      break;
    case 'u':
      MoveTo(saved_col_, saved_row_);
      break;
    default:
      break;  // reports and modes change nothing on the screen
  }
}

// Applies a colour sequence without building and parsing its bytes. The parser members are set as
// a fed sequence would leave them, so that comparing two screens does not depend on which way was
// used.
void CallerScreen::SetColour(const uint8_t* params, int count) {
  // What ESC "[" and the parameters leave held.
  params_.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) params_[static_cast<size_t>(i)] = params[i];
  param_started_ = count > 0;
  private_marker_ = false;
  intermediate_ = false;
  mode_ = Mode::kText;
  // The kit's own colours: a reset or bold, a foreground, a background, blink.
  for (int i = 0; i < count; ++i) {
    const uint8_t p = params[i];
    if (p == 0) {
      pen_ = Pen{};
    } else if (p == 1) {
      pen_.bold = true;
    } else if (p == 5) {
      pen_.blink = true;
    } else if (p >= 30 && p <= 37) {
      pen_.fg = static_cast<uint8_t>(p - 30);
      pen_.bright_fg = false;
    } else if (p >= 40 && p <= 47) {
      pen_.bg = static_cast<uint8_t>(p - 40);
    } else {
      // Rendition starts again from the first parameter. Those already applied only assign fixed
      // values, so applying them twice gives the same pen.
      Rendition();  // any other, all of them as a sequence reads
      return;
    }
  }
  MakeAttribute();
}

void CallerScreen::Rendition() {
  // ESC [ m without parameters means a reset, and the 0 stays in the list.
  if (params_.empty()) params_.push_back(0);
  for (size_t i = 0; i < params_.size(); ++i) {
    const int p = std::max(0, params_[i]);
    if (p == 0) {
      pen_ = Pen{};
    } else if (p == 1) {
      pen_.bold = true;
    } else if (p == 22) {
      pen_.bold = false;
    } else if (p == 5 || p == 6) {
      pen_.blink = true;
    } else if (p == 25) {
      pen_.blink = false;
    } else if (p == 7) {
      pen_.reverse = true;
    } else if (p == 27) {
      pen_.reverse = false;
    } else if (p >= 30 && p <= 37) {
      pen_.fg = static_cast<uint8_t>(p - 30);
      pen_.bright_fg = false;
    } else if (p == 39) {
      pen_.fg = 7;
      pen_.bright_fg = false;
    } else if (p >= 40 && p <= 47) {
      pen_.bg = static_cast<uint8_t>(p - 40);
    } else if (p == 49) {
      pen_.bg = 0;
    } else if (p >= 90 && p <= 97) {
      pen_.fg = static_cast<uint8_t>(p - 90);
      pen_.bright_fg = true;
    } else if (p >= 100 && p <= 107) {
      // The brightness is dropped: a background has three bits in the attribute, and the fourth is
      // blink.
      pen_.bg = static_cast<uint8_t>(p - 100);
    } else if (p == 38 || p == 48) {
      // An extended colour: its own parameters are skipped, its colour kept
      // only where it is one of the sixteen.
      const int kind = i + 1 < params_.size() ? params_[i + 1] : -1;
      // "38;5;12" gives colour 12 & 7 = 4 with the bright flag. The skip of two, with the loop's
      // ++i, passes the 5 and the 12, which would otherwise be read as blink and an unknown code.
      if (kind == 5 && i + 2 < params_.size()) {
        const int idx = params_[i + 2];
        if (idx >= 0 && idx < 16) {
          if (p == 38) {
            pen_.fg = static_cast<uint8_t>(idx & 7);
            pen_.bright_fg = idx >= 8;
          } else {
            pen_.bg = static_cast<uint8_t>(idx & 7);
          }
        }
        i += 2;
      } else if (kind == 2) {
        // Passes the 2 and the three colour values; the pen keeps its colour.
        i += 4;
      } else {
        i += 1;
      }
    }
  }
  MakeAttribute();
}

void CallerScreen::LineFeed() {
  if (row_ + 1 < rows_) {
    ++row_;
  } else {
    ScrollUp(0, rows_ - 1, 1);
  }
}

// The whole screen scrolls by turning the ring of rows, so a door that
// prints line after line moves no cells; a part of it moves row by row.
void CallerScreen::ScrollUp(int top, int bottom, int n) {
  // A count larger than the region blanks all of it; without the limit the row indexes would run
  // outside it.
  n = std::min(n, bottom - top + 1);
  if (top == 0 && bottom == rows_ - 1) {
    // Row r now shows what was row r + n. With 25 rows and the start at 24, one line wraps the
    // start round to 0.
    first_row_ = (first_row_ + n) % rows_;
  } else {
    for (int r = top; r + n <= bottom; ++r) std::copy_n(&At(0, r + n), columns_, &At(0, r));
  }
  // After a turn these rows still hold the lines that left at the top, so blanking is needed in
  // both cases.
  for (int r = bottom - n + 1; r <= bottom; ++r) std::fill_n(&At(0, r), columns_, Blank());
}

void CallerScreen::ScrollDown(int top, int bottom, int n) {
  n = std::min(n, bottom - top + 1);
  if (top == 0 && bottom == rows_ - 1) {
    // Adding rows_ first keeps the left side of % from going negative: start 0, 25 rows and n = 1
    // give 24.
    first_row_ = (first_row_ + rows_ - n) % rows_;
  } else {
    // From the bottom up, so a row is copied down before another replaces it.
    for (int r = bottom; r - n >= top; --r) std::copy_n(&At(0, r - n), columns_, &At(0, r));
  }
  for (int r = top; r < top + n; ++r) std::fill_n(&At(0, r), columns_, Blank());
}

// Both ends are zero-based and included, and are cut to the row; an empty range does nothing. The
// cursor does not move.
void CallerScreen::Erase(int row, int from, int to) {
  const int first = std::max(0, from);
  const int last = std::min(to, columns_ - 1);
  if (last >= first) std::fill_n(&At(first, row), static_cast<size_t>(last - first + 1), Blank());
}

}  // namespace orv
