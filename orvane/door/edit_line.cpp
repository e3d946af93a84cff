#include "orvane/door/edit_line.h"

#include <algorithm>
#include <vector>

#include "orvane/door/control_chars.h"
#include "orvane/door/message_rows.h"
#include "orvane/door/prompt_scope.h"
#include "orvane/door/widget.h"
#include "orvane/doorkit/output/expand_codes.h"
#include "orvane/doorkit/output/pipeline.h"

namespace orv {
namespace {

using Code = Key::Code;

using namespace control;  // NOLINT

std::string Kept(std::string_view initial, size_t max, api::InputOptions::Filter filter) {
  std::string kept;
  for (const char c : initial) {
    if (kept.size() >= max) break;
    if (const char k = api::Filtered(c, filter)) kept += k;
  }
  return kept;
}

// The field on an ANSI caller's screen: the text, the cursor in it, and the
// part of it the field's cells show.
class Field {
 public:
  Field(std::string text, size_t max, const EditOptions& options)
      : text_(std::move(text)), max_(max), options_(options), overwrite_(options.overwrite) {
    const CallerScreen& view = screen::View();
    column_ = view.CursorColumn();
    row_ = view.CursorRow();
    const size_t wanted =
        options.width > 0 ? static_cast<size_t>(options.width) : std::min<size_t>(max, 254) + 1;
    width_ = static_cast<size_t>(
        std::clamp<size_t>(wanted, 1, static_cast<size_t>(view.Columns() - column_ + 1)));
    pos_ = text_.size();
  }

  // Acts on a key; answers true when the field ends with it.
  bool Take(const Key& key, bool* accepted) {
    switch (key.code) {
      case Code::Left:
        if (pos_ > 0) --pos_;
        return false;
      case Code::Right:
        if (pos_ < text_.size()) ++pos_;
        return false;
      case Code::Home:
        pos_ = 0;
        return false;
      case Code::End:
        pos_ = text_.size();
        return false;
      case Code::Ins:
        overwrite_ = !overwrite_;
        return false;
      case Code::Del:
        if (pos_ < text_.size()) text_.erase(pos_, 1);
        return false;
      case Code::Char:
        break;
      default:
        return false;
    }
    const char c = key.ch;
    if (c == kCr || c == kEsc) {
      *accepted = c == kCr;
      return true;
    }
    if (c == kBs || c == kDel) {
      if (pos_ > 0) text_.erase(--pos_, 1);
    } else if (c == kCtrlY) {
      text_.clear();
      pos_ = 0;
    } else if (const char kept = api::Filtered(c, options_.filter)) {
      if (overwrite_ && pos_ < text_.size()) {
        text_[pos_++] = kept;
      } else if (text_.size() < max_) {
        text_.insert(pos_++, 1, kept);
      }
    }
    return false;
  }

  // The field's cells as they should be, sent where the caller's screen
  // differs; the cursor at its place in the text.
  void Show() {
    // No blank cells at the right while text lies off the left.
    const size_t room = text_.size() + 1;
    if (room < left_ + width_) left_ = room > width_ ? room - width_ : 0;
    if (pos_ < left_) left_ = pos_;
    if (pos_ >= left_ + width_) left_ = pos_ - width_ + 1;
    std::vector<ScreenCell> cells;
    cells.reserve(width_);
    for (size_t i = 0; i < width_; ++i) {
      const size_t at = left_ + i;
      char c = ' ';
      if (at < text_.size()) c = options_.mask != 0 ? options_.mask : text_[at];
      cells.push_back(ScreenCell{static_cast<uint8_t>(c), options_.colour});
    }
    screen::PaintCells(Rect{column_, row_, static_cast<int>(width_), 1}, cells);
    screen::MoveTo(column_ + static_cast<int>(pos_ - left_), row_);
  }

  // The field left showing `text` from its start, the cursor after it.
  void Leave(std::string text, uint8_t pen) {
    text_ = std::move(text);
    pos_ = 0;
    left_ = 0;
    Show();
    screen::Colour(pen);
    screen::MoveTo(std::min(column_ + static_cast<int>(width_), screen::View().Columns()), row_);
  }

  const std::string& Value() const { return text_; }

 private:
  std::string text_;
  size_t max_;
  const EditOptions& options_;
  bool overwrite_;
  int column_ = 1;
  int row_ = 1;
  size_t width_ = 1;
  size_t pos_ = 0;   // the cursor: the index of the character it is on
  size_t left_ = 0;  // the index of the character in the field's first cell
};

std::optional<std::string> EditOnScreen(std::string initial, size_t max,
                                        const EditOptions& options) {
  const uint8_t pen = screen::View().Attribute();
  // The low-time warning writes no prompt over the field.
  const api::PromptScope scope(Text{});
  const screen::PositionedWait positioned;
  Field field(initial, max, options);
  field.Show();
  for (;;) {
    const screen::TypedKey typed = screen::NextKey();
    bool accepted = false;
    if (typed.key && field.Take(*typed.key, &accepted)) {
      std::optional<std::string> answer;
      if (accepted) answer = field.Value();
      field.Leave(accepted ? field.Value() : initial, pen);
      return answer;
    }
    // Also paints over whatever a chat or the warning wrote on the field.
    field.Show();
  }
}

void EraseBack(size_t count) {
  constexpr size_t kPerText = Text::kMax / 3;
  while (count > 0) {
    const size_t n = std::min(count, kPerText);
    std::string bytes;
    for (size_t i = 0; i < n; ++i) bytes += "\b \b";
    DoorWriteRaw(Text(bytes));
    count -= n;
  }
}

// For a caller without ANSI: only what a plain terminal does, typing and
// erasing at the end of the line.
std::optional<std::string> EditPlain(std::string text, size_t max, const EditOptions& options) {
  // A message above the field draws the door's prompt again as it is shown.
  const screen::PromptOnScreen prompt;
  api::Echo(text, options.mask);
  for (;;) {
    const screen::TypedKey typed = screen::NextKey();
    if (typed.screens) {
      api::Redraw(text, options.mask);
    } else if (typed.warned) {
      api::Echo(text, options.mask);
    }
    if (!typed.key || !typed.key->IsChar()) continue;
    const char c = typed.key->ch;
    if (c == kCr || c == kEsc) {
      DoorWriteLn(Text());
      if (c == kEsc) return std::nullopt;
      return text;
    }
    if (c == kBs || c == kDel) {
      if (text.empty()) continue;
      text.pop_back();
      EraseBack(1);
    } else if (c == kCtrlY) {
      EraseBack(text.size());
      text.clear();
    } else if (const char kept = api::Filtered(c, options.filter)) {
      if (text.size() >= max) continue;
      text += kept;
      api::Echo(std::string(1, kept), options.mask);
    }
  }
}

}  // namespace

std::optional<std::string> EditLine(std::string_view initial, size_t max,
                                    const EditOptions& options) {
  std::string text = Kept(initial, max, options.filter);
  if (!CallerHasAnsi()) return EditPlain(std::move(text), max, options);
  return EditOnScreen(std::move(text), max, options);
}

}  // namespace orv
