#include "orvane/door/screen.h"

#include <algorithm>
#include <string>
#include <vector>

#include "orvane/door/session_end.h"
#include "orvane/doorkit/comm/com.h"
#include "orvane/doorkit/output/expand_codes.h"
#include "orvane/doorkit/output/pipeline.h"
#include "orvane/util/strings.h"

namespace orv::screen {
namespace {

// PC colours (blue = 1) to ANSI colour numbers (red = 1).
constexpr char kAnsiDigit[8] = {'0', '4', '2', '6', '1', '5', '3', '7'};

void AppendNumber(std::string* out, int n) {
  out->append(std::to_string(n));
}

std::string Absolute(int col, int row) {
  std::string s = "\x1b[";
  if (row != 1 || col != 1) AppendNumber(&s, row);
  if (col != 1) {
    s.push_back(';');
    AppendNumber(&s, col);
  }
  s.push_back('H');
  return s;
}

// A step of `n` (never 0) with the letter for forward and the one for back.
void AppendStep(std::string* out, int n, char forward, char back) {
  out->append("\x1b[");
  if (n != 1 && n != -1) AppendNumber(out, n > 0 ? n : -n);
  out->push_back(n > 0 ? forward : back);
}

// From a known column `from_col` on row `from_row`, appended to `s` (a CR
// that made the column known, or nothing).
std::string Relative(std::string s, int from_col, int from_row, int col, int row) {
  // A CR goes first: the column is the first before the rows change.
  if (col == 1 && col != from_col) {
    s.push_back('\r');
    from_col = 1;
  }
  if (row != from_row) AppendStep(&s, row - from_row, 'B', 'A');
  if (col == from_col) return s;
  if (col == from_col - 1) {
    s.push_back('\b');
  } else {
    AppendStep(&s, col - from_col, 'C', 'D');
  }
  return s;
}

CallerScreen& Model() {
  static CallerScreen model;
  return model;
}

void FeedModel(std::string_view bytes) {
  Model().Feed(bytes);
}

// Sends what was built, in texts the pipeline takes. Output: an end seen
// here is kept for the next input call (a window closed by a destructor
// prints), and after the end nothing goes out.
void Send(const std::string& bytes) {
  if (session_end::Ended()) return;
  session_end::Output([&] {
    for (size_t at = 0; at < bytes.size(); at += Text::kMax) {
      DoorWriteSequence(Text(std::string_view(bytes).substr(at, Text::kMax)));
    }
  });
}

std::string ShownTitle(std::string_view title, int room) {
  std::string shown;
  for (const char c : title.substr(0, static_cast<size_t>(std::max(0, room)))) {
    shown.push_back(ShownControl(c));
  }
  return shown;
}

// The frame's rows as plain characters, `inner` wide between the sides.
std::string TopRow(const BoxGlyphs& g, int width, std::string_view title) {
  std::string row(1, g.top_left);
  const int inner = std::max(0, width - 2);
  std::string across(static_cast<size_t>(inner), g.across);
  const std::string shown = ShownTitle(title, inner - 3);
  if (!shown.empty()) across.replace(1, shown.size() + 2, " " + shown + " ");
  row += across.substr(0, static_cast<size_t>(inner));
  if (width > 1) row.push_back(g.top_right);
  return row;
}

std::string BottomRow(const BoxGlyphs& g, int width) {
  std::string row(1, g.bottom_left);
  row.append(static_cast<size_t>(std::max(0, width - 2)), g.across);
  if (width > 1) row.push_back(g.bottom_right);
  return row;
}

// The rectangle cut to the caller's screen; false when nothing is left.
bool Visible(const Rect& area, Rect* cut) {
  const CallerScreen& m = Model();
  const int left = std::max(1, area.column), top = std::max(1, area.row);
  const int right = std::min(m.Columns(), area.Right());
  const int bottom = std::min(m.Rows(), area.Bottom());
  if (area.width <= 0 || area.height <= 0 || right < left || bottom < top) return false;
  *cut = Rect{left, top, right - left + 1, bottom - top + 1};
  return true;
}

// For a caller without cursor moves: each row from the start of a line,
// indented to the rectangle's column.
void SendPlainRows(const Rect& area, const std::string* rows, size_t count) {
  std::string bytes = "\r";
  for (size_t i = 0; i < count; ++i) {
    bytes.append(static_cast<size_t>(std::max(0, area.column - 1)), ' ');
    bytes += rows[i];
    bytes += "\r\n";
  }
  Send(bytes);
}

}  // namespace

BoxGlyphs GlyphsOf(BoxStyle style, bool ascii) {
  if (ascii) return {'+', '+', '+', '+', '-', '|'};
  if (style == BoxStyle::Double) {
    return {'\xC9', '\xBB', '\xC8', '\xBC', '\xCD', '\xBA'};
  }
  return {'\xDA', '\xBF', '\xC0', '\xD9', '\xC4', '\xB3'};
}

void AppendMove(std::string* out, const CallerScreen& from, int col, int row) {
  col = std::clamp(col, 1, from.Columns());
  row = std::clamp(row, 1, from.Rows());
  const int from_col = from.CursorColumn(), from_row = from.CursorRow();
  if (!from.WrapPending() && col == from_col && row == from_row) return;
  std::string best = Absolute(col, row);
  // A wrap held at the last column: a CR makes the column known again.
  const std::string relative = from.WrapPending() ? Relative("\r", 1, from_row, col, row)
                                                  : Relative({}, from_col, from_row, col, row);
  if (relative.size() < best.size()) best = relative;
  out->append(best);
}

// The changes alone where the pen allows them, or everything after a reset,
// whichever is shorter.
void AppendColour(std::string* out, const CallerScreen& from, uint8_t to) {
  if (from.Attribute() == to) return;
  const bool bright = (to & 8) != 0, blink = (to & 0x80) != 0;
  const char fg = kAnsiDigit[to & 7], bg = kAnsiDigit[(to >> 4) & 7];
  // Built in place: a colour goes out with nearly every run of text.
  char bytes[20] = {'\x1b', '['};
  size_t n = 2;
  const auto add = [&](char a, char b) {
    if (n > 2) bytes[n++] = ';';
    bytes[n++] = a;
    if (b != 0) bytes[n++] = b;
  };
  const size_t reset_size = 4 + (bright ? 2 : 0) + (blink ? 2 : 0) + (fg != '7' ? 3 : 0) +
                            (bg != '0' ? 3 : 0);
  const CallerScreen::Pen& pen = from.CurrentPen();
  if (!pen.reverse && !pen.bright_fg && (!pen.bold || bright) && (!pen.blink || blink)) {
    if (bright && !pen.bold) add('1', 0);
    if (blink && !pen.blink) add('5', 0);
    if (fg != static_cast<char>('0' + pen.fg)) add('3', fg);
    if (bg != static_cast<char>('0' + pen.bg)) add('4', bg);
    if (n + 1 < reset_size) {
      bytes[n++] = 'm';
      out->append(bytes, n);
      return;
    }
    n = 2;
  }
  add('0', 0);
  if (bright) add('1', 0);
  if (blink) add('5', 0);
  if (fg != '7') add('3', fg);
  if (bg != '0') add('4', bg);
  bytes[n++] = 'm';
  out->append(bytes, n);
}

void Drawing::MoveTo(int col, int row) {
  std::string move;
  AppendMove(&move, sim_, col, row);
  bytes_ += move;
  sim_.Feed(move);
}

void Drawing::Colour(uint8_t attribute) {
  std::string change;
  AppendColour(&change, sim_, attribute);
  bytes_ += change;
  sim_.Feed(change);
}

void Drawing::Add(std::string_view glyphs) {
  bytes_.append(glyphs);
  sim_.Feed(glyphs);
}

void Drawing::Send() const {
  screen::Send(bytes_);
}

void Watch(int columns, int rows) {
  Model() = CallerScreen(columns, rows);
  SetCallerBytesWatch(&FeedModel);
}

CallerScreen& View() {
  return Model();
}

bool Watching() {
  return CurrentCallerBytesWatch() == &FeedModel;
}

bool SendSequence(const std::string& bytes) {
  if (!CallerHasAnsi()) return false;
  Send(bytes);
  return true;
}

bool MoveTo(int column, int row) {
  if (!CallerHasAnsi()) return false;
  std::string move;
  AppendMove(&move, Model(), column, row);
  Send(move);
  return true;
}

bool Colour(uint8_t attribute) {
  if (!CallerHasAnsi()) return false;
  std::string change;
  AppendColour(&change, Model(), attribute);
  Send(change);
  return true;
}

void Repeat(char c, int count) {
  if (count <= 0) return;
  if (session_end::Ended()) return;
  const std::string run(static_cast<size_t>(count), ShownControl(c));
  session_end::Output([&] {
    for (size_t at = 0; at < run.size(); at += Text::kMax) {
      DoorWriteText(Text(std::string_view(run).substr(at, Text::kMax)));
    }
  });
}

bool Fill(const Rect& area, char c) {
  Rect cut;
  if (!Visible(area, &cut)) return false;
  const std::string row(static_cast<size_t>(cut.width), ShownControl(c));
  if (!CallerHasAnsi()) {
    std::vector<std::string> rows(static_cast<size_t>(cut.height), row);
    SendPlainRows(cut, rows.data(), rows.size());
    return true;
  }
  Drawing d;
  for (int r = cut.row; r <= cut.Bottom(); ++r) {
    d.MoveTo(cut.column, r);
    d.Add(row);
  }
  d.Send();
  return true;
}

bool DrawBox(const Rect& area, BoxStyle style, std::string_view title) {
  Rect cut;
  if (area.width < 2 || area.height < 2 || !Visible(area, &cut) || !(cut == area)) return false;
  const bool ansi = CallerHasAnsi();
  const BoxGlyphs g = GlyphsOf(style, !ansi);
  const std::string top = TopRow(g, area.width, title);
  const std::string bottom = BottomRow(g, area.width);
  if (!ansi) {
    std::vector<std::string> rows;
    rows.push_back(top);
    std::string side(1, g.down);
    side.append(static_cast<size_t>(area.width - 2), ' ');
    side.push_back(g.down);
    for (int r = 1; r < area.height - 1; ++r) rows.push_back(side);
    rows.push_back(bottom);
    SendPlainRows(area, rows.data(), rows.size());
    return true;
  }
  Drawing d;
  d.MoveTo(area.column, area.row);
  d.Add(top);
  for (int r = area.row + 1; r < area.Bottom(); ++r) {
    d.MoveTo(area.column, r);
    d.Add(std::string_view(&g.down, 1));
    d.MoveTo(area.Right(), r);
    d.Add(std::string_view(&g.down, 1));
  }
  d.MoveTo(area.column, area.Bottom());
  d.Add(bottom);
  d.Send();
  return true;
}

}  // namespace orv::screen
