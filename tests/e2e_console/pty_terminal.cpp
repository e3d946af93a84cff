/*
 * Gives a test the far end of a terminal: it collects what a program draws and types keys back.
 * The constructor opens the pair, WaitFor and Type both use Drain to empty the master into drawn_,
 * and Close gives up both ends. After a failed open or a Close, master_ is -1 and no terminal I/O
 * is done.
 */
#include "tests/e2e_console/pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "tests/support/pty.h"

namespace orv::test {

PtyTerminal::PtyTerminal(int rows, int columns) {
  PtyPair pty;
  if (!OpenPtyPair(rows, columns, &pty)) return;
  master_ = pty.master;
  slave_ = pty.slave;
  slave_path_ = pty.slave_path;
  // Without O_NONBLOCK the read loop in Drain would hang once the pending output ran out.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyTerminal::~PtyTerminal() {
  Close();
}

void PtyTerminal::Close() {
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
  slave_ = master_ = -1;
}

void PtyTerminal::Type(const std::string& keys) {
  if (master_ < 0) return;
  size_t done = 0;
  while (done < keys.size()) {
    const ssize_t n = write(master_, keys.data() + done, keys.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else {
      Drain(5);
    }
  }
}

void PtyTerminal::Drain(int ms) {
  if (master_ < 0) {
    poll(nullptr, 0, ms);
    return;
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    char buf[8192];
    ssize_t n;
    while ((n = read(master_, buf, sizeof buf)) > 0) drawn_.append(buf, static_cast<size_t>(n));
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          end - std::chrono::steady_clock::now())
                          .count();
    // Tested after the read, so Drain(0) still collects what is already waiting.
    if (left <= 0) return;
    pollfd p{master_, POLLIN, 0};
    poll(&p, 1, static_cast<int>(left));
  }
}

bool PtyTerminal::WaitFor(const std::string& needle, int timeout_ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  // The search covers drawn_ from its start, so text drawn earlier counts too.
  while (drawn_.find(needle) == std::string::npos) {
    if (std::chrono::steady_clock::now() >= end) return false;
    Drain(20);
  }
  return true;
}

}  // namespace orv::test
