#include "orvane/platform/console/console.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "orvane/platform/console/key_decoder.h"
#include "orvane/platform/console/screen.h"
#include "orvane/platform/console/terminal_draw.h"
#include "orvane/util/clock.h"
#include "orvane/util/cp437.h"

namespace orv {
namespace {

constexpr int64_t kFrameMs = 30;         // at most one frame this often while the door writes
constexpr int64_t kEscWaitMs = 40;       // a lone ESC: no more bytes within this time
constexpr size_t kMaxQueuedKeys = 4096;  // beyond this the rest waits in the terminal
constexpr size_t kMaxBacklog = 1 << 20;  // a terminal this far behind gets a full redraw later
constexpr int kStopDrainMs = 1000;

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
  struct sigaction old_end[kEndSignalCount] = {};
  bool end_installed[kEndSignalCount] = {};
  struct sigaction old_winch = {};
};

Console& C() {
  static Console c;
  return c;
}

std::deque<uint8_t>& Queue() {
  static std::deque<uint8_t> q;
  return q;
}

// What the signal handlers may touch.
volatile sig_atomic_t g_resized = 0;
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
    if (c.end_installed[i]) sigaction(kEndSignals[i], &c.old_end[i], nullptr);
    c.end_installed[i] = false;
  }
  sigaction(SIGWINCH, &c.old_winch, nullptr);
}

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

void WriteBacklog(Console& c) {
  while (c.fd >= 0 && !c.backlog.empty()) {
    const ssize_t n = write(c.fd, c.backlog.data(), c.backlog.size());
    if (n > 0) {
      c.backlog.erase(0, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      break;
    } else {
      LoseTerminal(c);
    }
  }
  if (c.backlog.size() > kMaxBacklog) {
    // The model is the truth: drop what is stale and redraw when it catches up.
    c.backlog.clear();
    c.painter.Invalidate();
    c.need_paint = true;
  }
}

void Paint(Console& c, bool now) {
  if (c.fd < 0) return;
  WriteBacklog(c);
  if (g_resized) {
    g_resized = 0;
    int rows = 0, columns = 0;
    ReadSize(c, &rows, &columns);
    c.painter.SetSize(rows, columns);
    c.painter.Invalidate();
    c.need_paint = true;
  }
  const TextScreen& screen = Screen();
  if (!c.need_paint && screen.Generation() == c.drawn_generation) return;
  const int64_t t = MonotonicMs();
  if (!now && (!c.backlog.empty() || t - c.last_paint_ms < kFrameMs)) return;
  c.painter.Paint(screen, &c.backlog);
  c.drawn_generation = screen.Generation();
  c.need_paint = false;
  c.last_paint_ms = t;
  WriteBacklog(c);
}

bool OpenTerminal(Console& c) {
  const char* setting = std::getenv("ORVANE_CONSOLE");
  const bool explicit_path =
      setting != nullptr && *setting != '\0' && std::strcmp(setting, "tty") != 0;
  if (setting != nullptr && std::strcmp(setting, "none") == 0) return false;
  const char* path = explicit_path ? setting : "/dev/tty";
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
  if (c.fd >= 0) Paint(c, true);
}

bool ConsoleDrawn() {
  return C().fd >= 0;
}

bool ConsoleLost() {
  return C().lost;
}

void ConsoleRefresh() {
  Paint(C(), false);
}

void ConsoleFlush() {
  Paint(C(), true);
}

void ConsolePump() {
  Console& c = C();
  if (c.fd < 0) return;
  std::string keys;
  uint8_t buf[512];
  while (c.fd >= 0 && Queue().size() + keys.size() < kMaxQueuedKeys) {
    const ssize_t n = read(c.fd, buf, sizeof buf);
    if (n > 0) {
      for (ssize_t i = 0; i < n; ++i) c.decoder.Feed(buf[i], &keys);
      c.last_byte_ms = MonotonicMs();
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      break;
    } else {
      LoseTerminal(c);  // end of file or an error: the terminal hung up
    }
  }
  if (c.decoder.Pending() && MonotonicMs() - c.last_byte_ms >= kEscWaitMs) c.decoder.Flush(&keys);
  for (char k : keys) Queue().push_back(static_cast<uint8_t>(k));
}

bool ConsoleKeyPressed() {
  ConsolePump();
  // A key test is the door polling for input: a good moment to draw.
  ConsoleRefresh();
  return !Queue().empty();
}

int ConsolePeekKey(size_t index) {
  ConsolePump();
  return index < Queue().size() ? Queue()[index] : -1;
}

uint8_t ConsoleReadKey() {
  Console& c = C();
  while (true) {
    ConsolePump();
    if (!Queue().empty()) {
      const uint8_t k = Queue().front();
      Queue().pop_front();
      return k;
    }
    // Headless there is nothing to wait for; callers test for a key first.
    if (c.fd < 0) return 0;
    ConsoleFlush();
    if (c.fd < 0) return 0;
    int timeout = -1;
    if (c.decoder.Pending()) {
      timeout = static_cast<int>(kEscWaitMs - (MonotonicMs() - c.last_byte_ms));
      if (timeout < 0) timeout = 0;
    }
    pollfd p{c.fd, static_cast<short>(POLLIN | (c.backlog.empty() ? 0 : POLLOUT)), 0};
    const int r = poll(&p, 1, timeout);
    if (r > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) && !(p.revents & POLLIN)) {
      LoseTerminal(c);
    }
    // A signal (a resize) cut the wait short: the next pass redraws and waits again.
  }
}

int ConsolePollFd() {
  return C().fd;
}

void ConsoleInjectKeys(std::string_view pc_keys) {
  for (char c : pc_keys) Queue().push_back(static_cast<uint8_t>(c));
}

void ConsoleBell() {
  Console& c = C();
  if (c.fd < 0) return;
  c.backlog.push_back('\a');
  WriteBacklog(c);
}

void ConsoleEcho(const Text& line) {
  if (ConsoleDrawn()) return;
  std::string out;
  for (int i = 0; i < line.Length(); ++i) AppendCp437AsUtf8(line.Byte(i), &out);
  out += '\n';
  std::fwrite(out.data(), 1, out.size(), stderr);
}

namespace {
std::string& HeldNotes() {
  static std::string notes;
  return notes;
}
void WriteHeldNotes() {
  std::string& notes = HeldNotes();
  if (notes.empty()) return;
  std::fwrite(notes.data(), 1, notes.size(), stderr);
  std::fflush(stderr);
  notes.clear();
}
}  // namespace

void SysopNote(std::string_view line) {
  std::string& notes = HeldNotes();
  notes.append(line);
  notes += '\n';
  // Written over the drawn screen it would spoil the sysop's view.
  if (ConsoleDrawn() && isatty(2)) return;
  WriteHeldNotes();
}

void LocalMessageLine(const Text& line) {
  Screen().WriteLn(line);
  ConsoleEcho(line);
}

void WriteScreenDump(const char* path) {
  FILE* f = std::fopen(path, "wb");
  if (f == nullptr) return;
  const TextScreen& s = Screen();
  std::string out;
  for (int row = 1; row <= s.Rows(); ++row) {
    for (int col = 1; col <= TextScreen::kColumns; ++col)
      AppendCp437AsUtf8(s.CharAt(col, row), &out);
    out += '\n';
  }
  out += '\n';
  static const char* hex = "0123456789ABCDEF";
  for (int row = 1; row <= s.Rows(); ++row) {
    for (int col = 1; col <= TextScreen::kColumns; ++col) {
      uint8_t a = s.AttrAt(col, row);
      out += hex[a >> 4];
      out += hex[a & 15];
    }
    out += '\n';
  }
  std::fwrite(out.data(), 1, out.size(), f);
  std::fclose(f);
}

void ConsoleStop() {
  Console& c = C();
  if (c.stopped) return;
  c.stopped = true;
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
