#include "orvane/platform/console/console.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "orvane/platform/console/console_internal.h"
#include "orvane/platform/console/screen.h"
#include "orvane/util/clock.h"

namespace orv {

using namespace console_detail;

namespace {

constexpr int kStopDrainMs = 1000;

}  // namespace

namespace console_detail {

Console& C() {
  static Console c;
  return c;
}

// What the signal handlers may touch.
volatile sig_atomic_t g_resized = 0;

}  // namespace console_detail

namespace {

// ConsoleDieOfSignal restores the terminal from these two copies, and leaves it alone while the
// descriptor is -1.
volatile sig_atomic_t g_signal_fd = -1;
termios g_signal_termios{};

void OnResize(int) {
  g_resized = 1;
}

}  // namespace

// Killed from outside: hand the terminal back as it was, then die of the
// signal as we would have without the handler. Only async-signal-safe calls.
void ConsoleDieOfSignal(int sig) {
  const int fd = g_signal_fd;
  if (fd >= 0) {
    static const char kReset[] = "\x1b[0m\x1b[?25h\x1b[?7h\r\n";
    ssize_t ignored = write(fd, kReset, sizeof(kReset) - 1);
    (void)ignored;
    tcsetattr(fd, TCSANOW, &g_signal_termios);
  }
  // The default action must be back before the raise. When this runs as the handler, the signal is
  // blocked, so the raised one ends the process once the handler returns.
  signal(sig, SIG_DFL);
  raise(sig);
}

namespace {

void InstallSignals(Console& c) {
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = ConsoleDieOfSignal;
  for (int i = 0; i < kEndSignalCount; ++i) {
    struct sigaction old {};
    sigaction(kEndSignals[i], nullptr, &old);
    // A handler someone else put there stays theirs.
    if (old.sa_handler != SIG_DFL) continue;
    c.old_end[i] = old;
    c.end_installed[i] = sigaction(kEndSignals[i], &sa, nullptr) == 0;
  }
  struct sigaction winch {};
  sigemptyset(&winch.sa_mask);
  winch.sa_handler = OnResize;
  sigaction(SIGWINCH, &winch, &c.old_winch);
}

void RemoveSignals(Console& c) {
  for (int i = 0; i < kEndSignalCount; ++i) {
    // Entries that were left to someone else's handler have no saved action in old_end, so they
    // must not be written back.
    if (c.end_installed[i]) sigaction(kEndSignals[i], &c.old_end[i], nullptr);
    c.end_installed[i] = false;
  }
  sigaction(SIGWINCH, &c.old_winch, nullptr);
}

}  // namespace

namespace console_detail {

void ReadSize(Console& c, int* rows, int* columns) {
  winsize ws{};
  *rows = *columns = 0;
  if (ioctl(c.fd, TIOCGWINSZ, &ws) == 0) {
    *rows = ws.ws_row;
    *columns = ws.ws_col;
  }
}

// Gives the terminal up: the session goes on headless.
void ReleaseTerminal(Console& c) {
  // Withdrawn before the close, so that a signal arriving in between does not write to a closed
  // descriptor.
  g_signal_fd = -1;
  RemoveSignals(c);
  close(c.fd);
  c.fd = -1;
  c.backlog.clear();
  c.decoder.Reset();
}

// The terminal went away (hung up, closed).
void LoseTerminal(Console& c) {
  ReleaseTerminal(c);
  c.lost = true;
}

}  // namespace console_detail

namespace {

// ORVANE_CONSOLE chooses the terminal: unset, empty or "tty" means /dev/tty, "none" means no
// console, and other values are taken as a path. Only a failure on such a path is reported.
bool OpenTerminal(Console& c) {
  const char* setting = std::getenv("ORVANE_CONSOLE");
  const bool explicit_path =
      setting != nullptr && *setting != '\0' && std::strcmp(setting, "tty") != 0;
  if (setting != nullptr && std::strcmp(setting, "none") == 0) return false;
  const char* path = explicit_path ? setting : "/dev/tty";
  // O_NOCTTY keeps an opened line from becoming the controlling terminal. O_NONBLOCK keeps a
  // stalled terminal from blocking the door in a write.
  c.fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (c.fd >= 0 && !isatty(c.fd)) {
    close(c.fd);
    c.fd = -1;
  }
  if (c.fd < 0) {
    if (explicit_path) std::fprintf(stderr, "Local console %s: not a terminal, none used\n", path);
    return false;
  }
  if (tcgetattr(c.fd, &c.saved) != 0) {
    close(c.fd);
    c.fd = -1;
    return false;
  }
  // Raw: every key as its bytes, Ctrl-C and Ctrl-S included, no echo.
  termios raw = c.saved;
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(c.fd, TCSANOW, &raw);
  g_signal_termios = c.saved;
  g_signal_fd = c.fd;
  return true;
}

// The process's controlling terminal, from /proc: a descriptor of /dev/tty
// stats as that node, not as the terminal behind it.
bool ControllingTerminal(dev_t* device) {
  FILE* f = std::fopen("/proc/self/stat", "re");
  if (f == nullptr) return false;
  char buf[1024];
  const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  buf[n] = '\0';
  // After the command's name: state, parent, group, session, terminal.
  const char* rest = std::strrchr(buf, ')');
  char state = 0;
  long parent = 0, group = 0, session = 0;
  unsigned long tty = 0;
  if (rest == nullptr ||
      std::sscanf(rest + 1, " %c %ld %ld %ld %lu", &state, &parent, &group, &session, &tty) != 5 ||
      tty == 0) {
    return false;
  }
  *device = static_cast<dev_t>(tty);
  return true;
}

// The terminal behind `fd`, when it is one.
bool TerminalDevice(int fd, dev_t* device) {
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode) || !isatty(fd)) return false;
  *device = st.st_rdev;
  if (st.st_rdev == makedev(5, 0)) return ControllingTerminal(device);
  return true;
}

// The default console on the terminal of the standard streams may be the
// caller's line (a board's pseudo-terminal): the first picture waits until
// the start knows, so nothing reaches the caller if it gives the console up.
bool MayBeTheCallersTerminal() {
  if (ConsoleNamed()) return false;
  return ConsoleTerminalIs(0) || ConsoleTerminalIs(1);
}

// A setting of 25 or 50 wins over the terminal's height. Otherwise 49 rows give 25 and 50 give 50;
// a height of 0, as with no terminal, gives 25.
int StartRows(int terminal_rows) {
  const char* setting = std::getenv("ORVANE_SCREEN_ROWS");
  if (setting != nullptr && std::strcmp(setting, "25") == 0) return 25;
  if (setting != nullptr && std::strcmp(setting, "50") == 0) return 50;
  return terminal_rows >= 50 ? 50 : 25;
}

// Linux console and rxvt send their F11..F20 for Shift-F1..F10.
bool TerminalSendsF11ForShiftF1() {
  const char* term = std::getenv("TERM");
  if (term == nullptr) return false;
  return std::strncmp(term, "linux", 5) == 0 || std::strncmp(term, "rxvt", 4) == 0;
}

void StopAtExit() {
  ConsoleStop();
}

}  // namespace

void ConsoleStart() {
  Console& c = C();
  if (c.started && !c.stopped) return;
  static bool at_exit = false;
  if (!at_exit) {
    at_exit = true;
    std::atexit(StopAtExit);  // a plain return from main restores the terminal too
  }
  c.started = true;
  c.stopped = false;
  c.lost = false;
  c.held = false;
  c.decoder = KeyDecoder(TerminalSendsF11ForShiftF1());
  c.painter = TerminalPainter();
  c.backlog.clear();
  c.need_paint = true;
  c.last_paint_ms = -kFrameMs;
  g_resized = 0;
  int rows = 0, columns = 0;
  if (OpenTerminal(c)) {
    ReadSize(c, &rows, &columns);
    c.painter.SetSize(rows, columns);
    InstallSignals(c);
  }
  Screen().SetMode(StartRows(rows));
  c.held = c.fd >= 0 && MayBeTheCallersTerminal();
  if (c.fd >= 0 && !c.held) Paint(c, true);
}

void ConsoleConfirm() {
  Console& c = C();
  if (!c.held) return;
  c.held = false;
  Paint(c, true);
}

bool ConsoleDrawn() {
  return C().fd >= 0;
}

bool ConsoleNamed() {
  const char* setting = std::getenv("ORVANE_CONSOLE");
  return setting != nullptr && *setting != '\0';
}

bool ConsoleTerminalIs(int fd) {
  dev_t console = 0, other = 0;
  return TerminalDevice(C().fd, &console) && TerminalDevice(fd, &other) && console == other;
}

bool ConsoleTerminalIsPath(const std::string& path) {
  // Never opened here: opening a serial device raises its DTR.
  struct stat st {};
  dev_t console = 0;
  return TerminalDevice(C().fd, &console) && stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode) &&
         st.st_rdev == console;
}

void ConsoleGiveUp() {
  Console& c = C();
  c.held = false;
  if (c.fd < 0) return;
  tcsetattr(c.fd, TCSANOW, &c.saved);
  ReleaseTerminal(c);
  WriteHeldNotes();
}

bool ConsoleLost() {
  return C().lost;
}

void ConsoleStop() {
  Console& c = C();
  if (c.stopped) return;
  c.stopped = true;
  // A start that ended before it knew whose terminal this is draws nothing.
  if (c.fd >= 0 && c.held) {
    tcsetattr(c.fd, TCSANOW, &c.saved);
    ReleaseTerminal(c);
  }
  if (c.fd >= 0) {
    c.painter.Paint(Screen(), &c.backlog);
    c.painter.Finish(&c.backlog);
    // The last screen must reach the terminal; a dead one gets a second at most.
    const int64_t until = MonotonicMs() + kStopDrainMs;
    WriteBacklog(c);
    while (c.fd >= 0 && !c.backlog.empty() && MonotonicMs() < until) {
      pollfd p{c.fd, POLLOUT, 0};
      if (poll(&p, 1, static_cast<int>(until - MonotonicMs())) <= 0) break;
      if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) break;
      WriteBacklog(c);
    }
    if (c.fd >= 0) {
      tcsetattr(c.fd, TCSANOW, &c.saved);
      ReleaseTerminal(c);
    }
  }
  WriteHeldNotes();
  const char* dump = std::getenv("ORVANE_SCREEN_DUMP");
  if (dump != nullptr && *dump != '\0') WriteScreenDump(dump);
}

}  // namespace orv
