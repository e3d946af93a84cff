/*
 * Brings the caller's screen to a wanted set of cells by sending only the differences, and reads
 * the next key for the code that drew them. AddRow builds the cells row by row, PaintCells
 * compares them with View(), and Painter gathers neighbouring changes into runs of one row and
 * colour.
 */
#include "orvane/door/widget.h"

#include <string>

#include "orvane/door/key_reader.h"
#include "orvane/doorkit/console/hot_keys.h"
#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/output/pipeline.h"
#include "orvane/util/strings.h"

namespace orv::screen {
namespace {

// Resending this many cells that are already right is never longer than
// the move over them.
constexpr int kBridge = 3;

class Painter {
 public:
  void Cell(int col, int row, uint8_t ch, uint8_t attr, bool differs) {
    if (!differs) {
      if (!text_.empty() && row == row_ && attr == attr_ && col - start_ < Text::kMax) {
        gap_.push_back(static_cast<char>(ch));
      }
      return;
    }
    // With columns 10 and 11 waiting, right cells at 12 and 13 and a change at 14, the gap is 2
    // and all five go as one run. Four right cells exceed kBridge and start a new run. A right
    // cell in another colour never enters gap_, so the column test fails after it.
    const bool joins = !text_.empty() && row == row_ && attr == attr_ &&
                       col == next_col_ + static_cast<int>(gap_.size()) &&
                       static_cast<int>(gap_.size()) <= kBridge && col - start_ < Text::kMax;
    if (joins) {
      text_ += gap_;
    } else {
      // The waiting run belongs to the old position and colour, so it must go before the move.
      Flush();
      std::string seq;
      AppendMove(&seq, View(), col, row);
      AppendColour(&seq, View(), attr);
      if (!seq.empty()) DoorWriteSequence(Text(seq));
      row_ = row;
      attr_ = attr;
      start_ = col;
    }
    gap_.clear();
    text_.push_back(static_cast<char>(ch));
    next_col_ = col + 1;
  }
  void Flush() {
    if (!text_.empty()) DoorWriteText(Text(text_));
    text_.clear();
    gap_.clear();
  }

 private:
  std::string text_;  // characters waiting to go, from `start_` on row `row_`
  std::string gap_;   // right cells after them that may be sent to join the next
  int row_ = 0;
  int start_ = 0;
  int next_col_ = 0;
  uint8_t attr_ = 0;
};

}  // namespace

void PaintCells(const Rect& area, const std::vector<ScreenCell>& wanted) {
  const CallerScreen& view = View();
  Painter painter;
  size_t i = 0;
  for (int r = area.row; r <= area.Bottom(); ++r) {
    for (int c = area.column; c <= area.Right(); ++c, ++i) {
      if (i >= wanted.size()) break;
      ScreenCell want = wanted[i];
      // Mapped before the comparison, so a control is compared as the character that would be
      // sent.
      want.ch = static_cast<uint8_t>(ShownControl(static_cast<char>(want.ch)));
      painter.Cell(c, r, want.ch, want.attr, !(view.Cell(c, r) == want));
    }
  }
  // The last run is still waiting here; Painter has no destructor to send it.
  painter.Flush();
}

void AddRow(std::vector<ScreenCell>* cells, std::string_view text, int width, uint8_t attribute) {
  for (int i = 0; i < width; ++i) {
    const char c =
        static_cast<size_t>(i) < text.size() ? ShownControl(text[static_cast<size_t>(i)]) : ' ';
    cells->push_back(ScreenCell{static_cast<uint8_t>(c), attribute});
  }
}

TypedKey NextKey() {
  // Both values are taken before the read, because only a change during it counts: a warning given
  // earlier does not set `warned` again.
  const uint32_t screens = HotKeyScreens();
  const bool warned = Session().TimeWarned;
  const api::KeyEvent event = api::ReadKeyEvent(true);
  TypedKey typed;
  typed.screens = HotKeyScreens() != screens || event.chat;
  typed.warned = event.warned || (Session().TimeWarned && !warned);
  if (!event.chat) typed.key = event.key;
  return typed;
}

}  // namespace orv::screen
