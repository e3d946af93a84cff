/*
 * Lets the caller choose one item of a list and answers its index, or nothing on ESC or an empty
 * list. With ANSI, both menus work out an area on the screen and hand it to RunLightbar, which
 * feeds keys to a Lightbar until one ends the menu. Without ANSI, both fall back to NumberedList,
 * which writes plain lines and reads a number. Either loop also restores its display when a chat,
 * a file view or a warning wrote over it while it waited.
 */
#include "orvane/door/menu.h"

#include <algorithm>
#include <string>

#include "orvane/door/control_chars.h"
#include "orvane/door/message_rows.h"
#include "orvane/door/prompt_scope.h"
#include "orvane/door/widget.h"
#include "orvane/doorkit/output/expand_codes.h"
#include "orvane/doorkit/output/pipeline.h"
#include "orvane/util/strings.h"

namespace orv {
namespace {

using Code = Key::Code;

using namespace control;  // NOLINT

// An item whose key is 0 has none. Control bytes are refused so that an item cannot take over CR,
// ESC or BS, which the menus use themselves.
bool IsHotKey(char key) {
  return key != 0 && !IsControlByte(key);
}

// The item whose own key was typed; a digit only when `digits` allows it.
std::optional<size_t> ItemOfKey(const std::vector<MenuItem>& items, const Key& key, bool digits) {
  if (!key.IsChar() || !IsHotKey(key.ch)) return std::nullopt;
  if (!digits && key.ch >= '0' && key.ch <= '9') return std::nullopt;
  // When two items share a key the first one wins; the later one can still be reached by moving or
  // by number.
  for (size_t i = 0; i < items.size(); ++i) {
    if (IsHotKey(items[i].key) && api::CaseBlindSame(items[i].key, key.ch)) return i;
  }
  return std::nullopt;
}

int Longest(const std::vector<MenuItem>& items) {
  size_t longest = 0;
  for (const MenuItem& item : items) longest = std::max(longest, item.text.size());
  // Cut while still a size_t, so a huge text cannot overflow the int or the sums built on it.
  return static_cast<int>(std::min<size_t>(longest, CallerScreen::kMostColumns));
}

// The area cut to the caller's screen, at least one cell.
Rect OnScreen(Rect a) {
  // The position is settled first because the room left for the size depends on it: on 80 columns,
  // column 75 with width 20 becomes width 6 (80 - 75 + 1).
  const CallerScreen& view = screen::View();
  a.column = std::clamp(a.column, 1, view.Columns());
  a.row = std::clamp(a.row, 1, view.Rows());
  a.width = std::clamp(a.width, 1, view.Columns() - a.column + 1);
  a.height = std::clamp(a.height, 1, view.Rows() - a.row + 1);
  return a;
}

// A value of 0 or less asks for the default: the cursor's position, or a size that fits the items.
// The width has two cells more than the longest text, one of them for the blank Show puts before
// it.
Rect ListArea(const std::vector<MenuItem>& items, const MenuOptions& options) {
  const CallerScreen& view = screen::View();
  Rect a = options.area;
  if (a.column <= 0) a.column = view.CursorColumn();
  if (a.row <= 0) a.row = view.CursorRow();
  if (a.width <= 0) a.width = Longest(items) + 2;
  if (a.height <= 0) a.height = static_cast<int>(std::min<size_t>(items.size(), 255));
  return OnScreen(a);
}

// Caller text of any length, in pieces a Text holds.
void WriteCallerText(std::string_view text) {
  for (size_t at = 0; at < text.size(); at += Text::kMax) {
    DoorWriteText(Text(text.substr(at, Text::kMax)));
  }
}

// Holds the highlight and the scroll position. Items and options are kept by reference, so they
// must outlive it, and the list must not be empty or size() - 1 would wrap. After Show the
// highlight is within the page that starts at `top_`.
class Lightbar {
 public:
  Lightbar(const std::vector<MenuItem>& items, const Rect& area, const MenuOptions& options)
      : items_(items), area_(area), options_(options) {
    selected_ = std::min(options.start, items.size() - 1);
    Show();
  }

  // Acts on a key; answers true when the menu ends with it.
  bool Take(const Key& key, std::optional<size_t>* answer) {
    const size_t last = items_.size() - 1, page = static_cast<size_t>(area_.height);
    switch (key.code) {
      case Code::Up:
        if (selected_ > 0) --selected_;
        break;
      case Code::Down:
        if (selected_ < last) ++selected_;
        break;
      case Code::Home:
        selected_ = 0;
        break;
      case Code::End:
        selected_ = last;
        break;
      case Code::PgUp:
        // A page back: the list and the highlight move together.
        top_ -= std::min(top_, page);
        // Taking off no more than is there keeps the unsigned index from wrapping below 0.
        selected_ -= std::min(selected_, page);
        break;
      case Code::PgDn:
        // The list stops with its last page full: with 25 items and a page of 10, `top_` 10 goes
        // to 15 rather than 20, while a highlight on 12 goes to 22.
        top_ = std::min(top_ + page, items_.size() > page ? items_.size() - page : 0);
        selected_ = std::min(selected_ + page, last);
        break;
      case Code::Char:
        if (key.ch == kCr) {
          *answer = selected_;
          return true;
        }
        if (key.ch == kEsc) {
          *answer = std::nullopt;
          return true;
        }
        // No number is typed here, so a digit that is an item's key acts at once.
        if (const auto item = ItemOfKey(items_, key, true)) {
          selected_ = *item;
          // Painted before the answer, so the caller sees the highlight on the item the key chose.
          Show();
          *answer = selected_;
          return true;
        }
        break;
      default:
        break;
    }
    Show();
    return false;
  }

  // The visible items as they should be, sent where the caller's screen
  // differs; the cursor on the highlighted item.
  void Show() {
    const size_t page = static_cast<size_t>(area_.height);
    // Scrolls just far enough to bring the highlight into view: with a page of 5 and `top_` 0,
    // moving to item 5 makes `top_` 1.
    if (selected_ < top_) top_ = selected_;
    if (selected_ >= top_ + page) top_ = selected_ - page + 1;
    std::vector<ScreenCell> cells;
    cells.reserve(static_cast<size_t>(area_.width * area_.height));
    for (size_t r = 0; r < page; ++r) {
      const size_t i = top_ + r;
      const uint8_t attr = i == selected_ ? options_.highlight : options_.colour;
      std::string row;
      // Rows past the last item stay empty but are still painted, which clears what was there. An
      // area one cell wide has no room for the leading blank.
      if (i < items_.size()) row = (area_.width > 1 ? " " : "") + items_[i].text;
      screen::AddRow(&cells, row, area_.width, attr);
    }
    screen::PaintCells(area_, cells);
    screen::MoveTo(area_.column, area_.row + static_cast<int>(selected_ - top_));
  }

 private:
  const std::vector<MenuItem>& items_;
  Rect area_;
  const MenuOptions& options_;
  size_t selected_ = 0;
  size_t top_ = 0;  // the item on the area's first row
};

std::optional<size_t> RunLightbar(const std::vector<MenuItem>& items, const Rect& area,
                                  const MenuOptions& options) {
  // The low-time warning writes no prompt over the list.
  const api::PromptScope scope(Text{});
  const screen::PositionedWait positioned;
  Lightbar bar(items, area, options);
  std::optional<size_t> answer;
  for (;;) {
    const screen::TypedKey typed = screen::NextKey();
    if (typed.key && bar.Take(*typed.key, &answer)) return answer;
    // Whatever wrote over the list meanwhile is painted over again.
    if (typed.screens || typed.warned) bar.Show();
  }
}

// Numbers are padded on the left so they line up: with 12 items, number 3 becomes " 3. ".
std::string NumberedLine(const MenuItem& item, size_t number, size_t digits) {
  std::string n = std::to_string(number);
  std::string line(digits > n.size() ? digits - n.size() : 0, ' ');
  line += n + ". ";
  if (IsHotKey(item.key)) line += std::string("(") + item.key + ") ";
  return line + item.text;
}

// For a caller without ANSI: the items numbered, then a number and Enter,
// or an item's key.
std::optional<size_t> NumberedList(const std::vector<MenuItem>& items, const MenuOptions& options) {
  // The width of the largest number, which is also the most digits that can be typed.
  const size_t digits = std::to_string(items.size()).size();
  if (!options.title.empty()) {
    WriteCallerText(options.title);
    DoorWriteLn(Text());
  }
  bool any_key = false;
  for (size_t i = 0; i < items.size(); ++i) {
    WriteCallerText(NumberedLine(items[i], i + 1, digits));
    DoorWriteLn(Text());
    any_key = any_key || IsHotKey(items[i].key);
  }
  const std::string range = "1-" + std::to_string(items.size());
  const api::PromptScope scope(Text(range + (any_key ? " or the item's key: " : ": ")));
  std::string typed;
  for (;;) {
    const screen::TypedKey next = screen::NextKey();
    if (next.screens) {
      api::Redraw(typed, 0);
    } else if (next.warned) {
      api::Echo(typed, 0);
    }
    if (!next.key) continue;
    const Key& key = *next.key;
    // A digit counts as an item's key only while nothing is typed. With 12 items and one on key 2,
    // typing 2 takes that item, but 1 then 2 makes 12.
    if (const auto item = ItemOfKey(items, key, typed.empty())) {
      DoorWriteText(Text(1, key.ch));
      DoorWriteLn(Text());
      return *item;
    }
    if (!key.IsChar()) continue;
    const char c = key.ch;
    if (c == kEsc) {
      DoorWriteLn(Text());
      return std::nullopt;
    }
    // Only digits that keep the number an item's are taken.
    size_t number = 0;
    for (const char d : typed) number = number * 10 + static_cast<size_t>(d - '0');
    if (c == kCr) {
      if (typed.empty()) continue;
      DoorWriteLn(Text());
      // Cannot wrap: a typed number is at least 1, since a leading 0 is refused and erasing the
      // end of a valid number leaves a valid one.
      return number - 1;
    }
    if (c == kBs || c == kDel) {
      if (typed.empty()) continue;
      typed.pop_back();
      DoorWriteRaw("\b \b");
      continue;
    }
    if (c < '0' || c > '9' || typed.size() >= digits) continue;
    number = number * 10 + static_cast<size_t>(c - '0');
    // With 12 items, a 5 after a 1 would make 15 and is dropped without echo.
    if (number < 1 || number > items.size()) continue;
    typed += c;
    DoorWriteText(Text(1, c));
  }
}

}  // namespace

std::optional<size_t> LightbarMenu(const std::vector<MenuItem>& items, const MenuOptions& options) {
  if (items.empty()) return std::nullopt;
  if (!CallerHasAnsi()) return NumberedList(items, options);
  // Read before anything is painted, as painting changes the colour.
  const uint8_t pen = screen::View().Attribute();
  const Rect area = ListArea(items, options);
  const std::optional<size_t> answer = RunLightbar(items, area, options);
  // The door's text goes on in its own colour, on the line under the list.
  screen::Colour(pen);
  screen::MoveTo(1, std::min(area.Bottom() + 1, screen::View().Rows()));
  return answer;
}

std::optional<size_t> PopupMenu(const std::vector<MenuItem>& items, const MenuOptions& options) {
  if (items.empty()) return std::nullopt;
  if (!CallerHasAnsi()) return NumberedList(items, options);
  const CallerScreen& view = screen::View();
  Rect frame = options.area;
  if (frame.width <= 0) {
    frame.width = std::max(Longest(items) + 4, static_cast<int>(options.title.size()) + 6);
  }
  if (frame.height <= 0) frame.height = static_cast<int>(std::min<size_t>(items.size(), 255)) + 2;
  // Cut to the screen before centring, so the differences below are not negative. A width of 30 on
  // 80 columns starts at column 26, with 25 columns free on either side.
  frame.width = std::min(frame.width, view.Columns());
  frame.height = std::min(frame.height, view.Rows());
  if (frame.column <= 0) frame.column = (view.Columns() - frame.width) / 2 + 1;
  if (frame.row <= 0) frame.row = (view.Rows() - frame.height) / 2 + 1;
  frame = OnScreen(frame);
  Window window = OpenWindow(frame, options.title, options.window);
  // Lightbar needs at least one row and one cell to work in. The caller of this function cannot
  // tell this answer from an ESC.
  if (!window.IsOpen() || window.Inside().width < 1 || window.Inside().height < 1) {
    return std::nullopt;
  }
  const std::optional<size_t> answer = RunLightbar(items, window.Inside(), options);
  window.Close();
  return answer;
}

}  // namespace orv
