/*
 * Holds the text of a line editor as rows of limited width, with a cursor that each edit keeps in
 * place. There is at least one row at any time, so the current row can be used without a test.
 * When text outgrows a row, WrapAt chooses the cut and Place moves the cursor to match. Edits and
 * sideways moves set goal_, the column that vertical moves aim for.
 */
#include "orvane/door/edit_buffer.h"

#include <algorithm>

namespace orv::api {

// Needs a line longer than `width`. The search runs backwards for the last blank that leaves both
// parts within the width, and that blank is dropped. "hello world" at width 8 is searched from
// index 8 down to 2 and cut as {5, 6}: "hello" and "world". With no such blank the cut falls hard
// at `width` and loses nothing.
WrapCut WrapAt(std::string_view line, size_t width) {
  // The rest after a blank at `i` is line.size() - i - 1 long.
  const size_t lowest = line.size() > width + 1 ? line.size() - width - 1 : 0;
  for (size_t i = std::min(width, line.size() - 1) + 1; i-- > lowest;) {
    if (line[i] == ' ') return {i, i + 1};
  }
  return {width, width};
}

bool Storable(char c) {
  // Unsigned, so that CP437 letters from 128 up do not turn negative and fail the test where char
  // is signed.
  const auto byte = static_cast<uint8_t>(c);
  return byte >= 32 && byte != 127;
}

EditBuffer::EditBuffer(int max_lines, int width)
    : max_lines_(static_cast<size_t>(std::max(1, max_lines))),
      width_(static_cast<size_t>(std::max(1, width))),
      lines_(1) {}

void EditBuffer::Load(const std::vector<std::string>& lines) {
  lines_.assign(1, std::string());
  row_ = col_ = goal_ = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    // Going through Enter and Type applies the limits to loaded text too: long lines wrap, and
    // loading stops when no further row can be opened.
    if (i > 0 && !Enter()) break;
    for (const char c : lines[i]) {
      if (Storable(c)) Type(c);
    }
  }
}

bool EditBuffer::Type(char c) {
  if (!Storable(c)) return false;
  std::string& line = Current();
  const auto at = static_cast<size_t>(col_);
  if (line.size() < width_) {
    line.insert(at, 1, c);
    goal_ = ++col_;
    return true;
  }
  if (lines_.size() >= max_lines_) return false;
  std::string joined = line;
  joined.insert(at, 1, c);
  const WrapCut cut = WrapAt(joined, width_);
  // Assigned before the insert below, which may move the strings and leave `line` dangling.
  line = joined.substr(0, cut.keep);
  lines_.insert(lines_.begin() + row_ + 1, joined.substr(cut.next));
  // At width 8, "r" typed after "hello wo" gives "hello" and "wor"; position 9 less the cut's 6
  // puts the cursor at column 3 below.
  Place(row_, at + 1, cut);
  return true;
}

bool EditBuffer::Enter() {
  if (lines_.size() >= max_lines_) return false;
  std::string rest = Current().substr(static_cast<size_t>(col_));
  Current().resize(static_cast<size_t>(col_));
  lines_.insert(lines_.begin() + row_ + 1, std::move(rest));
  ++row_;
  col_ = goal_ = 0;
  return true;
}

bool EditBuffer::Backspace() {
  if (col_ > 0) {
    Current().erase(static_cast<size_t>(--col_), 1);
    goal_ = col_;
    return true;
  }
  return row_ > 0 && JoinNext(row_ - 1);
}

bool EditBuffer::Delete() {
  if (static_cast<size_t>(col_) < Current().size()) {
    Current().erase(static_cast<size_t>(col_), 1);
    return true;
  }
  return JoinNext(row_);
}

bool EditBuffer::JoinNext(int row) {
  const auto r = static_cast<size_t>(row);
  if (r + 1 >= lines_.size()) return false;
  const size_t at = lines_[r].size();
  const std::string joined = lines_[r] + lines_[r + 1];
  if (joined.size() <= width_) {
    lines_[r] = joined;
    lines_.erase(lines_.begin() + row + 1);
    Place(row, at, WrapCut{joined.size(), joined.size()});
    return true;
  }
  const WrapCut cut = WrapAt(joined, width_);
  // Cut where they met already: nothing can move.
  if (cut.keep == at && cut.next == at) return false;
  lines_[r + 1] = joined.substr(cut.next);
  lines_[r] = joined.substr(0, cut.keep);
  Place(row, at, cut);
  return true;
}

// The cursor at `at` of a line cut at `cut` into `row` and the one below.
void EditBuffer::Place(int row, size_t at, const WrapCut& cut) {
  if (at <= cut.keep) {
    row_ = row;
    col_ = static_cast<int>(at);
  } else {
    row_ = row + 1;
    // A cursor just past the dropped blank lands on column 0.
    col_ = static_cast<int>(at > cut.next ? at - cut.next : 0);
  }
  goal_ = col_;
}

void EditBuffer::Left() {
  if (col_ > 0) {
    --col_;
  } else if (row_ > 0) {
    --row_;
    col_ = static_cast<int>(Current().size());
  }
  goal_ = col_;
}

void EditBuffer::Right() {
  if (static_cast<size_t>(col_) < Current().size()) {
    ++col_;
  } else if (static_cast<size_t>(row_) + 1 < lines_.size()) {
    ++row_;
    col_ = 0;
  }
  goal_ = col_;
}

void EditBuffer::Vertical(int row) {
  row_ = std::clamp(row, 0, LineCount() - 1);
  // goal_ stays untouched: from column 10 through a row of 3 letters to a row of 20, the cursor
  // goes to 3 and then back to 10.
  col_ = std::min(goal_, static_cast<int>(Current().size()));
}

void EditBuffer::Up() {
  Vertical(row_ - 1);
}
void EditBuffer::Down() {
  Vertical(row_ + 1);
}
void EditBuffer::PageUp(int rows) {
  Vertical(row_ - std::max(1, rows));
}
void EditBuffer::PageDown(int rows) {
  Vertical(row_ + std::max(1, rows));
}

void EditBuffer::Home() {
  col_ = goal_ = 0;
}
void EditBuffer::End() {
  col_ = goal_ = static_cast<int>(Current().size());
}

void EditBuffer::RemoveLine(int row) {
  if (row < 0 || row >= LineCount()) return;
  lines_.erase(lines_.begin() + row);
  // Removing the last remaining row leaves an empty one, which keeps the clamp below from giving
  // -1.
  if (lines_.empty()) lines_.emplace_back();
  row_ = std::min(row_, LineCount() - 1);
  col_ = goal_ = std::min(col_, static_cast<int>(Current().size()));
}

std::vector<std::string> EditBuffer::Result() const {
  // Trimmed on a copy, so the buffer keeps its empty rows at the end; a buffer with only empty
  // rows gives an empty list.
  std::vector<std::string> out = lines_;
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

}  // namespace orv::api
