// Reading the sysop's keys: terminal bytes decoded into PC keys and queued.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <string>

#include "orvane/platform/console/console.h"
#include "orvane/platform/console/console_internal.h"
#include "orvane/util/clock.h"

namespace orv {

using namespace console_detail;

namespace {

constexpr int64_t kEscWaitMs = 40;       // a lone ESC: no more bytes within this time
constexpr size_t kMaxQueuedKeys = 4096;  // beyond this the rest waits in the terminal

std::deque<uint8_t>& Queue() {
  static std::deque<uint8_t> q;
  return q;
}

}  // namespace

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

}  // namespace orv
