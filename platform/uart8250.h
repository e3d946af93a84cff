// One emulated 8250/16450 UART: the registers a driver sees, a one-byte
// receive buffer filled from the line by a receiver thread, and the
// interrupt output (data ready, IER bit 0, gated by OUT2).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/line_backend.h"

namespace orv {

class Uart8250 {
 public:
  Uart8250(uint16_t base, int irq, Line* line);
  ~Uart8250();
  Uart8250(const Uart8250&) = delete;
  Uart8250& operator=(const Uart8250&) = delete;

  uint16_t Base() const { return base_; }
  int Irq() const { return irq_; }
  uint8_t Read(int offset);
  void Write(int offset, uint8_t value);
  // The interrupt output: a received byte waits, IER bit 0 and OUT2 set.
  bool InterruptPending();
  // Something that gates the interrupt changed: look again.
  void Poke();

 private:
  void Run();
  void Wake();
  uint8_t ModemStatus();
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

  std::atomic<bool> stop_{false};
  int wake_[2] = {-1, -1};
  std::thread thread_;
};

// Raises `uart`'s interrupt line at the 8259: the installed handler runs on
// the calling thread when the line is unmasked, not in service, and
// interrupts are enabled (it waits while the door has them disabled).
void RaiseUartInterrupt(Uart8250& uart);

}  // namespace orv
