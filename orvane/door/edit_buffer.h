// The editor's text: lines and a cursor, and the rules of editing them. A
// word that passes the last column moves to the next line, lines split and
// join, and the text never holds more lines or columns than its limits nor
// any control character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orv::api {

// Where a line longer than `width` (at most twice as long) is cut: the first
// `keep` characters stay, the rest from `next` on goes to the line below.
// At the last blank that leaves both parts within `width` (that blank
// dropped), else at `width` itself: a word longer than the line is cut.
struct WrapCut {
  size_t keep = 0;
  size_t next = 0;
};
WrapCut WrapAt(std::string_view line, size_t width);

// What the editor stores of a typed character: printable CP437 only.
bool Storable(char c);

class EditBuffer {
 public:
  // At least one line of at least one column.
  EditBuffer(int max_lines, int width);

  // `lines` as if typed, each after an Enter: controls dropped, long lines
  // wrapped, what passes the limits left out. The cursor ends at the end.
  void Load(const std::vector<std::string>& lines);

  // Each answers false, changing nothing, when the rules refuse it.
  bool Type(char c);
  bool Enter();
  bool Backspace();  // at a line's start: joins it to the line before
  bool Delete();     // at a line's end: joins the next line to it
  void Left();
  void Right();
  void Up();
  void Down();
  void Home();
  void End();
  // A page of `rows` lines up or down.
  void PageUp(int rows);
  void PageDown(int rows);
  void RemoveLine(int row);

  const std::vector<std::string>& Lines() const { return lines_; }
  const std::string& Line(int row) const { return lines_[static_cast<size_t>(row)]; }
  int LineCount() const { return static_cast<int>(lines_.size()); }
  int Row() const { return row_; }
  int Column() const { return col_; }
  int Width() const { return static_cast<int>(width_); }
  int MaxLines() const { return static_cast<int>(max_lines_); }
  // The lines without the empty ones at the end.
  std::vector<std::string> Result() const;

 private:
  std::string& Current() { return lines_[static_cast<size_t>(row_)]; }
  // Lines `row` and `row` + 1 made one (or cut again where too long), the
  // cursor at the place they met.
  bool JoinNext(int row);
  void Place(int row, size_t at_in_joined, const WrapCut& cut);
  void Vertical(int row);

  size_t max_lines_;
  size_t width_;
  std::vector<std::string> lines_;
  int row_ = 0;
  int col_ = 0;
  int goal_ = 0;  // the column Up and Down aim for
};

}  // namespace orv::api
