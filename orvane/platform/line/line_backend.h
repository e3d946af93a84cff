// One serial line behind a port: a descriptor (a tty, a socket, or the
// process's standard streams) with the carrier, ring and modem lines the
// drivers ask about. Input is gathered without waiting; output is queued and
// written in blocks. Safe to use from the door and a receiver thread at once,
// as long as one flow sends.
#pragma once

#include <sys/ioctl.h>
#include <termios.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "orvane/platform/line/clear_screen_watch.h"
#include "orvane/platform/line/line_codec.h"
#include "orvane/platform/line/line_setting.h"

namespace orv {

class Line {
 public:
  // Bytes queued before the door waits for them to be written on a terminal
  // device; also the most a UART's transmit register shows room for.
  static constexpr size_t kOutputBlock = 4096;
  // The block of a socket, a pipe or a file: fewer, larger writes, and
  // fewer wake-ups of the peer.
  static constexpr size_t kStreamBlock = 32768;
  // Decoded input held; what comes past it is dropped, as an overrun would.
  static constexpr size_t kInputLimit = 16384;
  // A peer that takes nothing for this long is taken as gone.
  static constexpr int kStallLimitMs = 30000;

  // Opens what the setting names; nullptr with the reason when it cannot.
  static std::unique_ptr<Line> Open(const LineSetting& setting, std::string* why);
  // Over one descriptor for both directions; `owns` closes it at the end.
  static std::unique_ptr<Line> FromFd(int fd, bool telnet, bool utf8, bool owns);

  ~Line();
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;

  // Takes what the descriptor holds now; never waits. End of file or a read
  // error is a lost carrier.
  void Pump();
  // Waits until input may be there or `timeout_ms` passed (real time).
  void WaitReadable(int timeout_ms);
  size_t InputCount() const { return in_count_.load(std::memory_order_acquire); }
  // The next input byte, -1 when none; Peek leaves it queued.
  int PeekByte();
  int ReadByte();

  // Queues one byte for the caller (encoded as the options say); written when
  // the block is full or on Flush. A lost line drops it. True when the byte
  // went into an empty queue: a flow that writes out waiting output may want
  // to know.
  bool Send(uint8_t byte) {
    // Most bytes go into the ring as they are: no call, no lock, and only
    // the sender's own bound to test.
    const uint64_t head = out_head_.load(std::memory_order_relaxed);
    if (head < send_limit_.load(std::memory_order_relaxed) &&
        (!encoded_ || (byte < 0x80 && !utf8_))) {
      ring_[head & ring_mask_] = static_cast<char>(byte);
      // A flusher may have emptied the ring since the bound was read: the
      // byte then starts a new queue, and a flow that sleeps until output
      // comes must hear of it. Both orders are total, so either this look
      // finds the emptied tail or the flusher's next look finds this head.
      out_head_.store(head + 1, std::memory_order_seq_cst);
      return out_tail_.load(std::memory_order_seq_cst) == head;
    }
    return SendEncoded(byte);
  }
  // Send for each of `n` bytes, in order; where no byte needs encoding they
  // go into the ring in one copy. True when any went into an empty queue.
  bool SendBytes(const char* bytes, size_t n);
  // Bytes queued before the door waits for them: kOutputBlock or kStreamBlock.
  size_t OutputBlock() const { return block_; }
  // Writes out what is queued, waiting while the peer takes nothing (the
  // kit's output-wait hook runs meanwhile); inside the hook it does not wait.
  void Flush();
  // Writes what the descriptor takes now and returns: for a flow other than
  // the door's, which must never wait on the caller or run the hook.
  void FlushReady();
  bool OutputPending() const {
    return out_head_.load(std::memory_order_acquire) != out_tail_.load(std::memory_order_acquire);
  }
  // Real milliseconds the oldest queued byte has waited.
  int64_t OutputAgeMs();
  // True while fewer than `n` bytes below a block are queued: what a UART's
  // transmit register shows, so its driver waits before the line would.
  bool OutputRoom(size_t n) const { return OutputQueued() + n < kOutputBlock; }
  // Bytes queued and not yet taken; exact for the flow that sends.
  size_t OutputQueued() const {
    return static_cast<size_t>(out_head_.load(std::memory_order_relaxed) -
                               out_tail_.load(std::memory_order_acquire));
  }

  // Carrier, clear to send and ring at once, as a UART's modem status
  // register shows them, from the line's last look at its modem lines. A
  // socket or stream has carrier until it is lost, and no handshake line to
  // hold output.
  struct ModemLines {
    bool carrier, cts, ring;
  };
  ModemLines Modem() {
    if (lost_.load(std::memory_order_relaxed)) return {false, true, false};
    if (!modem_lines_) return {true, true, false};
    const int bits = ModemBits();
    return {(bits & TIOCM_CD) != 0, (bits & TIOCM_CTS) != 0, (bits & TIOCM_RNG) != 0};
  }
  // The same as one byte of kModemCarrier, kModemCts and kModemRing. A
  // line without modem lines keeps it stored, changed when the line is lost,
  // so a status per character reads one byte.
  static constexpr uint8_t kModemCarrier = 1, kModemCts = 2, kModemRing = 4;
  uint8_t ModemByte() {
    if (!modem_lines_) return modem_byte_.load(std::memory_order_relaxed);
    const ModemLines m = Modem();
    return static_cast<uint8_t>((m.carrier ? kModemCarrier : 0) | (m.cts ? kModemCts : 0) |
                                (m.ring ? kModemRing : 0));
  }
  bool Carrier() { return Modem().carrier; }
  // No modem lines: lowering DTR ends the connection at once.
  bool HasModemLines() const { return modem_lines_; }
  // Lowering DTR on a socket or stream ends the connection, as a modem
  // hanging up would; on a tty it is the modem line.
  void SetDtr(bool raise);
  void SetRts(bool raise);
  // Rate, parity, data and stop bits; only a tty has them.
  void SetParams(int rate, int data_bits, char parity, int stop_bits);
  // The descriptor to wait on for input, -1 once the line is lost.
  int PollFd() const;
  // A socket's peer hanging up makes its descriptor readable: a wait on it
  // needs no look at the line between.
  bool HangupWakesPoll() const { return in_socket_ && !lost_.load(std::memory_order_relaxed); }
  bool IsTty() const { return is_tty_; }

 private:
  // Queued output lives in a ring filled only by the flow that sends (the
  // door) and emptied under out_mu_ by whoever flushes (the door, or the UART
  // thread for output that has waited), so queuing a byte takes no lock.
  // A tty's modem lines are read again after this long; the answers between
  // come from the last read, so a status per character costs no system call.
  static constexpr int64_t kModemRefreshMs = 5;

  Line(int in_fd, int out_fd, bool owns, bool telnet, bool utf8);
  void PrepareTty();
  bool SendEncoded(uint8_t byte);
  // Bytes that join a queue holding something, within the sender's bound.
  void CopyIn(uint64_t head, const char* bytes, size_t n);
  // True when the queue was empty before.
  bool Queue(const char* bytes, size_t n);
  // The sender's bound for the inline path, from the tail it last saw; 0
  // (every byte the slow way) while the queue is empty or the line lost.
  void RenewSendLimit(uint64_t head);
  // Under out_mu_: writes what the descriptor takes; true when nothing is left
  // to wait for (all written, or the line lost).
  bool WriteOutLocked();
  // Until the descriptor may take output, `ms` at most (real time).
  void WaitWritable(int ms);
  void LoseLocked();
  // Under mu_: the decoded input left to read.
  void CountInput() { in_count_.store(in_.size() - in_pos_, std::memory_order_release); }
  int ModemBits();

  int in_fd_;
  int out_fd_;
  bool owns_;
  bool telnet_;
  bool utf8_;
  bool encoded_;  // telnet or UTF-8: bytes from 80h up may be more than one
  bool in_socket_ = false;
  bool out_socket_ = false;
  // A pipe, terminal or file written without waiting: the kernel takes what
  // it has room for. A blocking pipe or terminal is written through a
  // descriptor of our own opened non-blocking (the board's stays as it is).
  bool out_nonblocking_ = false;
  int own_writer_fd_ = -1;
  bool is_tty_ = false;
  bool modem_lines_ = false;  // the device answers for DTR, CD, RI, CTS
  bool saved_termios_valid_ = false;
  termios saved_termios_{};

  std::mutex mu_;  // input
  std::atomic<bool> lost_{false};
  std::atomic<uint8_t> modem_byte_{kModemCarrier | kModemCts};
  std::string in_;
  size_t in_pos_ = 0;
  std::atomic<size_t> in_count_{0};
  TelnetDecoder telnet_in_;
  Utf8Decoder utf8_in_;
  ClearScreenWatch clear_screen_;  // ,utf8 only; touched by Send alone

  std::mutex out_mu_;  // one flush at a time
  // Twice the block, a power of two: a position is its count masked.
  size_t block_ = kOutputBlock;
  size_t ring_mask_ = 2 * kOutputBlock - 1;
  std::unique_ptr<char[]> ring_;
  // Bytes ever queued and ever taken; their difference is what waits.
  std::atomic<uint64_t> out_head_{0};
  std::atomic<uint64_t> out_tail_{0};
  std::atomic<int64_t> out_since_ms_{0};
  // Below it a byte joins a queue that holds something and stays under a
  // block, so it needs no other test. Raised by the sender only; whoever
  // empties the queue or loses the line sets it to 0, so the first byte of a
  // new block always takes the slow way (its age starts there).
  std::atomic<uint64_t> send_limit_{0};
  // Since when the peer has taken nothing, -1 while it takes; under out_mu_.
  int64_t stalled_since_ms_ = -1;

  std::atomic<int> modem_bits_{0};
  std::atomic<int64_t> modem_read_ms_{INT64_MIN};
};

}  // namespace orv
