// The line's output: bytes encoded into the ring and written out as the
// descriptor takes them; a peer that takes nothing for too long is lost.
#include "orvane/platform/line/line_backend.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "orvane/platform/dos/process.h"
#include "orvane/platform/line/output_wait.h"
#include "orvane/util/clock.h"

namespace orv {
namespace {

constexpr uint8_t kIac = 255;

}  // namespace

// The slow way: an empty ring (its age starts), a full block, a lost line,
// or a byte that encodes as more than one.
bool Line::SendEncoded(uint8_t byte) {
  if (lost_.load(std::memory_order_relaxed)) return false;
  bool started;
  if (utf8_) {
    if (byte < 0x80) {
      const char c = static_cast<char>(byte);
      started = Queue(&c, 1);
    } else {
      std::string enc;
      Utf8Encode(byte, &enc);  // UTF-8 never holds a 255, so telnet needs no doubling here
      started = Queue(enc.data(), enc.size());
    }
    if (clear_screen_.Feed(byte)) Queue("\x1B[H", 3);  // UTF-8 terminals do not home on it
  } else if (telnet_ && byte == kIac) {
    std::string enc;
    TelnetEncode(byte, &enc);
    started = Queue(enc.data(), enc.size());
  } else {
    const char c = static_cast<char>(byte);
    started = Queue(&c, 1);
  }
  RenewSendLimit(out_head_.load(std::memory_order_relaxed));
  return started;
}

// Only the sending flow queues, so head is ours; tail only grows meanwhile.
bool Line::Queue(const char* bytes, size_t n) {
  const uint64_t head = out_head_.load(std::memory_order_relaxed);
  uint64_t tail = out_tail_.load(std::memory_order_acquire);
  const bool started = head == tail;
  if (started) out_since_ms_.store(MonotonicMs(), std::memory_order_relaxed);
  const size_t ring_bytes = ring_mask_ + 1;
  if (head + n - tail > ring_bytes) {
    Flush();
    if (lost_.load(std::memory_order_relaxed)) return false;
    tail = out_tail_.load(std::memory_order_acquire);
    // Inside the output-wait hook nothing waits: what finds no room is lost.
    if (head + n - tail > ring_bytes) return false;
  }
  for (size_t i = 0; i < n; ++i) ring_[(head + i) & ring_mask_] = bytes[i];
  // As in Send: emptied since the tail was read, these bytes start the queue.
  out_head_.store(head + n, std::memory_order_seq_cst);
  const bool emptied = !started && out_tail_.load(std::memory_order_seq_cst) == head;
  if (head + n - tail >= block_) Flush();
  return started || emptied;
}

bool Line::SendBytes(const char* bytes, size_t n) {
  bool started = false;
  // Telnet doubles 255 and UTF-8 encodes from 80h up (and watches for the
  // clear screen): byte by byte as Send does.
  if (encoded_ && (utf8_ || std::memchr(bytes, kIac, n) != nullptr)) {
    for (size_t i = 0; i < n; ++i) started |= Send(static_cast<uint8_t>(bytes[i]));
    return started;
  }
  while (n > 0) {
    const uint64_t head = out_head_.load(std::memory_order_relaxed);
    const uint64_t limit = send_limit_.load(std::memory_order_relaxed);
    if (head >= limit) {
      // The first byte of a block, a full block or a lost line: the slow way.
      started |= SendEncoded(static_cast<uint8_t>(*bytes));
      ++bytes;
      --n;
      continue;
    }
    const size_t k = static_cast<size_t>(std::min<uint64_t>(n, limit - head));
    CopyIn(head, bytes, k);
    // As in Send: a flusher may have emptied the ring since the bound was read.
    out_head_.store(head + k, std::memory_order_seq_cst);
    started |= out_tail_.load(std::memory_order_seq_cst) == head;
    bytes += k;
    n -= k;
  }
  return started;
}

void Line::CopyIn(uint64_t head, const char* bytes, size_t n) {
  const size_t at = static_cast<size_t>(head & ring_mask_);
  const size_t first = std::min(n, ring_mask_ + 1 - at);
  std::memcpy(ring_.get() + at, bytes, first);
  std::memcpy(ring_.get(), bytes + first, n - first);
}

// A flusher that empties the ring meanwhile stores 0 after its tail; the
// look at the tail after our own store finds that tail, so a bound never
// outlives the bytes it was made for.
void Line::RenewSendLimit(uint64_t head) {
  uint64_t tail = out_tail_.load(std::memory_order_acquire);
  if (head == tail || lost_.load(std::memory_order_relaxed)) {
    send_limit_.store(0, std::memory_order_relaxed);
    return;
  }
  send_limit_.store(tail + block_ - 1);
  tail = out_tail_.load(std::memory_order_seq_cst);
  if (head == tail || lost_.load(std::memory_order_seq_cst)) send_limit_.store(0);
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
    const size_t at = static_cast<size_t>(tail & ring_mask_);
    size_t want = static_cast<size_t>(head - tail);
    if (want > ring_mask_ + 1 - at) want = ring_mask_ + 1 - at;
    const char* data = ring_.get() + at;
    ssize_t n;
    if (out_socket_) {
      n = send(out_fd_, data, want, MSG_DONTWAIT | MSG_NOSIGNAL);
    } else if (out_nonblocking_) {
      // As much as the kernel takes; a reader gone is EPIPE, a hung-up
      // terminal EIO, and both lose the line below.
      n = write(own_writer_fd_ >= 0 ? own_writer_fd_ : out_fd_, data, want);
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
      const uint64_t taken = tail + static_cast<uint64_t>(n);
      if (taken == head) {
        // Emptied: the sender's bound goes, after the tail it would look at.
        out_tail_.store(taken);
        send_limit_.store(0);
      } else {
        out_tail_.store(taken, std::memory_order_release);
      }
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

}  // namespace orv
