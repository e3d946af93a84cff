// One emulated 8250/16450 UART: the registers a driver sees, a one-byte
// receive buffer filled from the line by a receiver thread, and the
// interrupt output (data ready, IER bit 0, gated by OUT2).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "orvane/platform/line/line_backend.h"

namespace orv {

class Uart8250 {
 public:
  Uart8250(uint16_t base, int irq, Line* line);
  ~Uart8250();
  Uart8250(const Uart8250&) = delete;
  Uart8250& operator=(const Uart8250&) = delete;

  uint16_t Base() const { return base_; }
  int Irq() const { return irq_; }
  uint8_t Read(int offset) {
    uint8_t v;
    return ReadFast(offset, &v) ? v : ReadLocked(offset);
  }
  void Write(int offset, uint8_t value) {
    if (!WriteFast(offset, value)) WriteLocked(offset, value);
  }
  // The registers a driver touches for every character sent (LSR and MSR
  // read; THR, and MCR with the value it holds, written): no lock, no call.
  // False, having done nothing, for any other access.
  bool ReadFast(int offset, uint8_t* value) {
    if (offset == kLsr) {
      // The transmit register stays full while the line's block is: the
      // driver waits there, before it holds the interrupts off to send.
      const bool room = send_credit_.load(std::memory_order_relaxed) != 0 || CountRoom();
      *value = static_cast<uint8_t>((rbr_full_.load(std::memory_order_acquire) ? kDataReady : 0) |
                                    (room ? kThrEmpty | kTransmitterEmpty : 0));
      return true;
    }
    if (offset == kMsr) {
      *value = ModemStatus();
      return true;
    }
    return false;
  }
  bool WriteFast(int offset, uint8_t value) {
    if (offset == kRbr && !(lcr_.load(std::memory_order_relaxed) & kDlab)) {
      Transmit(value);
      return true;
    }
    return offset == kMcr && mcr_.load(std::memory_order_relaxed) == (value & 0x1F);
  }
  // Characters of `n` at `text` as the kit's driver sends each, in one
  // call: MCR written with the value it holds (`mcr`), MSR read with CTS up
  // (when `need_cts`), LSR read with room, then THR written inside
  // `held_off`, which holds the interrupts off around what it is given and
  // says whether it could. Stops at the first character for which any of
  // those would take the slow way, or `paused()` says XOFF came, and
  // returns how many went: the driver sends that one access by access.
  // Only the sending flow changes MCR, LCR and the room, so they are read
  // once, and so is CTS on a line without modem lines (it stays up, lost or
  // not); a tty's CTS and XOFF can change between characters. The THR
  // writes of a run reach the line together as it ends, as from a FIFO:
  // one store that shows them to the line's writer instead of one each.
  template <class Paused, class HeldOff>
  size_t SendRun(uint8_t mcr, bool need_cts, const char* text, size_t n, Paused paused,
                 HeldOff held_off) {
    if (line_ == nullptr || mcr_.load(std::memory_order_relaxed) != (mcr & 0x1F) ||
        (lcr_.load(std::memory_order_relaxed) & kDlab))
      return 0;
    const uint32_t credit = send_credit_.load(std::memory_order_relaxed);
    size_t most = n < credit ? n : credit;
    if (most > kRunChars) most = kRunChars;
    const bool cts_each = need_cts && line_->HasModemLines();
    if (need_cts && !cts_each && !(ModemStatus() & kCts)) return 0;
    char fifo[kRunChars];
    size_t sent = 0;
    while (sent < most) {
      if (paused() || (cts_each && !(ModemStatus() & kCts))) break;
      const char c = text[sent];
      char* const slot = fifo + sent;
      if (!held_off([slot, c] { *slot = c; })) break;
      ++sent;
    }
    // The first bytes of a block ask the thread to write them out once they
    // have waited, as a THR write's do.
    if (sent != 0 && line_->SendBytes(fifo, sent)) WakeUnlessWatching();
    send_credit_.store(credit - static_cast<uint32_t>(sent), std::memory_order_relaxed);
    return sent;
  }
  // The interrupt output: a received byte waits, IER bit 0 and OUT2 set.
  bool InterruptPending();
  // The receiver thread (running from construction while there is a line):
  // stopped and joined when the port closes, so nothing uses the line after;
  // started again when it opens.
  void StopReceiver();
  void StartReceiver();
  // Something that gates the interrupt changed: look again.
  void Poke();

 private:
  static constexpr int kRbr = 0, kIer = 1, kIir = 2, kLcr = 3, kMcr = 4, kLsr = 5, kMsr = 6,
                       kScr = 7;
  static constexpr uint8_t kDlab = 0x80;
  static constexpr uint8_t kDataReady = 0x01, kThrEmpty = 0x20, kTransmitterEmpty = 0x40;
  // One character queued may grow to this many bytes (UTF-8, and the home
  // sequence after a clear screen).
  static constexpr size_t kMostBytesPerChar = 8;
  // The most characters SendRun takes at once; the room is at most a block
  // of them anyway.
  static constexpr size_t kRunChars = 512;
  static constexpr uint8_t kCts = 0x10, kDsr = 0x20, kRing = 0x40, kCarrierDetect = 0x80;

  // Counts the characters the line takes from now on before its room must
  // be looked at again (each may grow to kMostBytesPerChar bytes), writing
  // out what the peer takes when there is none; false when there is still
  // none.
  bool CountRoom();
  // A THR write.
  void Transmit(uint8_t value) {
    // The first byte of a block asks the thread to write it out once it
    // has waited, unless the thread looks again soon anyway.
    if (line_ != nullptr && line_->Send(value)) WakeUnlessWatching();
    // One flow sends, so no locked decrement is needed.
    const uint32_t credit = send_credit_.load(std::memory_order_relaxed);
    if (credit != 0) send_credit_.store(credit - 1, std::memory_order_relaxed);
  }
  uint8_t ReadLocked(int offset);
  void WriteLocked(int offset, uint8_t value);
  void Run();
  void Wake();
  void WakePipe();
  void WakeUnlessWatching() {
    std::atomic_thread_fence(std::memory_order_seq_cst);  // the byte queued before the look
    if (watching_.load(std::memory_order_relaxed)) return;
    watching_.store(true, std::memory_order_relaxed);
    Wake();
  }
  // Before the thread sleeps with no time limit: false when output came
  // meanwhile (it keeps watching).
  bool StopWatching();
  uint8_t ModemStatus() {
    if (line_ == nullptr) return 0;
    // The line's carrier, CTS and ring, 1, 2 and 4, as the register's bits.
    static constexpr uint8_t kFromLine[8] = {
        0,    kCarrierDetect | kDsr,        kCts,        kCts | kCarrierDetect | kDsr,
        kRing, kRing | kCarrierDetect | kDsr, kRing | kCts, kRing | kCts | kCarrierDetect | kDsr};
    return kFromLine[line_->ModemByte() & 7];
  }
  void ApplyLineParameters();

  const uint16_t base_;
  const int irq_;
  Line* const line_;

  std::mutex mu_;
  std::condition_variable cv_;
  uint8_t rbr_ = 0;
  // Written under mu_; the registers a driver touches for every character
  // (LSR, MSR, THR, MCR) read them without it.
  std::atomic<bool> rbr_full_{false};
  bool poked_ = false;
  std::atomic<uint8_t> lcr_{0x03}, mcr_{0x03};
  uint8_t ier_ = 0, dll_ = 12, dlm_ = 0, scr_ = 0;

  // Characters the transmit register is known to take: set from the line's
  // room, spent one a character by the sending flow. Only the sender fills
  // the line's queue, so its room can only have grown since it was counted.
  std::atomic<uint32_t> send_credit_{0};

  std::atomic<bool> stop_{false};
  // True while the thread will look at queued output within its flush age
  // without being woken; the sender wakes it only when this is false.
  std::atomic<bool> watching_{false};
  int wake_[2] = {-1, -1};
  std::thread thread_;
};

// Raises `uart`'s interrupt line at the 8259: the installed handler runs on
// the calling thread when the line is unmasked, not in service, and
// interrupts are enabled (it waits while the door has them disabled).
void RaiseUartInterrupt(Uart8250& uart);

}  // namespace orv
