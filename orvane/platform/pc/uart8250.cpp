#include "orvane/platform/pc/uart8250.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>

namespace orv {
namespace {
constexpr uint8_t kDtr = 0x01, kRts = 0x02, kOut2 = 0x08;
// Queued output is written once it has waited this long.
constexpr int kFlushAgeMs = 2;
}  // namespace

Uart8250::Uart8250(uint16_t base, int irq, Line* line) : base_(base), irq_(irq), line_(line) {
  if (line_ == nullptr) return;
  if (pipe2(wake_, O_NONBLOCK | O_CLOEXEC) != 0) {
    wake_[0] = wake_[1] = -1;
    return;
  }
  StartReceiver();
}

Uart8250::~Uart8250() {
  StopReceiver();
  if (wake_[0] >= 0) {
    close(wake_[0]);
    close(wake_[1]);
  }
}

void Uart8250::StartReceiver() {
  if (line_ == nullptr || wake_[0] < 0 || thread_.joinable()) return;
  stop_ = false;
  thread_ = std::thread([this] { Run(); });
}

void Uart8250::StopReceiver() {
  if (!thread_.joinable()) return;
  stop_ = true;
  Wake();
  thread_.join();
}

// The thread sleeps in poll, or on the condition while a received byte
// waits for the driver: both are woken.
void Uart8250::Wake() {
  WakePipe();
  Poke();
}

void Uart8250::WakePipe() {
  if (wake_[1] >= 0) {
    const char b = 1;
    (void)!write(wake_[1], &b, 1);
  }
}

bool Uart8250::StopWatching() {
  watching_.store(false, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_seq_cst);  // as the sender's, the other way
  if (!line_->OutputPending()) return true;
  watching_.store(true, std::memory_order_relaxed);
  return false;
}

void Uart8250::Poke() {
  std::lock_guard<std::mutex> lock(mu_);
  poked_ = true;
  cv_.notify_all();
}

bool Uart8250::CountRoom() {
  if (line_ == nullptr) {
    send_credit_.store(UINT32_MAX, std::memory_order_relaxed);
    return true;
  }
  size_t queued = line_->OutputQueued();
  if (queued + kMostBytesPerChar >= Line::kOutputBlock) {
    line_->FlushReady();  // the door asks: write now what the peer takes
    queued = line_->OutputQueued();
    if (queued + kMostBytesPerChar >= Line::kOutputBlock) return false;
  }
  // Room for a character while queued + kMostBytesPerChar < kOutputBlock.
  const size_t chars = (Line::kOutputBlock - 1 - kMostBytesPerChar - queued) / kMostBytesPerChar + 1;
  send_credit_.store(static_cast<uint32_t>(chars), std::memory_order_relaxed);
  return true;
}

bool Uart8250::InterruptPending() {
  std::lock_guard<std::mutex> lock(mu_);
  return rbr_full_ && (ier_ & 0x01) && (mcr_ & kOut2);
}

uint8_t Uart8250::ReadLocked(int offset) {
  std::unique_lock<std::mutex> lock(mu_);
  switch (offset) {
    case kRbr:
      if (lcr_ & kDlab) return dll_;
      rbr_full_ = false;
      cv_.notify_all();
      return rbr_;
    case kIer:
      return (lcr_ & kDlab) ? dlm_ : ier_;
    case kIir:
      return (rbr_full_ && (ier_ & 0x01)) ? 0x04 : 0x01;
    case kLcr:
      return lcr_;
    case kMcr:
      return mcr_;
    case kScr:
      return scr_;
    default:
      return 0xFF;
  }
}

void Uart8250::WriteLocked(int offset, uint8_t value) {
  std::unique_lock<std::mutex> lock(mu_);
  switch (offset) {
    case kRbr:
      dll_ = value;
      return;
    case kIer:
      if (lcr_ & kDlab) {
        dlm_ = value;
      } else {
        ier_ = value & 0x0F;
        poked_ = true;
        cv_.notify_all();
        lock.unlock();
        WakePipe();  // the thread may start or stop taking bytes from the line
      }
      return;
    case kLcr: {
      const bool leaving_divisor = (lcr_ & kDlab) && !(value & kDlab);
      lcr_ = value;
      lock.unlock();
      if (leaving_divisor) ApplyLineParameters();
      return;
    }
    case kMcr: {
      const uint8_t old = mcr_;
      mcr_ = value & 0x1F;
      poked_ = true;
      cv_.notify_all();
      lock.unlock();
      if (line_ == nullptr) return;
      if ((old ^ value) & kDtr) line_->SetDtr(value & kDtr);
      if ((old ^ value) & kRts) line_->SetRts(value & kRts);
      return;
    }
    case kScr:
      scr_ = value;
      return;
    default:
      return;  // FIFO control and the status registers take no writes here
  }
}

void Uart8250::ApplyLineParameters() {
  if (line_ == nullptr || !line_->IsTty()) return;
  uint8_t lcr, dll, dlm;
  {
    std::lock_guard<std::mutex> lock(mu_);
    lcr = lcr_;
    dll = dll_;
    dlm = dlm_;
  }
  const int divisor = dll | (dlm << 8);
  if (divisor == 0) return;
  const char parity = !(lcr & 0x08) ? 'N' : (lcr & 0x10) ? 'E' : 'O';
  line_->SetParams(115200 / divisor, 5 + (lcr & 0x03), parity, (lcr & 0x04) ? 2 : 1);
}

void Uart8250::Run() {
  while (!stop_) {
    // Never waits on the caller: the door's own writes wait, with the kit's
    // supervision going, when the block is full.
    if (line_->OutputAgeMs() >= kFlushAgeMs) line_->FlushReady();
    bool full, listening;
    {
      std::lock_guard<std::mutex> lock(mu_);
      full = rbr_full_;
      // Bytes stay in the line until the driver enables the receive
      // interrupt: the clearing read of the receive register at open must
      // not drop a key the caller typed before it.
      listening = (ier_ & 0x01) != 0;
    }
    if (!full) {
      line_->Pump();  // the carrier is watched either way
      const int b = listening ? line_->ReadByte() : -1;
      if (b >= 0) {
        std::lock_guard<std::mutex> lock(mu_);
        rbr_ = static_cast<uint8_t>(b);
        rbr_full_ = full = true;
      }
    }
    if (full) {
      RaiseUartInterrupt(*this);
      std::unique_lock<std::mutex> lock(mu_);
      // Taken by the handler, or held until the driver lets it through:
      // everything that could let it through pokes, so with no output to
      // write out later the wait needs no time limit.
      auto ready = [this] { return stop_ || !rbr_full_ || poked_; };
      if (rbr_full_ && !stop_) {
        if (line_->OutputPending() || !StopWatching()) {
          cv_.wait_for(lock, std::chrono::milliseconds(kFlushAgeMs), ready);
        } else {
          cv_.wait(lock, ready);
        }
      }
      poked_ = false;
      continue;
    }
    if (listening && line_->InputCount() > 0) continue;
    // Queued output wakes this through the pipe, so an idle line sleeps
    // until the caller sends or the door does; while output comes the
    // thread keeps looking at it, and the door need not wake it.
    pollfd p[2] = {{wake_[0], POLLIN, 0}, {line_->PollFd(), POLLIN, 0}};
    const bool idle = !line_->OutputPending() && StopWatching();
    poll(p, p[1].fd >= 0 ? 2 : 1, idle ? -1 : kFlushAgeMs);
    if (p[0].revents & POLLIN) {
      char drain[64];
      while (read(wake_[0], drain, sizeof drain) > 0) {
      }
    }
  }
}

}  // namespace orv
