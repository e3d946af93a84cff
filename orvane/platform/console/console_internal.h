// What the console's parts share: the one terminal's state, and the calls that
// draw it, give it up and write the held notes.
#pragma once

#include <signal.h>
#include <termios.h>

#include <cstdint>
#include <string>

#include "orvane/platform/console/key_decoder.h"
#include "orvane/platform/console/terminal_draw.h"

namespace orv {
namespace console_detail {

constexpr int64_t kFrameMs = 30;         // at most one frame this often while the door writes

// SIGTERM, SIGINT and SIGHUP end the session in order (orvane/platform/dos/process.h);
// SIGQUIT still dies at once, the terminal handed back first.
constexpr int kEndSignals[] = {SIGQUIT};
constexpr int kEndSignalCount = sizeof(kEndSignals) / sizeof(kEndSignals[0]);

struct Console {
  int fd = -1;
  termios saved{};
  KeyDecoder decoder;
  TerminalPainter painter;
  std::string backlog;  // bytes the terminal has not taken yet
  uint64_t drawn_generation = 0;
  bool need_paint = true;
  int64_t last_paint_ms = -kFrameMs;
  int64_t last_byte_ms = 0;
  bool started = false;
  bool stopped = false;
  bool lost = false;  // a drawn terminal went away
  bool held = false;  // nothing drawn yet: the terminal may be the caller's
  struct sigaction old_end[kEndSignalCount] = {};
  bool end_installed[kEndSignalCount] = {};
  struct sigaction old_winch = {};
};

// The one console of the process.
Console& C();

// Set by the resize handler; the next paint reads the size again.
extern volatile sig_atomic_t g_resized;

// The terminal's rows and columns, 0 when it does not tell.
void ReadSize(Console& c, int* rows, int* columns);
// Gives the terminal up: the session goes on headless.
void ReleaseTerminal(Console& c);
// The terminal went away (hung up, closed).
void LoseTerminal(Console& c);
// Writes what the terminal takes now; a backlog far behind becomes a redraw.
void WriteBacklog(Console& c);
// Draws what changed in the model, at most once a frame unless `now`.
void Paint(Console& c, bool now);
// The sysop notes held while the console was drawn, to standard error now.
void WriteHeldNotes();

}  // namespace console_detail
}  // namespace orv
