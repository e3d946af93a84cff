/*
 * Shows messages from other nodes while a widget waits for keys, by one of two routes. With ANSI
 * and a positioned wait or an open window, they are painted over the last rows, and the cells
 * beneath are kept until PutBackUnderMessages restores them. Otherwise, if a PromptOnScreen lives,
 * they are written as ordinary lines and its saved cells are drawn again below. The scope objects
 * and the painted rows share state global to the process, so scopes must end in the reverse of the
 * order they began.
 */
#include "orvane/door/message_rows.h"

#include <algorithm>
#include <map>
#include <string>

#include "orvane/door/screen.h"
#include "orvane/door/testing.h"
#include "orvane/door/widget.h"
#include "orvane/door/window.h"
#include "orvane/doorkit/output/expand_codes.h"
#include "orvane/doorkit/output/pipeline.h"
#include "orvane/util/strings.h"

namespace orv::screen {
namespace {

constexpr uint8_t kNameColour = MakeAttribute(colour::LightCyan);
constexpr uint8_t kTextColour = MakeAttribute(colour::White);
constexpr uint8_t kBlankColour = MakeAttribute(colour::LightGrey);

// A count, not a flag, so the end of an inner positioned wait leaves the outer one in force.
int g_positioned = 0;
std::optional<std::vector<ScreenCell>> g_prompt;

// The messages on the screen's last rows, and what they cover.
struct Shown {
  int columns = 0;
  int rows = 0;
  std::vector<std::vector<ScreenCell>> lines;    // the messages' rows, oldest first
  // Has the same keys as `over`: both are filled for a row when it is painted.
  std::map<int, std::vector<ScreenCell>> under;  // by screen row: what the caller saw
  std::map<int, std::vector<ScreenCell>> over;   // by screen row: what the messages show
};

Shown& Showing() {
  static Shown shown;
  return shown;
}

void Put(std::vector<ScreenCell>* cells, std::string_view text, uint8_t attribute) {
  for (const char c : text)
    cells->push_back(ScreenCell{static_cast<uint8_t>(ShownControl(c)), attribute});
}

// "name (node N): text" in rows of the screen's width, the last filled out.
std::vector<std::vector<ScreenCell>> MessageRows(const NodeMessage& m, int columns) {
  std::vector<ScreenCell> cells;
  Put(&cells, m.name + " (node " + std::to_string(m.node) + "): ", kNameColour);
  Put(&cells, m.text, kTextColour);
  const auto width = static_cast<size_t>(columns);
  // Rounds up to whole rows: 95 cells at 80 columns give (95 + 79) / 80 * 80 = 160, two rows. The
  // width must not be 0.
  cells.resize((cells.size() + width - 1) / width * width, ScreenCell{' ', kBlankColour});
  std::vector<std::vector<ScreenCell>> rows;
  for (size_t at = 0; at < cells.size(); at += width)
    rows.emplace_back(cells.begin() + static_cast<std::ptrdiff_t>(at),
                      cells.begin() + static_cast<std::ptrdiff_t>(at + width));
  return rows;
}

std::vector<ScreenCell> RowOf(const CallerScreen& view, int row) {
  std::vector<ScreenCell> cells;
  for (int c = 1; c <= view.Columns(); ++c) cells.push_back(view.Cell(c, row));
  return cells;
}

// The cursor and colour the widget had, given back after painting elsewhere.
struct KeepCursor {
  const int col = View().CursorColumn(), row = View().CursorRow();
  const uint8_t pen = View().Attribute();
  ~KeepCursor() {
    Colour(pen);
    MoveTo(col, row);
  }
};

void ShowOnLastRows(const std::vector<NodeMessage>& messages) {
  const CallerScreen& view = View();
  Shown& s = Showing();
  // Cells saved at another screen size no longer match its rows, so they are dropped unpainted.
  if (s.columns != view.Columns() || s.rows != view.Rows()) {
    s = Shown{};
    s.columns = view.Columns();
    s.rows = view.Rows();
  }
  for (const NodeMessage& m : messages) {
    for (auto& row : MessageRows(m, view.Columns())) s.lines.push_back(std::move(row));
  }
  // A third of the screen, within 1 to kMostMessageRows: 12 rows allow 4, 60 allow 8 and 2 still
  // allow 1.
  const auto most = static_cast<size_t>(std::clamp(view.Rows() / 3, 1, kMostMessageRows));
  if (s.lines.size() > most)
    s.lines.erase(s.lines.begin(), s.lines.end() - static_cast<std::ptrdiff_t>(most));
  const KeepCursor keep;
  const int top = view.Rows() - static_cast<int>(s.lines.size()) + 1;
  for (int r = top; r <= view.Rows(); ++r) {
    // Saved only the first time a row is covered. When later messages push the block upwards,
    // reading the row again would save message cells as the caller's own.
    if (!s.under.count(r)) s.under[r] = RowOf(view, r);
    const std::vector<ScreenCell>& line = s.lines[static_cast<size_t>(r - top)];
    PaintCells(Rect{1, r, view.Columns(), 1}, line);
    s.over[r] = line;
  }
}

// The messages, then the prompt drawn again cell for cell: its characters
// as text, whatever the caller's screen shows.
void ShowAbovePrompt(const std::vector<NodeMessage>& messages,
                     const std::vector<ScreenCell>& prompt) {
  const uint8_t pen = View().Attribute();
  for (const NodeMessage& m : messages) WriteMessageLine(m);
  std::string run;
  uint8_t attr = 0;
  for (const ScreenCell& cell : prompt) {
    if (!run.empty() && cell.attr != attr) {
      DoorWriteText(Text(run));
      run.clear();
    }
    // An empty run marks both the first cell and a colour change, so the colour goes out once for
    // each stretch.
    if (run.empty()) Colour(attr = cell.attr);
    run.push_back(ShownControl(static_cast<char>(cell.ch)));
  }
  if (!run.empty()) DoorWriteText(Text(run));
  Colour(pen);
}

}  // namespace

void WriteMessageLine(const NodeMessage& message) {
  DoorWriteLn(Text());
  DoorWrite(Text("@X0B"));
  DoorWriteText(Text(message.name));
  DoorWrite(Text(" (node " + std::to_string(message.node) + "): @X0F"));
  DoorWriteText(Text(message.text));
  DoorWriteLn(Text("@X07"));
}

PositionedWait::PositionedWait() {
  ++g_positioned;
}

PositionedWait::~PositionedWait() {
  --g_positioned;
}

// The outer prompt is kept before the new one replaces it. With the cursor in column 1 the new
// prompt is empty but still set, so messages still take the prompt route.
PromptOnScreen::PromptOnScreen() : previous_(std::move(g_prompt)) {
  const CallerScreen& view = View();
  std::vector<ScreenCell> cells;
  for (int c = 1; c < view.CursorColumn() && c <= view.Columns(); ++c)
    cells.push_back(view.Cell(c, view.CursorRow()));
  g_prompt = std::move(cells);
}

PromptOnScreen::~PromptOnScreen() {
  g_prompt = std::move(previous_);
}

// Deliver passes a bool on as its own answer; on none it writes the messages and prompt text
// itself.
std::optional<bool> ShowMessagesInWidget(const std::vector<NodeMessage>& messages) {
  if (CallerHasAnsi() && (g_positioned > 0 || AnyWindowOpen())) {
    ShowOnLastRows(messages);
    return false;
  }
  if (g_prompt) {
    ShowAbovePrompt(messages, *g_prompt);
    return true;
  }
  return std::nullopt;
}

void PutBackUnderMessages() {
  Shown& s = Showing();
  if (s.under.empty()) return;
  const CallerScreen& view = View();
  if (s.columns == view.Columns() && s.rows == view.Rows() && CallerHasAnsi()) {
    const KeepCursor keep;
    for (const auto& [r, under] : s.under) {
      const std::vector<ScreenCell>& over = s.over[r];
      std::vector<ScreenCell> wanted = RowOf(view, r);
      for (size_t c = 0; c < wanted.size(); ++c) {
        // Only cells still showing the message go back; one the widget has since changed stays as
        // it is.
        if (wanted[c] == over[c]) wanted[c] = under[c];
      }
      PaintCells(Rect{1, r, view.Columns(), 1}, wanted);
    }
  }
  s = Shown{};
}

// Call with no PositionedWait alive: its destructor would take the count below 0.
void ForgetMessageRowsForTests() {
  Showing() = Shown{};
  g_positioned = 0;
  g_prompt.reset();
}

}  // namespace orv::screen
