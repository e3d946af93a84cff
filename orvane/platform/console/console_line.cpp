/*
 * Builds a line from key bytes and echoes it on the screen model: ConsoleReadLine feeds Take one
 * key at a time until CR, and Finish then moves the cursor to the next row.
 */
#include "orvane/platform/console/console_line.h"

#include "orvane/platform/console/console.h"
#include "orvane/platform/console/screen.h"

namespace orv {

ConsoleLineEditor::ConsoleLineEditor(int max_length)
    : max_length_(max_length > Text::kMax ? Text::kMax : (max_length < 0 ? 0 : max_length)) {}

bool ConsoleLineEditor::Take(uint8_t key) {
  TextScreen& screen = Screen();
  if (key == 0) {
    if (ConsoleKeyPressed()) ConsoleReadKey();  // the scan code of an extended key
    return false;
  }
  if (key == '\r') return true;
  if (key == '\b') {
    // Without this stop, a backspace on an empty line would wipe the screen text left of where the
    // input began.
    if (line_.Empty()) return false;
    line_.DropLast(1);
    screen.Write('\b');
    screen.Write(' ');
    screen.Write('\b');
    return false;
  }
  // At full length further characters are dropped, but BS and CR still work because they are
  // handled above.
  if (key < ' ' || line_.Length() >= max_length_) return false;
  line_ += static_cast<char>(key);
  screen.DrawChar(static_cast<char>(key));
  return false;
}

void ConsoleLineEditor::Finish() {
  Screen().WriteLn();
}

Text ConsoleReadLine(int max_length) {
  ConsoleLineEditor editor(max_length);
  // Headless and nothing typed: waiting would never end.
  while (ConsoleDrawn() || ConsoleKeyPressed()) {
    if (editor.Take(ConsoleReadKey())) break;
  }
  editor.Finish();
  return editor.Line();
}

}  // namespace orv
