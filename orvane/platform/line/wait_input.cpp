#include "orvane/platform/line/wait_input.h"

#include <poll.h>

#include "orvane/platform/line/lines.h"
#include "orvane/platform/dos/process.h"

namespace orv {

void WaitForInput(int fd_a, int fd_b, int timeout_ms) {
  // What was sent goes out before the door sleeps.
  LinesFlushAll();
  if (timeout_ms < 0) timeout_ms = 0;
  pollfd fds[3];
  nfds_t n = 0;
  if (fd_a >= 0) fds[n++] = {fd_a, POLLIN, 0};
  if (fd_b >= 0 && fd_b != fd_a) fds[n++] = {fd_b, POLLIN, 0};
  // A signal ends the sleep even when it came just before it began.
  const int wake = SignalWakeFd();
  if (wake >= 0) fds[n++] = {wake, POLLIN, 0};
  if (poll(n ? fds : nullptr, n, timeout_ms) <= 0) return;
  for (nfds_t i = 0; i < n; ++i) {
    if (fds[i].fd == wake && (fds[i].revents & POLLIN)) {
      DrainSignalWake();
      return;
    }
    if (fds[i].revents & POLLIN) return;
  }
  // Only a hung-up or broken descriptor woke us: it stays that way, so waiting
  // on it again would spin. Sleep the time out instead.
  poll(nullptr, 0, timeout_ms);
}

}  // namespace orv
