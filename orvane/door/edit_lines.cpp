#include "orvane/door/edit_lines.h"

#include <algorithm>

#include "orvane/door/control_chars.h"
#include "orvane/door/edit_buffer.h"
#include "orvane/door/edit_text.h"
#include "orvane/door/key_reader.h"
#include "orvane/doorkit/console/hot_keys.h"
#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/output/pipeline.h"

namespace orv::api {
namespace {

using namespace control;  // NOLINT
// Room left on a full text's line for a command.
constexpr size_t kCommandLength = 2;

void Write(std::string_view text) {
  if (!text.empty()) DoorWriteText(Text(text));
}

void WriteLn(std::string_view text) {
  Write(text);
  DoorWriteLn(Text());
}

// Yes or no to abandoning the text, asked on a line of its own.
bool AbandonAsked() {
  DoorWriteLn(Text());
  Write(kEditAbandon);
  for (;;) {
    const KeyEvent event = ReadKeyEvent(true);
    if (!event.key || event.chat || !event.key->IsChar()) continue;
    const char c = event.key->ch;
    if (c == 'y' || c == 'Y' || c == 'n' || c == 'N' || c == kEsc) {
      const bool yes = c == 'y' || c == 'Y';
      WriteLn(yes ? "Y" : "N");
      return yes;
    }
  }
}

class LineEditor {
 public:
  LineEditor(std::vector<std::string> text, int max_lines, int width)
      : text_(std::move(text)),
        max_lines_(static_cast<size_t>(std::max(1, max_lines))),
        width_(static_cast<size_t>(std::max(1, width))) {}

  bool Full() const { return text_.size() >= max_lines_; }
  const std::string& Line() const { return line_; }
  std::vector<std::string> Result() {
    while (!text_.empty() && text_.back().empty()) text_.pop_back();
    return text_;
  }

  // Enter on a line that is no command.
  void EndLine() {
    DoorWriteLn(Text());
    if (!Full()) text_.push_back(line_);
    line_.clear();
    if (Full()) WriteLn(kEditFull);
  }
  void Clear() { line_.clear(); }
  // Ctrl-Z: the line typed so far is part of the text.
  void KeepLine() {
    if (!line_.empty() && !Full() && !IsEditCommand(line_, 's') && !IsEditCommand(line_, 'a')) {
      text_.push_back(line_);
    }
    DoorWriteLn(Text());
  }
  void Erase() {
    if (line_.empty()) return;
    line_.pop_back();
    DoorWriteRaw("\b \b");
  }
  void Type(char c) {
    if (!Storable(c)) return;
    if (Full()) {
      // Only a command fits now.
      if (line_.size() >= kCommandLength) return;
    } else if (line_.size() >= width_) {
      Wrap(c);
      return;
    }
    line_ += c;
    Write(std::string_view(&c, 1));
  }

 private:
  // The word that passes the last column goes on to the next line, taken
  // off this one on the screen.
  void Wrap(char c) {
    if (text_.size() + 1 >= max_lines_) return;  // no next line for it
    const std::string joined = line_ + c;
    const WrapCut cut = WrapAt(joined, width_);
    const size_t moved = line_.size() > cut.keep ? line_.size() - cut.keep : 0;
    if (moved > 0) {
      DoorWriteRaw(Text(static_cast<int>(moved), '\b'));
      DoorWriteRaw(Text(static_cast<int>(moved), ' '));
    }
    DoorWriteLn(Text());
    text_.push_back(joined.substr(0, cut.keep));
    line_ = joined.substr(cut.next);
    Write(line_);
  }

  std::vector<std::string> text_;
  std::string line_;
  size_t max_lines_;
  size_t width_;
};

}  // namespace

bool IsEditCommand(std::string_view line, char letter) {
  return line.size() == 2 && line[0] == '/' && (line[1] | 0x20) == letter;
}

std::optional<std::vector<std::string>> EditLines(const std::vector<std::string>& lines,
                                                  int max_lines, int width) {
  EditBuffer loaded(max_lines, width);
  loaded.Load(lines);
  LineEditor ed(loaded.Result(), max_lines, width);
  WriteLn(kEditAsciiHelp);
  for (const std::string& line : loaded.Result()) WriteLn(line);
  if (ed.Full()) WriteLn(kEditFull);

  DoorSession& session = Session();
  for (;;) {
    const uint32_t screens = HotKeyScreens();
    const bool warned = session.TimeWarned;
    const KeyEvent event = ReadKeyEvent(true);
    // A chat, a warning or a message wrote over the line: it is shown again.
    if (HotKeyScreens() != screens) {
      DoorWriteLn(Text());
      Write(ed.Line());
    } else if (event.warned || (session.TimeWarned && !warned)) {
      Write(ed.Line());
    }
    if (!event.key || event.chat || !event.key->IsChar()) continue;
    switch (const char c = event.key->ch) {
      case kCr:
        if (IsEditCommand(ed.Line(), 's')) {
          DoorWriteLn(Text());
          return ed.Result();
        }
        if (IsEditCommand(ed.Line(), 'a')) {
          ed.Clear();
          if (AbandonAsked()) return std::nullopt;
          break;
        }
        ed.EndLine();
        break;
      case kCtrlZ:
        ed.KeepLine();
        return ed.Result();
      case kEsc:
        if (AbandonAsked()) return std::nullopt;
        Write(ed.Line());
        break;
      case kBs:
      case kDel:
        ed.Erase();
        break;
      default:
        ed.Type(c);
        break;
    }
  }
}

}  // namespace orv::api
