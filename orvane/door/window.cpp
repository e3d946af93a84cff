/*
 * Opens framed windows over the caller's screen and puts back what they covered, in whatever order
 * they close. A Window holds only an id; its area, style, covered cells, cursor and colour live in
 * one shared stack kept in opening order. OpenWindow saves these before it draws, and Close either
 * repaints them or hands them to a window opened later.
 */
#include "orvane/door/window.h"

#include <algorithm>
#include <vector>

#include "orvane/doorkit/output/expand_codes.h"

namespace orv {
namespace {

struct OpenEntry {
  int id = 0;
  Rect area;
  WindowStyle style;
  std::vector<ScreenCell> under;  // the cells the frame covers, row after row
  int cursor_col = 1;
  int cursor_row = 1;
  uint8_t pen = 0x07;

  bool Covers(int col, int row) const {
    return col >= area.column && col <= area.Right() && row >= area.row && row <= area.Bottom();
  }
  // The cell must be one the area covers. For an area at column 10, row 5 and width 4, the cell at
  // column 12, row 6 has index 1 * 4 + 2 = 6.
  ScreenCell& Under(int col, int row) {
    return under[static_cast<size_t>((row - area.row) * area.width + col - area.column)];
  }
};

// The open windows, the one opened first first.
std::vector<OpenEntry>& Stack() {
  static std::vector<OpenEntry> stack;
  return stack;
}

// Ids start at 1, so id 0 finds nothing. The pointer holds only until the stack next grows or
// shrinks.
OpenEntry* Find(int id) {
  for (OpenEntry& e : Stack()) {
    if (e.id == id) return &e;
  }
  return nullptr;
}

// A cell's character as it can be sent again: a control would act.
char Sendable(uint8_t ch) {
  if (ch == 0) return ' ';
  return (ch < 32 || ch == 127) ? '?' : static_cast<char>(ch);
}

void Blank(screen::Drawing* d, const Rect& inside, uint8_t attribute) {
  // A window two cells wide or high has no inside; a negative width would also turn into a huge
  // length for the string below.
  if (inside.width <= 0 || inside.height <= 0) return;
  d->Colour(attribute);
  const std::string blanks(static_cast<size_t>(inside.width), ' ');
  for (int r = inside.row; r <= inside.Bottom(); ++r) {
    d->MoveTo(inside.column, r);
    d->Add(blanks);
  }
}

Rect InsideOf(const Rect& area) {
  return Rect{area.column + 1, area.row + 1, area.width - 2, area.height - 2};
}

}  // namespace

// The window held so far is closed first, then the id moves over and `other` is left with 0, so
// only one Window can close the entry. Without the self test, moving a window to itself would
// close it.
Window& Window::operator=(Window&& other) noexcept {
  if (this != &other) {
    Close();
    id_ = other.id_;
    other.id_ = 0;
  }
  return *this;
}

Rect Window::Area() const {
  const OpenEntry* e = Find(id_);
  return e ? e->area : Rect{};
}

Rect Window::Inside() const {
  const OpenEntry* e = Find(id_);
  return e ? InsideOf(e->area) : Rect{};
}

void Window::Clear() {
  const OpenEntry* e = Find(id_);
  if (!e) return;
  screen::Drawing d;
  const Rect inside = InsideOf(e->area);
  Blank(&d, inside, e->style.inside_colour);
  d.MoveTo(inside.column, inside.row);
  d.Send();
}

void Window::Close() {
  std::vector<OpenEntry>& stack = Stack();
  // The search reads id_, so it must run before id_ is zeroed; a second Close then finds no entry.
  const auto it =
      std::find_if(stack.begin(), stack.end(), [this](const OpenEntry& e) { return e.id == id_; });
  id_ = 0;
  if (it == stack.end()) return;
  OpenEntry closing = std::move(*it);
  const auto index = static_cast<size_t>(it - stack.begin());
  // Once the entry is gone, `index` names the window opened next after it, so the search for
  // windows on top starts there.
  stack.erase(it);

  // Where a window opened later lies on top, what this one covered becomes
  // what lies under that one; elsewhere it goes back on the screen.
  screen::Drawing d;
  const Rect& a = closing.area;
  for (int r = a.row; r <= a.Bottom(); ++r) {
    int c = a.column;
    while (c <= a.Right()) {
      OpenEntry* above = nullptr;
      // The first later window over the cell is the one that saved this window's cell, so it alone
      // takes the older one. Windows above that one saved its cells and stay right: with A, B and
      // C stacked, closing A changes only B's copy where B covers it.
      for (size_t j = index; j < stack.size() && !above; ++j) {
        if (stack[j].Covers(c, r)) above = &stack[j];
      }
      if (above) {
        above->Under(c, r) = closing.Under(c, r);
        ++c;
        continue;
      }
      d.MoveTo(c, r);
      const ScreenCell cell = closing.Under(c, r);
      d.Colour(cell.attr);
      const char ch = Sendable(cell.ch);
      d.Add(std::string_view(&ch, 1));
      ++c;
    }
  }
  if (index < stack.size()) {
    // The next window saved the cursor and colour of this one's inside:
    // what it gives back when it closes is what this one would have.
    stack[index].cursor_col = closing.cursor_col;
    stack[index].cursor_row = closing.cursor_row;
    stack[index].pen = closing.pen;
  } else {
    // Colour and cursor come last, since painting the cells has changed both.
    d.Colour(closing.pen);
    d.MoveTo(closing.cursor_col, closing.cursor_row);
  }
  d.Send();
}

Window OpenWindow(const Rect& area, std::string_view title, const WindowStyle& style) {
  static int next_id = 0;
  const CallerScreen& view = screen::View();
  // The whole area must lie on the screen and have room for a frame, or nothing is drawn or
  // stacked.
  if (!CallerHasAnsi() || area.width < 2 || area.height < 2 || area.column < 1 || area.row < 1 ||
      area.Right() > view.Columns() || area.Bottom() > view.Rows()) {
    return Window();
  }
  OpenEntry e;
  e.id = ++next_id;
  e.area = area;
  e.style = style;
  e.cursor_col = view.CursorColumn();
  e.cursor_row = view.CursorRow();
  e.pen = view.Attribute();
  // Saved before the frame is drawn, row after row, the order Under() counts in.
  e.under.reserve(static_cast<size_t>(area.width * area.height));
  for (int r = area.row; r <= area.Bottom(); ++r) {
    for (int c = area.column; c <= area.Right(); ++c) e.under.push_back(view.Cell(c, r));
  }

  screen::Colour(style.frame_colour);
  screen::DrawBox(area, style.frame, title);
  screen::Drawing d;
  const Rect inside = InsideOf(area);
  Blank(&d, inside, style.inside_colour);
  if (inside.width > 0 && inside.height > 0) d.MoveTo(inside.column, inside.row);
  d.Send();
  // Added at the end: Close takes a higher place in the stack to mean a window on top.
  Stack().push_back(std::move(e));
  return Window(next_id);
}

bool AnyWindowOpen() {
  return !Stack().empty();
}

}  // namespace orv
