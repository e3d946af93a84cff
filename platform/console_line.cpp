/*
 * Builds one line from console keys, echoing each accepted key on the text screen and finishing
 * with a line break there.
 */
#include "platform/console_line.h"

#include <cstdint>

#include "platform/console.h"
#include "platform/screen.h"

namespace orv {

Text ConsoleReadLine(int max_length) {
  if (max_length > Text::kMax) max_length = Text::kMax;
  if (max_length < 0) max_length = 0;
  TextScreen& screen = Screen();
  Text line;
  while (true) {
    // Headless and nothing typed: waiting would never end.
    if (!ConsoleDrawn() && !ConsoleKeyPressed()) break;
    const uint8_t key = ConsoleReadKey();
    if (key == 0) {
      // The second byte must be taken here, or it would be read as a typed character.
      if (ConsoleKeyPressed()) ConsoleReadKey();  // the scan code of an extended key
      continue;
    }
    if (key == '\r') break;
    if (key == '\b') {
      if (line.Empty()) continue;
      line.DropLast(1);
      // Step back, blank the cell, step back again.
      screen.Write('\b');
      screen.Write(' ');
      screen.Write('\b');
      continue;
    }
    // Other control keys and keys beyond the limit are dropped without echo; bytes from 128 on
    // pass.
    if (key < ' ' || line.Length() >= max_length) continue;
    line += static_cast<char>(key);
    screen.DrawChar(static_cast<char>(key));
  }
  screen.WriteLn();
  return line;
}

}  // namespace orv
