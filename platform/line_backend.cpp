/*
 * Carries bytes between a door and its caller over a terminal, a socket or a pair of standard
 * streams. Pump reads and decodes into an input buffer that PeekByte and ReadByte serve, so input
 * appears only after a Pump; Send encodes into an output buffer that FlushLocked empties. Both
 * buffers are guarded by one mutex, and the methods ending in Locked expect it to be held already.
 * Once a line is marked lost it stays lost: output is dropped, but input already decoded can still
 * be read.
 */
#include "platform/line_backend.h"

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

#include "util/clock.h"

namespace orv {
namespace {

constexpr uint8_t kIac = 255, kWill = 251, kEcho = 1, kSuppressGoAhead = 3;

// A failed fstat counts as no socket, which leads to plain read and write.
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
      // B0 means "no such rate" here; SetParams tests for it, since setting B0 on a terminal would
      // hang up the line.
      return B0;
  }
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
  // Each resolved address is tried in turn until one connects, so a host with an unreachable first
  // address can still be used.
  for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
    fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    if (connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
      last_errno = errno;
      close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  if (fd < 0) *why = "cannot connect to " + host + ":" + port + ": " + std::strerror(last_errno);
  return fd;
}

}  // namespace

Line::Line(int in_fd, int out_fd, bool owns, bool telnet, bool utf8)
    : in_fd_(in_fd), out_fd_(out_fd), owns_(owns), telnet_(telnet), utf8_(utf8) {
  // A caller who hangs up must never take the door down with a signal.
  std::signal(SIGPIPE, SIG_IGN);
  // Tested separately for each direction, because standard input and output may be of different
  // kinds.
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
    // Only queued here; the time stamp lets OutputAgeMs count from now, so the offer ages like any
    // other output.
    out_.assign(offer, sizeof offer);
    out_since_ms_ = MonotonicMs();
  }
}

Line::~Line() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    // The last output goes out before the terminal settings are restored and the descriptors
    // closed.
    FlushLocked();
    if (saved_termios_valid_) tcsetattr(in_fd_, TCSANOW, &saved_termios_);
  }
  if (owns_) {
    close(in_fd_);
    // With one descriptor for both directions, a second close could hit a number already reused
    // elsewhere.
    if (out_fd_ != in_fd_) close(out_fd_);
  }
}

std::unique_ptr<Line> Line::Open(const LineSetting& s, std::string* why) {
  switch (s.kind) {
    case LineKind::kStdio:
      return std::unique_ptr<Line>(new Line(0, 1, false, s.telnet, s.utf8));
    case LineKind::kFd:
      // F_GETFD changes nothing and fails on a closed descriptor, so a bad number is reported
      // before a Line is built.
      if (fcntl(s.fd, F_GETFD) < 0) {
        *why = "descriptor " + std::to_string(s.fd) + " is not open";
        return nullptr;
      }
      return std::unique_ptr<Line>(new Line(s.fd, s.fd, false, s.telnet, s.utf8));
    case LineKind::kTty: {
      // O_NONBLOCK keeps the open from waiting for carrier on a serial device, and O_NOCTTY keeps
      // the device from becoming the controlling terminal.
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
  // The saved copy is what the destructor puts back; if it cannot be read, the terminal is left as
  // it was.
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

// The caller holds mu_. Input is kept on purpose of order: bytes received before the loss are
// still delivered.
void Line::LoseLocked() {
  lost_ = true;
  out_.clear();
}

void Line::Pump() {
  std::lock_guard<std::mutex> lock(mu_);
  if (lost_) return;
  char buf[4096];
  // At most 8 reads of 4096 bytes, 32768 in all, so a caller who sends without pause cannot hold
  // the door here.
  for (int round = 0; round < 8; ++round) {
    pollfd p{in_fd_, POLLIN, 0};
    int r = poll(&p, 1, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return;
    if (p.revents & POLLNVAL) {
      LoseLocked();
      return;
    }
    ssize_t n =
        in_socket_ ? recv(in_fd_, buf, sizeof buf, MSG_DONTWAIT) : read(in_fd_, buf, sizeof buf);
    if (n < 0 && (errno == EINTR)) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    // 0 is end of file. A hang-up is noticed here rather than from poll, after the remaining bytes
    // have been read.
    if (n <= 0) {
      LoseLocked();
      return;
    }
    // ReadByte only moves in_pos_ until the buffer runs empty, so the consumed front is cut off
    // here once it exceeds the limit.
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
        // Telnet is the outer layer and is removed first; its command bytes would not be valid
        // UTF-8.
        for (char c : t) utf8_in_.Feed(static_cast<uint8_t>(c), &decoded);
      } else if (telnet_) {
        telnet_in_.Feed(b, &decoded);
      } else {
        utf8_in_.Feed(b, &decoded);
      }
    }
    if (out == &decoded) in_ += decoded;
    // The limit covers unread bytes only: with in_pos_ at 100 the buffer may hold 16484, and the
    // newest bytes are the ones dropped.
    if (in_.size() - in_pos_ > kInputLimit) in_.resize(in_pos_ + kInputLimit);
  }
}

void Line::WaitReadable(int timeout_ms) {
  const int fd = PollFd();
  pollfd p{fd, POLLIN, 0};
  if (fd < 0) {
    // A lost line still waits out the time, so a loop around this call does not spin. The mutex is
    // not held while waiting.
    poll(nullptr, 0, timeout_ms);
    return;
  }
  poll(&p, 1, timeout_ms);
}

size_t Line::InputCount() {
  std::lock_guard<std::mutex> lock(mu_);
  return in_.size() - in_pos_;
}

int Line::PeekByte() {
  std::lock_guard<std::mutex> lock(mu_);
  if (in_pos_ >= in_.size()) return -1;
  return static_cast<uint8_t>(in_[in_pos_]);
}

int Line::ReadByte() {
  std::lock_guard<std::mutex> lock(mu_);
  if (in_pos_ >= in_.size()) return -1;
  // Widened through uint8_t, so a byte of 255 stays apart from the -1 for no input.
  const int b = static_cast<uint8_t>(in_[in_pos_++]);
  if (in_pos_ == in_.size()) {
    in_.clear();
    in_pos_ = 0;
  }
  return b;
}

void Line::Send(uint8_t byte) {
  std::lock_guard<std::mutex> lock(mu_);
  if (lost_) return;
  // Stamped only when the queue was empty, so the age is that of the oldest byte.
  if (out_.empty()) out_since_ms_ = MonotonicMs();
  if (utf8_) {
    std::string u;
    Utf8Encode(byte, &u);
    out_ += u;  // UTF-8 never holds a 255, so telnet needs no doubling here
  } else if (telnet_) {
    TelnetEncode(byte, &out_);
  } else {
    out_.push_back(static_cast<char>(byte));
  }
  if (out_.size() >= kOutputBlock) FlushLocked();
}

void Line::Flush() {
  std::lock_guard<std::mutex> lock(mu_);
  FlushLocked();
}

// The caller holds mu_, so other threads needing it wait as well. Returns with out_ empty, either
// because everything was written or because the line was lost.
void Line::FlushLocked() {
  size_t done = 0;
  int64_t stalled_since = -1;
  while (done < out_.size() && !lost_) {
    const size_t want = out_.size() - done;
    ssize_t n;
    if (out_socket_) {
      n = send(out_fd_, out_.data() + done, want, MSG_DONTWAIT | MSG_NOSIGNAL);
    } else {
      // Blocking pipes and ttys: write only what poll says has room.
      pollfd p{out_fd_, POLLOUT, 0};
      int r = poll(&p, 1, 1000);
      if (r > 0 && (p.revents & (POLLERR | POLLNVAL))) {
        LoseLocked();
        break;
      }
      if (r > 0 && (p.revents & POLLOUT)) {
        // Small pieces, as a blocking descriptor that reports some room could still stall on a
        // large write.
        n = write(out_fd_, out_.data() + done, want < 256 ? want : 256);
      } else if (r > 0 && (p.revents & POLLHUP)) {
        LoseLocked();
        break;
      } else {
        n = -1;
        // A poll without room is treated like a full socket, so both kinds share the stall check
        // below.
        errno = EAGAIN;
      }
    }
    if (n > 0) {
      done += static_cast<size_t>(n);
      // Any progress restarts the stall clock, so a slow caller is kept as long as some bytes move
      // within 30 seconds.
      stalled_since = -1;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const int64_t now = MonotonicMs();
      if (stalled_since < 0) stalled_since = now;
      if (now - stalled_since >= kStallLimitMs) {
        LoseLocked();
        break;
      }
      // Other descriptors have already waited in the poll above.
      if (out_socket_) {
        pollfd p{out_fd_, POLLOUT, 0};
        poll(&p, 1, 1000);
      }
      continue;
    }
    LoseLocked();  // EPIPE, ECONNRESET, EIO: the caller is gone
  }
  out_.clear();
}

bool Line::OutputPending() {
  std::lock_guard<std::mutex> lock(mu_);
  return !out_.empty();
}

int64_t Line::OutputAgeMs() {
  std::lock_guard<std::mutex> lock(mu_);
  return out_.empty() ? 0 : MonotonicMs() - out_since_ms_;
}

bool Line::ModemBits(int* bits) {
  return modem_lines_ && ioctl(in_fd_, TIOCMGET, bits) == 0;
}

bool Line::Carrier() {
  if (lost_) return false;
  int bits = 0;
  // A failed query counts as no carrier. Without modem lines, carrier lasts until a read, a write
  // or SetDtr marks the line lost.
  if (modem_lines_) return ModemBits(&bits) && (bits & TIOCM_CD);
  return true;
}

bool Line::Ring() {
  int bits = 0;
  return !lost_ && ModemBits(&bits) && (bits & TIOCM_RNG);
}

bool Line::Cts() {
  int bits = 0;
  if (modem_lines_ && !lost_) return ModemBits(&bits) && (bits & TIOCM_CTS);
  return true;  // a socket or stream has no handshake line: never hold output
}

void Line::SetDtr(bool raise) {
  std::lock_guard<std::mutex> lock(mu_);
  // Sent before the hang-up, so a closing message still reaches the caller.
  FlushLocked();
  if (modem_lines_) {
    int bit = TIOCM_DTR;
    ioctl(in_fd_, raise ? TIOCMBIS : TIOCMBIC, &bit);
    return;
  }
  // Raising DTR does not bring a lost connection back.
  if (raise || lost_) return;
  // Hang up the connection but keep the descriptor numbers taken, so nothing
  // opened later lands on them while another thread may still poll them.
  if (in_socket_) shutdown(in_fd_, SHUT_RDWR);
  if (out_socket_ && out_fd_ != in_fd_) shutdown(out_fd_, SHUT_RDWR);
  int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null_fd >= 0) {
    // A stream has no shutdown, so its number is pointed at /dev/null, which releases the old
    // stream while keeping the number in use.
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
}

void Line::SetParams(int rate, int data_bits, char parity, int stop_bits) {
  if (!is_tty_) return;
  std::lock_guard<std::mutex> lock(mu_);
  termios t{};
  if (tcgetattr(in_fd_, &t) != 0) return;
  const speed_t speed = SpeedFor(rate);
  // An unlisted rate keeps the present speed, while the other parameters still apply.
  if (speed != B0) cfsetspeed(&t, speed);
  // Cleared first because the new flags are only added: 7 bits, E and 1 stop bit then leave CS7
  // and PARENB. Data bits other than 5, 6 or 7 give CS8, and other parity letters give none.
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB);
  t.c_cflag |= data_bits == 5 ? CS5 : data_bits == 6 ? CS6 : data_bits == 7 ? CS7 : CS8;
  if (parity == 'E' || parity == 'e') t.c_cflag |= PARENB;
  if (parity == 'O' || parity == 'o') t.c_cflag |= PARENB | PARODD;
  if (stop_bits == 2) t.c_cflag |= CSTOPB;
  // TCSADRAIN lets output already handed to the device leave at the old settings; bytes still in
  // out_ go at the new ones.
  tcsetattr(in_fd_, TCSADRAIN, &t);
}

int Line::PollFd() const {
  // poll ignores a negative descriptor. No lock is needed, since lost_ is atomic and in_fd_ keeps
  // its value.
  return lost_ ? -1 : in_fd_;
}

}  // namespace orv
