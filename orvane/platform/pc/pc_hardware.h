// The PC hardware a serial driver programs: port I/O, the master 8259 at
// 20h/21h, the interrupt vectors and the processor's interrupt flag, with an
// 8250/16450 UART at the address of each port of the PC's table (1: 3F8h
// IRQ 4, 2: 2F8h IRQ 3, 3: 3E8h IRQ 4, 4: 2E8h IRQ 3, 5..8: 4220h, 4228h,
// 5220h, 5228h IRQ 3). A UART's serial side is its port's line; a port
// without one has no carrier. Interrupts run on a receiver thread, as
// asynchronously to the door as on the PC; disabling them holds that thread
// off until they are enabled again.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "orvane/platform/pc/uart8250.h"

namespace orv {

namespace hardware_detail {
// Register addresses fall in 8-byte blocks (every UART's base is a multiple
// of 8); each block's UART for the accesses served inline: null for none,
// before the UARTs are made, and while the log is on (every access is then
// logged the slow way), so the inline path needs no other test.
constexpr size_t kBlocks = 65536 / 8;
extern std::atomic<Uart8250*> g_uart_of_block[kBlocks];
extern std::atomic<bool> g_logging;
// Who holds the interrupt flag: a mark of the flow's own, null for none.
extern std::atomic<const void*> g_cpu_owner;
inline const void* FlowMark() {
  static thread_local const char mark = 0;  // constant: no start-up code per thread
  return &mark;
}
uint8_t PortInSlow(uint16_t port);
void PortOutSlow(uint16_t port, uint8_t value);
void DisableInterruptsSlow();
void EnableInterruptsSlow();
}  // namespace hardware_detail

// The registers a driver touches for every character are served inline
// without a lock; the rest, and every access while the log is on, the slow
// way.
inline uint8_t PortIn(uint16_t port) {
  using namespace hardware_detail;
  if (Uart8250* u = g_uart_of_block[port / 8].load(std::memory_order_relaxed)) {
    uint8_t v;
    if (u->ReadFast(port & 7, &v)) return v;
  }
  return PortInSlow(port);
}
inline void PortOut(uint16_t port, uint8_t value) {
  using namespace hardware_detail;
  if (Uart8250* u = g_uart_of_block[port / 8].load(std::memory_order_relaxed)) {
    if (u->WriteFast(port & 7, value)) return;
  }
  PortOutSlow(port, value);
}

using InterruptHandler = void (*)();
InterruptHandler GetInterruptVector(uint8_t vector);
void SetInterruptVector(uint8_t vector, InterruptHandler handler);

// The interrupt flag of the current flow (door or handler). Disabling twice
// is as harmless as on the PC.
// The door clears the flag for every character sent: one atomic step when
// nobody else holds it.
inline void DisableInterrupts() {
  using namespace hardware_detail;
  const void* none = nullptr;
  if (!g_logging.load(std::memory_order_relaxed) &&
      g_cpu_owner.compare_exchange_strong(none, FlowMark(), std::memory_order_acquire,
                                          std::memory_order_relaxed)) {
    return;
  }
  DisableInterruptsSlow();
}
inline void EnableInterrupts() {
  using namespace hardware_detail;
  if (!g_logging.load(std::memory_order_relaxed) &&
      g_cpu_owner.load(std::memory_order_relaxed) == FlowMark()) {
    g_cpu_owner.store(nullptr, std::memory_order_release);
    return;
  }
  EnableInterruptsSlow();
}

// A short pause while polling a status register (about a millisecond).
void IoWait();

// A descriptor that becomes readable when the next interrupt has been served;
// each call clears what was signalled before.
int InterruptWakeFd();
void SignalInterruptWake();

// For tests: every register access, interrupt-flag change and vector change,
// in order, while the log is on.
struct HardwareAccess {
  enum Kind { kIn, kOut, kDisable, kEnable, kSetVector };
  Kind kind;
  uint16_t port;  // the vector number for kSetVector
  uint8_t value;
  friend bool operator==(const HardwareAccess&, const HardwareAccess&) = default;
};
void HardwareLogStart();
std::vector<HardwareAccess> HardwareLogTake();
// Back to power-on: no handlers, the 8259 mask at B8h, UARTs made afresh from
// the lines at the next access.
void PcHardwareResetForTests();

}  // namespace orv
