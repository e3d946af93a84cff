// Drawing the text screen model in the sysop's terminal: frames at most so
// often, written as the terminal takes them.
#include <unistd.h>

#include <cerrno>

#include "orvane/platform/console/console.h"
#include "orvane/platform/console/console_internal.h"
#include "orvane/platform/console/screen.h"
#include "orvane/util/clock.h"

namespace orv {

using namespace console_detail;

namespace {

constexpr size_t kMaxBacklog = 1 << 20;  // a terminal this far behind gets a full redraw later

}  // namespace

namespace console_detail {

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
  if (c.fd < 0 || c.held) return;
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

}  // namespace console_detail

void ConsoleRefresh() {
  Paint(C(), false);
}

void ConsoleFlush() {
  Paint(C(), true);
}

void ConsoleBell() {
  Console& c = C();
  if (c.fd < 0) return;
  c.backlog.push_back('\a');
  WriteBacklog(c);
}

}  // namespace orv
