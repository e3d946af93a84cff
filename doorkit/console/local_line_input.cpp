/*
 * Reads one line from the local keyboard, through ConsoleReadLine where its header exists and
 * otherwise with a loop of its own. That loop gets each key through AwaitKey, edits and echoes the
 * line, and ends at CR or when no more keys can come.
 */
#include "doorkit/console/local_line_input.h"

#if __has_include("platform/console_line.h")
#include "platform/console_line.h"
#define ORV_HAVE_CONSOLE_LINE 1
#else
#include "platform/console.h"
#include "platform/screen.h"
#include "platform/wait_input.h"
#endif

namespace orv {

#ifdef ORV_HAVE_CONSOLE_LINE

Text LocalReadLine(int max_length) { return ConsoleReadLine(max_length); }

#else

namespace {

constexpr int kWaitMs = 50;

// False when no key is waiting and none can come.
bool AwaitKey() {
  while (!ConsoleKeyPressed()) {
    const int fd = ConsolePollFd();
    if (fd < 0) return false;
    ConsoleFlush();
    WaitForInput(fd, -1, kWaitMs);
  }
  return true;
}

}  // namespace

Text LocalReadLine(int max_length) {
  const int most = max_length > Text::kMax ? Text::kMax : max_length;
  TextScreen& screen = Screen();
  Text line;
  while (AwaitKey()) {
    const uint8_t key = ConsoleReadKey();
    if (key == 0) {
      // The zero is only the first half of such a key; its second code is read away here so that
      // it is not taken for a typed character.
      if (AwaitKey()) ConsoleReadKey();  // an extended key means nothing here
      continue;
    }
    if (key == '\r') break;
    if (key == '\b') {
      if (line.Empty()) continue;
      line.DropLast(1);
      screen.Write('\b');
      screen.Write(' ');
      screen.Write('\b');
      continue;
    }
    // A full line still takes BS and CR, which are handled above.
    if (key < ' ' || line.Length() >= most) continue;
    line += static_cast<char>(key);
    screen.Write(static_cast<char>(key));
  }
  return line;
}

#endif

}  // namespace orv
