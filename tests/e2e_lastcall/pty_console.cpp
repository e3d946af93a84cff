/*
 * Plays the person at the door's local console: a background thread drains the master side of a
 * pseudo terminal and types the given keys once the drawing stops. Start joins the previous thread
 * before launching a new one, and the destructor joins it before closing the descriptors that it
 * polls.
 */
#include "tests/e2e_lastcall/pty_console.h"

#include "tests/support/pty.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace orv::test {
namespace {

// The door draws in bursts; this long without output means it waits.
constexpr int kQuietMs = 250;

}  // namespace

PtyConsole::PtyConsole() {
  PtyPair pty;
  if (!OpenPtyPair(25, 80, &pty)) return;
  master_ = pty.master;
  slave_ = pty.slave;
  path_ = pty.slave_path;
  termios raw{};
  tcgetattr(slave_, &raw);
  cfmakeraw(&raw);
  tcsetattr(slave_, TCSANOW, &raw);
}

PtyConsole::~PtyConsole() {
  Stop();
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
}

void PtyConsole::Start(const std::string& keys) {
  Stop();
  // Stop leaves the flag true, so without this reset the new thread would end at once.
  stop_ = false;
  pump_ = std::thread(&PtyConsole::Pump, this, keys);
}

void PtyConsole::Stop() {
  stop_ = true;
  if (pump_.joinable()) pump_.join();
}

void PtyConsole::Pump(std::string keys) {
  using Clock = std::chrono::steady_clock;
  bool drawn = false;
  auto last_output = Clock::now();
  while (!stop_) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, 20) > 0 && (p.revents & POLLIN)) {
      char buffer[4096];
      if (read(master_, buffer, sizeof buffer) > 0) {
        drawn = true;
        last_output = Clock::now();
      }
      // Output still arriving postpones the typing; the keys go out only after a poll that found
      // nothing to read.
      continue;
    }
    const auto quiet =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - last_output);
    if (drawn && !keys.empty() && quiet.count() >= kQuietMs) {
      if (write(master_, keys.data(), keys.size()) > 0) keys.clear();
    }
  }
}

}  // namespace orv::test
