// A tty line's modem side: raw mode, rate and framing, DTR, RTS and the
// status lines; without modem lines, DTR down hangs the connection up.
#include "orvane/platform/line/line_backend.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "orvane/util/clock.h"

namespace orv {
namespace {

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

}  // namespace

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

}  // namespace orv
