#include "orvane/door/edit_text.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "orvane/door/control_chars.h"
#include "orvane/door/edit_buffer.h"
#include "orvane/door/edit_lines.h"
#include "orvane/door/key_reader.h"
#include "orvane/door/message_rows.h"
#include "orvane/door/prompt_scope.h"
#include "orvane/doorkit/output/expand_codes.h"
#include "orvane/doorkit/output/pipeline.h"

namespace orv::api {
namespace {

using Code = Key::Code;

using namespace control;  // NOLINT
// Keys typed ahead are taken in before the screen is brought up to date:
// a flood costs one redraw per batch, not one per key.
constexpr int kKeysPerPaint = 64;
// Writing up to this many unchanged cells costs no more than moving past them.
constexpr int kCheapestMove = 3;

// The model's cell already shows `ch` in `attr`; of a blank only the
// background shows.
bool Shows(const ScreenCell& cell, char ch, uint8_t attr) {
  const auto want = static_cast<uint8_t>(ch);
  const uint8_t shown = cell.ch == 0 ? ' ' : cell.ch;
  if (shown != want) return false;
  return want == ' ' ? (cell.attr & 0x70) == (attr & 0x70) : cell.attr == attr;
}

// Bytes built against a copy of the caller's screen: moves and colours as
// the door's sequences, the characters as caller text.
class Painter {
 public:
  Painter() : sim_(screen::View()) {}
  const CallerScreen& Sim() const { return sim_; }
  void MoveTo(int col, int row) {
    std::string move;
    screen::AppendMove(&move, sim_, col, row);
    Add(false, move);
  }
  void Colour(uint8_t attribute) {
    std::string change;
    screen::AppendColour(&change, sim_, attribute);
    Add(false, change);
  }
  void Text(std::string_view text) { Add(true, text); }
  void Send() const {
    for (const Piece& piece : pieces_) {
      for (size_t at = 0; at < piece.bytes.size(); at += orv::Text::kMax) {
        const orv::Text chunk(std::string_view(piece.bytes).substr(at, orv::Text::kMax));
        if (piece.text) {
          DoorWriteText(chunk);
        } else {
          DoorWriteSequence(chunk);
        }
      }
    }
  }

 private:
  struct Piece {
    bool text;
    std::string bytes;
  };
  void Add(bool text, std::string_view bytes) {
    if (bytes.empty()) return;
    sim_.Feed(bytes);
    if (pieces_.empty() || pieces_.back().text != text) pieces_.push_back({text, {}});
    pieces_.back().bytes.append(bytes);
  }
  CallerScreen sim_;
  std::vector<Piece> pieces_;
};

// Brings one row of the area to `want` (the area's width) in `attr`: only
// the cells that differ, short runs of equal ones written through.
void PaintRow(Painter* p, int column, int row, const std::string& want, uint8_t attr) {
  const int width = static_cast<int>(want.size());
  const auto same = [&](int i) {
    return Shows(p->Sim().Cell(column + i, row), want[static_cast<size_t>(i)], attr);
  };
  int i = 0;
  while (i < width) {
    if (same(i)) {
      ++i;
      continue;
    }
    const int start = i;
    int end = i;
    for (;;) {
      while (end < width && !same(end)) ++end;
      int next = end;
      while (next < width && next - end <= kCheapestMove && same(next)) ++next;
      const bool another = next < width && next - end <= kCheapestMove && !same(next);
      if (!another) break;
      end = next;
    }
    p->MoveTo(column + start, row);
    p->Colour(attr);
    p->Text(std::string_view(want).substr(static_cast<size_t>(start),
                                          static_cast<size_t>(end - start)));
    i = end;
  }
}

enum class Step : uint8_t { Edit, Save, Abandon };

struct Editor {
  EditBuffer text;
  Rect area;
  EditTextOptions options;
  int top = 0;  // the line on the first text row
  bool asking = false;
  int TextRows() const { return area.height - 1; }
};

std::string StatusRow(const Editor& ed) {
  std::string row = " ";
  row += ed.asking ? kEditAbandon : kEditHelp;
  row.resize(static_cast<size_t>(ed.area.width), ' ');
  return row;
}

void Paint(Editor* ed) {
  const EditBuffer& t = ed->text;
  const Rect& a = ed->area;
  const int rows = ed->TextRows();
  ed->top = std::max(0, std::max(std::min(ed->top, t.Row()), t.Row() - rows + 1));
  Painter p;
  PaintRow(&p, a.column, a.Bottom(), StatusRow(*ed), ed->options.status_colour);
  for (int i = 0; i < rows; ++i) {
    const int line = ed->top + i;
    std::string want = line < t.LineCount() ? t.Line(line) : std::string();
    want.resize(static_cast<size_t>(a.width), ' ');
    PaintRow(&p, a.column, a.row + i, want, ed->options.text_colour);
  }
  p.Colour(ed->options.text_colour);
  if (ed->asking) {
    const int after = 1 + static_cast<int>(std::strlen(kEditAbandon));
    p.MoveTo(a.column + std::min(after, a.width - 1), a.Bottom());
  } else {
    p.MoveTo(a.column + t.Column(), a.row + t.Row() - ed->top);
  }
  p.Send();
}

Step Typed(Editor* ed, char c) {
  EditBuffer& t = ed->text;
  switch (c) {
    case kCtrlZ:
      return Step::Save;
    case kEsc:
      ed->asking = true;
      break;
    case kCr:
      if (IsEditCommand(t.Line(t.Row()), 's')) {
        t.RemoveLine(t.Row());
        return Step::Save;
      }
      t.Enter();
      break;
    case kBs:
    case kDel:
      t.Backspace();
      break;
    default:
      t.Type(c);  // a control is refused there
      break;
  }
  return Step::Edit;
}

Step Act(Editor* ed, const Key& key) {
  if (ed->asking) {
    if (!key.IsChar()) return Step::Edit;
    if (key.ch == 'y' || key.ch == 'Y') return Step::Abandon;
    if (key.ch == 'n' || key.ch == 'N' || key.ch == kEsc) ed->asking = false;
    return Step::Edit;
  }
  EditBuffer& t = ed->text;
  const int rows = ed->TextRows();
  switch (key.code) {
    case Code::Char:
      return Typed(ed, key.ch);
    case Code::Up:
      t.Up();
      break;
    case Code::Down:
      t.Down();
      break;
    case Code::Left:
      t.Left();
      break;
    case Code::Right:
      t.Right();
      break;
    case Code::Home:
      t.Home();
      break;
    case Code::End:
      t.End();
      break;
    case Code::PgUp:
      t.PageUp(rows);
      ed->top = std::max(0, ed->top - rows);
      break;
    case Code::PgDn:
      t.PageDown(rows);
      ed->top = std::min(ed->top + rows, std::max(0, t.LineCount() - rows));
      break;
    case Code::Del:
      t.Delete();
      break;
    default:
      break;
  }
  return Step::Edit;
}

std::optional<std::vector<std::string>> EditOnScreen(Editor* ed) {
  for (;;) {
    Paint(ed);
    KeyEvent event = ReadKeyEvent(true);
    for (int taken = 1;; ++taken) {
      // The CR that ends a sysop's chat is no key of the caller's.
      if (event.key && !event.chat) {
        const Step step = Act(ed, *event.key);
        if (step == Step::Abandon) return std::nullopt;
        if (step == Step::Save) {
          Paint(ed);
          return ed->text.Result();
        }
      }
      // A question is seen before its answer is read.
      if (ed->asking) break;
      if (taken >= kKeysPerPaint) break;
      event = ReadKeyEvent(false);
      if (!event.key) break;
    }
  }
}

// The area cut to the caller's screen; the whole screen when none is given.
Rect AreaOf(const Rect& area) {
  const CallerScreen& view = screen::View();
  if (area.width <= 0 || area.height <= 0) return Rect{1, 1, view.Columns(), view.Rows()};
  const int left = std::max(1, area.column), top = std::max(1, area.row);
  const int right = std::min(view.Columns(), area.Right());
  const int bottom = std::min(view.Rows(), area.Bottom());
  return Rect{left, top, right - left + 1, bottom - top + 1};
}

// The widest line: what the door asks, at most `room`.
int WidthOf(int max_columns, int room) {
  return max_columns > 0 ? std::min(max_columns, room) : room;
}

}  // namespace

std::optional<std::vector<std::string>> EditText(const std::vector<std::string>& lines,
                                                 const EditTextOptions& options) {
  // The low-time warning must not write a prompt into the text.
  const PromptScope no_prompt{orv::Text()};
  const Rect area = AreaOf(options.area);
  if (!CallerHasAnsi() || area.width < 2 || area.height < 2) {
    const int columns = screen::View().Columns();
    return EditLines(lines, options.max_lines, WidthOf(options.max_columns, columns - 1));
  }
  Editor ed{EditBuffer(options.max_lines, WidthOf(options.max_columns, area.width - 1)), area,
            options};
  ed.text.Load(lines);
  const screen::PositionedWait positioned;
  return EditOnScreen(&ed);
}

}  // namespace orv::api
