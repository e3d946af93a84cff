// Shared pieces of the line tests: a socket pair standing for the caller's
// side, and a bounded wait for work another thread does.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace orv::test {

// Both ends of a connected stream socket pair; `door` goes to the line.
struct SocketPair {
  int door = -1;
  int caller = -1;
  SocketPair() {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0) {
      door = fds[0];
      caller = fds[1];
    }
  }
  ~SocketPair() {
    if (caller >= 0) close(caller);
  }
  void Send(const std::string& bytes) const {
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = write(caller, bytes.data() + done, bytes.size() - done);
      if (n <= 0) return;
      done += static_cast<size_t>(n);
    }
  }
  // Whatever arrives within `ms` of quiet.
  std::string Receive(int ms = 200) const {
    std::string got;
    char buf[4096];
    for (;;) {
      pollfd p{caller, POLLIN, 0};
      if (poll(&p, 1, ms) <= 0) return got;
      ssize_t n = read(caller, buf, sizeof buf);
      if (n <= 0) return got;
      got.append(buf, static_cast<size_t>(n));
    }
  }
  bool PeerClosed(int ms = 2000) const {
    char b;
    pollfd p{caller, POLLIN, 0};
    return poll(&p, 1, ms) > 0 && read(caller, &b, 1) == 0;
  }
  void CloseCaller() {
    close(caller);
    caller = -1;
  }
};

// Waits for `done` up to a generous limit; false when it never came.
inline bool Eventually(const std::function<bool()>& done, int limit_ms = 5000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

}  // namespace orv::test
