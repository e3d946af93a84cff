// The line's input: what the descriptor holds, taken without waiting and
// decoded as the options say, then read a byte at a time.
#include "orvane/platform/line/line_backend.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "orvane/platform/dos/process.h"

namespace orv {

void Line::Pump() {
  std::lock_guard<std::mutex> lock(mu_);
  if (lost_) return;
  // SIGHUP on the terminal this line is: the caller hung up.
  if (is_tty_ && HangupSignalled() && (in_fd_ == STDIN_FILENO || tcgetsid(in_fd_) == getsid(0))) {
    LoseLocked();
    return;
  }
  char buf[4096];
  for (int round = 0; round < 8; ++round) {
    // A socket answers a read at once, so only other descriptors are asked
    // first whether a read would wait.
    if (!in_socket_) {
      pollfd p{in_fd_, POLLIN, 0};
      int r = poll(&p, 1, 0);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return;
      if (p.revents & POLLNVAL) {
        LoseLocked();
        return;
      }
    }
    ssize_t n =
        in_socket_ ? recv(in_fd_, buf, sizeof buf, MSG_DONTWAIT) : read(in_fd_, buf, sizeof buf);
    if (n < 0 && (errno == EINTR)) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) {
      LoseLocked();
      return;
    }
    if (in_pos_ > kInputLimit) {
      in_.erase(0, in_pos_);
      in_pos_ = 0;
    }
    std::string decoded;
    std::string* out = (telnet_ || utf8_) ? &decoded : &in_;
    for (ssize_t i = 0; i < n; ++i) {
      const uint8_t b = static_cast<uint8_t>(buf[i]);
      if (!telnet_ && !utf8_) {
        out->push_back(static_cast<char>(b));
      } else if (telnet_ && utf8_) {
        std::string t;
        telnet_in_.Feed(b, &t);
        for (char c : t) utf8_in_.Feed(static_cast<uint8_t>(c), &decoded);
      } else if (telnet_) {
        telnet_in_.Feed(b, &decoded);
      } else {
        utf8_in_.Feed(b, &decoded);
      }
    }
    if (out == &decoded) in_ += decoded;
    if (in_.size() - in_pos_ > kInputLimit) in_.resize(in_pos_ + kInputLimit);
    CountInput();
  }
}

void Line::WaitReadable(int timeout_ms) {
  const int fd = PollFd();
  pollfd p{fd, POLLIN, 0};
  if (fd < 0) {
    poll(nullptr, 0, timeout_ms);
    return;
  }
  poll(&p, 1, timeout_ms);
}

int Line::PeekByte() {
  std::lock_guard<std::mutex> lock(mu_);
  if (in_pos_ >= in_.size()) return -1;
  return static_cast<uint8_t>(in_[in_pos_]);
}

int Line::ReadByte() {
  std::lock_guard<std::mutex> lock(mu_);
  if (in_pos_ >= in_.size()) return -1;
  const int b = static_cast<uint8_t>(in_[in_pos_++]);
  if (in_pos_ == in_.size()) {
    in_.clear();
    in_pos_ = 0;
  }
  CountInput();
  return b;
}

}  // namespace orv
