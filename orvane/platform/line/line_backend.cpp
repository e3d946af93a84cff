#include "orvane/platform/line/line_backend.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "orvane/platform/line/output_wait.h"
#include "orvane/platform/dos/process.h"
#include "orvane/util/clock.h"

namespace orv {
namespace {

constexpr uint8_t kIac = 255, kWill = 251, kEcho = 1, kSuppressGoAhead = 3;

bool IsSocket(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

speed_t SpeedFor(int rate) {
  switch (rate) {
    case 300:
      return B300;
    case 600:
      return B600;
    case 1200:
      return B1200;
    case 2400:
      return B2400;
    case 4800:
      return B4800;
    case 9600:
      return B9600;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    case 57600:
      return B57600;
    case 115200:
      return B115200;
    default:
      return B0;
  }
}

// A far end that never answers would hold the door (and the caller) for
// minutes of the system's retries; the door gives up after this long.
constexpr int kConnectLimitMs = 10000;

// connect() bounded by `limit_ms`; false with errno set when it failed or
// ETIMEDOUT when no answer came in time.
bool ConnectWithin(int fd, const sockaddr* addr, socklen_t len, int limit_ms) {
  const int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  bool done = connect(fd, addr, len) == 0;
  if (!done && errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    int rc;
    do {
      rc = poll(&p, 1, limit_ms);
    } while (rc < 0 && errno == EINTR);
    if (rc == 0) {
      errno = ETIMEDOUT;
    } else if (rc > 0) {
      int error = 0;
      socklen_t size = sizeof error;
      getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
      done = error == 0;
      errno = error;
    }
  }
  const int saved = errno;
  fcntl(fd, F_SETFL, flags);
  errno = saved;
  return done;
}

int ConnectTcp(const std::string& host, const std::string& port, std::string* why) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  int rc = getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
  if (rc != 0) {
    *why = std::string("cannot resolve ") + host + ": " + gai_strerror(rc);
    return -1;
  }
  int fd = -1;
  int last_errno = 0;
  // One limit for all the addresses the name has.
  const int64_t end = MonotonicMs() + kConnectLimitMs;
  for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
    const int64_t left = end - MonotonicMs();
    if (left <= 0) {
      last_errno = ETIMEDOUT;
      break;
    }
    fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    if (!ConnectWithin(fd, a->ai_addr, a->ai_addrlen, static_cast<int>(left))) {
      last_errno = errno;
      close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  if (fd < 0) {
    *why = "cannot connect to " + host + ":" + port + ": " +
           (last_errno == ETIMEDOUT
                ? "no answer within " + std::to_string(kConnectLimitMs / 1000) + " s"
                : std::string(std::strerror(last_errno)));
  }
  return fd;
}

}  // namespace

Line::Line(int in_fd, int out_fd, bool owns, bool telnet, bool utf8)
    : in_fd_(in_fd),
      out_fd_(out_fd),
      owns_(owns),
      telnet_(telnet),
      utf8_(utf8),
      encoded_(telnet || utf8),
      ring_(new char[kRingBytes]) {
  // A caller who hangs up must never take the door down with a signal.
  std::signal(SIGPIPE, SIG_IGN);
  in_socket_ = IsSocket(in_fd_);
  out_socket_ = IsSocket(out_fd_);
  is_tty_ = isatty(in_fd_) != 0;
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

void Line::PrepareTty() {
  if (tcgetattr(in_fd_, &saved_termios_) == 0) {
    saved_termios_valid_ = true;
    termios t = saved_termios_;
    cfmakeraw(&t);
    t.c_cflag |= CREAD;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    tcsetattr(in_fd_, TCSANOW, &t);
  }
  int bits = 0;
  // A pty has no modem lines; a serial device does.
  modem_lines_ = ioctl(in_fd_, TIOCMGET, &bits) == 0;
}

// Under out_mu_, or under mu_ before any output can be queued again.
void Line::LoseLocked() {
  lost_ = true;
  out_tail_.store(out_head_.load(std::memory_order_acquire), std::memory_order_release);
}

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

// The slow way: an empty ring (its age starts), a full block, a lost line,
// or a byte that encodes as more than one.
void Line::SendEncoded(uint8_t byte) {
  if (lost_.load(std::memory_order_relaxed)) return;
  if (utf8_) {
    if (byte < 0x80) {
      const char c = static_cast<char>(byte);
      Queue(&c, 1);
    } else {
      std::string enc;
      Utf8Encode(byte, &enc);  // UTF-8 never holds a 255, so telnet needs no doubling here
      Queue(enc.data(), enc.size());
    }
    if (clear_screen_.Feed(byte)) Queue("\x1B[H", 3);  // UTF-8 terminals do not home on it
  } else if (telnet_ && byte == kIac) {
    std::string enc;
    TelnetEncode(byte, &enc);
    Queue(enc.data(), enc.size());
  } else {
    const char c = static_cast<char>(byte);
    Queue(&c, 1);
  }
}

// Only the sending flow queues, so head is ours; tail only grows meanwhile.
void Line::Queue(const char* bytes, size_t n) {
  const uint64_t head = out_head_.load(std::memory_order_relaxed);
  uint64_t tail = out_tail_.load(std::memory_order_acquire);
  if (head == tail) out_since_ms_.store(MonotonicMs(), std::memory_order_relaxed);
  if (head + n - tail > kRingBytes) {
    Flush();
    if (lost_.load(std::memory_order_relaxed)) return;
    tail = out_tail_.load(std::memory_order_acquire);
    // Inside the output-wait hook nothing waits: what finds no room is lost.
    if (head + n - tail > kRingBytes) return;
  }
  for (size_t i = 0; i < n; ++i) ring_[(head + i) % kRingBytes] = bytes[i];
  out_head_.store(head + n, std::memory_order_release);
  if (head + n - tail >= kOutputBlock) Flush();
}

void Line::Flush() {
  while (OutputPending()) {
    {
      std::lock_guard<std::mutex> lock(out_mu_);
      if (WriteOutLocked()) return;
    }
    // The peer takes nothing now. A caller who stopped reading must not hold
    // an end signal off, and a write inside the hook must not wait again.
    if (PendingEndSignal() != 0 || InOutputWaitHook()) return;
    // Waited unlocked, so that the hook may write and hang up.
    WaitWritable(kOutputWaitHookMs);
    RunOutputWaitHook();
  }
}

void Line::FlushReady() {
  std::unique_lock<std::mutex> lock(out_mu_, std::try_to_lock);
  if (lock.owns_lock()) WriteOutLocked();
}

void Line::WaitWritable(int ms) {
  if (lost_) return;
  pollfd p{out_fd_, POLLOUT, 0};
  poll(&p, 1, ms);
}

bool Line::WriteOutLocked() {
  for (;;) {
    const uint64_t head = out_head_.load(std::memory_order_acquire);
    const uint64_t tail = out_tail_.load(std::memory_order_relaxed);
    if (tail == head || lost_) break;
    // One contiguous stretch of the ring at a time.
    const size_t at = static_cast<size_t>(tail % kRingBytes);
    size_t want = static_cast<size_t>(head - tail);
    if (want > kRingBytes - at) want = kRingBytes - at;
    const char* data = ring_.get() + at;
    ssize_t n;
    if (out_socket_) {
      n = send(out_fd_, data, want, MSG_DONTWAIT | MSG_NOSIGNAL);
    } else {
      // Blocking pipes and ttys: write only what poll says has room.
      pollfd p{out_fd_, POLLOUT, 0};
      int r = poll(&p, 1, 0);
      if (r > 0 && (p.revents & (POLLERR | POLLNVAL))) {
        LoseLocked();
        break;
      }
      if (r > 0 && (p.revents & POLLOUT)) {
        n = write(out_fd_, data, want < 256 ? want : 256);
      } else if (r > 0 && (p.revents & POLLHUP)) {
        LoseLocked();
        break;
      } else {
        n = -1;
        errno = EAGAIN;
      }
    }
    if (n > 0) {
      out_tail_.store(tail + static_cast<uint64_t>(n), std::memory_order_release);
      stalled_since_ms_ = -1;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const int64_t now = MonotonicMs();
      if (stalled_since_ms_ < 0) stalled_since_ms_ = now;
      if (now - stalled_since_ms_ < kStallLimitMs) return false;
    }
    LoseLocked();  // EPIPE, ECONNRESET, EIO, or a peer that took nothing for too long
    break;
  }
  stalled_since_ms_ = -1;
  if (lost_) LoseLocked();
  return true;
}

int64_t Line::OutputAgeMs() {
  if (!OutputPending()) return 0;
  return MonotonicMs() - out_since_ms_.load(std::memory_order_relaxed);
}

// The modem lines as last read; read again once the last read is old. A
// failed read counts as no line up.
int Line::ModemBits() {
  const int64_t now = MonotonicMs();
  const int64_t last = modem_read_ms_.load(std::memory_order_relaxed);
  if (last == INT64_MIN || now - last >= kModemRefreshMs) {
    int bits = 0;
    if (ioctl(in_fd_, TIOCMGET, &bits) != 0) bits = 0;
    modem_bits_.store(bits, std::memory_order_relaxed);
    modem_read_ms_.store(now, std::memory_order_relaxed);
  }
  return modem_bits_.load(std::memory_order_relaxed);
}

void Line::SetDtr(bool raise) {
  // What was sent goes before the line changes (a hang-up's last words).
  Flush();
  std::lock_guard<std::mutex> lock(mu_);
  std::lock_guard<std::mutex> out_lock(out_mu_);
  if (modem_lines_) {
    int bit = TIOCM_DTR;
    ioctl(in_fd_, raise ? TIOCMBIS : TIOCMBIC, &bit);
    modem_read_ms_.store(INT64_MIN, std::memory_order_relaxed);  // the carrier may follow
    return;
  }
  if (raise || lost_) return;
  // Hang up the connection but keep the descriptor numbers taken, so nothing
  // opened later lands on them while another thread may still poll them.
  if (in_socket_) shutdown(in_fd_, SHUT_RDWR);
  if (out_socket_ && out_fd_ != in_fd_) shutdown(out_fd_, SHUT_RDWR);
  int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null_fd >= 0) {
    if (!in_socket_) dup2(null_fd, in_fd_);
    if (!out_socket_ && out_fd_ != in_fd_) dup2(null_fd, out_fd_);
    close(null_fd);
  }
  LoseLocked();
}

void Line::SetRts(bool raise) {
  if (!modem_lines_) return;
  int bit = TIOCM_RTS;
  ioctl(in_fd_, raise ? TIOCMBIS : TIOCMBIC, &bit);
  modem_read_ms_.store(INT64_MIN, std::memory_order_relaxed);
}

void Line::SetParams(int rate, int data_bits, char parity, int stop_bits) {
  if (!is_tty_) return;
  std::lock_guard<std::mutex> lock(mu_);
  termios t{};
  if (tcgetattr(in_fd_, &t) != 0) return;
  const speed_t speed = SpeedFor(rate);
  if (speed != B0) cfsetspeed(&t, speed);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB);
  t.c_cflag |= data_bits == 5 ? CS5 : data_bits == 6 ? CS6 : data_bits == 7 ? CS7 : CS8;
  if (parity == 'E' || parity == 'e') t.c_cflag |= PARENB;
  if (parity == 'O' || parity == 'o') t.c_cflag |= PARENB | PARODD;
  if (stop_bits == 2) t.c_cflag |= CSTOPB;
  tcsetattr(in_fd_, TCSADRAIN, &t);
}

int Line::PollFd() const {
  return lost_ ? -1 : in_fd_;
}

}  // namespace orv
