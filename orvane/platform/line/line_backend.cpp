#include "orvane/platform/line/line_backend.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "orvane/platform/line/output_wait.h"
#include "orvane/platform/line/tcp_connect_internal.h"

namespace orv {
namespace {

constexpr uint8_t kIac = 255, kWill = 251, kEcho = 1, kSuppressGoAhead = 3;

bool IsSocket(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

// A descriptor of our own for writing `fd` without waiting, -1 when `fd` is
// non-blocking already, is neither a pipe nor a device, or cannot be opened
// again. Opened anew, so the non-blocking mode is not shared with the board.
int OwnNonBlockingWriter(int fd, bool* nonblocking) {
  struct stat st {};
  const int flags = fcntl(fd, F_GETFL);
  *nonblocking = false;
  if (flags < 0 || fstat(fd, &st) != 0) return -1;
  if ((flags & O_NONBLOCK) || S_ISREG(st.st_mode)) {
    *nonblocking = true;  // a file never makes a write wait
    return -1;
  }
  if (!S_ISFIFO(st.st_mode) && !S_ISCHR(st.st_mode)) return -1;
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  const int own = open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  *nonblocking = own >= 0;
  return own;
}

}  // namespace

Line::Line(int in_fd, int out_fd, bool owns, bool telnet, bool utf8)
    : in_fd_(in_fd),
      out_fd_(out_fd),
      owns_(owns),
      telnet_(telnet),
      utf8_(utf8),
      encoded_(telnet || utf8) {
  // A caller who hangs up must never take the door down with a signal.
  std::signal(SIGPIPE, SIG_IGN);
  in_socket_ = IsSocket(in_fd_);
  out_socket_ = IsSocket(out_fd_);
  if (!out_socket_) own_writer_fd_ = OwnNonBlockingWriter(out_fd_, &out_nonblocking_);
  is_tty_ = isatty(in_fd_) != 0;
  // A terminal keeps the small block: larger writes gain it nothing, as
  // the kernel takes a terminal's output in small pieces anyway.
  if (out_socket_ || (out_nonblocking_ && !isatty(out_fd_))) block_ = kStreamBlock;
  ring_mask_ = 2 * block_ - 1;
  ring_.reset(new char[2 * block_]);
  if (is_tty_) PrepareTty();
  if (telnet_) {
    // Character at a time, and the door does the echo: without this a telnet
    // client edits lines locally and echoes every key twice.
    const char offer[] = {static_cast<char>(kIac),  static_cast<char>(kWill),
                          static_cast<char>(kEcho), static_cast<char>(kIac),
                          static_cast<char>(kWill), static_cast<char>(kSuppressGoAhead)};
    Queue(offer, sizeof offer);
  }
}

Line::~Line() {
  {
    // No hook here: the door that queued this is ending.
    std::lock_guard<std::mutex> lock(out_mu_);
    while (!WriteOutLocked()) WaitWritable(kOutputWaitHookMs);
    if (saved_termios_valid_) tcsetattr(in_fd_, TCSANOW, &saved_termios_);
  }
  if (own_writer_fd_ >= 0) close(own_writer_fd_);
  if (owns_) {
    close(in_fd_);
    if (out_fd_ != in_fd_) close(out_fd_);
  }
}

std::unique_ptr<Line> Line::Open(const LineSetting& s, std::string* why) {
  switch (s.kind) {
    case LineKind::kStdio:
      return std::unique_ptr<Line>(new Line(0, 1, false, s.telnet, s.utf8));
    case LineKind::kFd:
      if (fcntl(s.fd, F_GETFD) < 0) {
        *why = "descriptor " + std::to_string(s.fd) + " is not open";
        return nullptr;
      }
      return std::unique_ptr<Line>(new Line(s.fd, s.fd, false, s.telnet, s.utf8));
    case LineKind::kTty: {
      int fd = open(s.path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) {
        *why = "cannot open " + s.path + ": " + std::strerror(errno);
        return nullptr;
      }
      if (!isatty(fd)) {
        close(fd);
        *why = s.path + " is not a terminal device";
        return nullptr;
      }
      return std::unique_ptr<Line>(new Line(fd, fd, true, false, s.utf8));
    }
    case LineKind::kTcp: {
      int fd = ConnectTcp(s.host, s.port, why);
      if (fd < 0) return nullptr;
      return std::unique_ptr<Line>(new Line(fd, fd, true, s.telnet, s.utf8));
    }
  }
  return nullptr;
}

std::unique_ptr<Line> Line::FromFd(int fd, bool telnet, bool utf8, bool owns) {
  return std::unique_ptr<Line>(new Line(fd, fd, owns, telnet, utf8));
}

// Under out_mu_, or under mu_ before any output can be queued again.
void Line::LoseLocked() {
  lost_ = true;
  modem_byte_.store(kModemCts, std::memory_order_relaxed);
  out_tail_.store(out_head_.load(std::memory_order_acquire));
  send_limit_.store(0);
}

int Line::PollFd() const {
  return lost_ ? -1 : in_fd_;
}

}  // namespace orv
