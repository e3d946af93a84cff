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

#include "orvane/platform/pc/uart8250.h"

namespace orv {

// The PC's table of serial ports, indexed by port number - 1: the hardware
// is set up from it and the kit's UART driver addresses the ports by it.
struct PcSerialPort {
  uint16_t BaseAddress;
  uint8_t Irq;
};
inline constexpr PcSerialPort kPcSerialPorts[8] = {{0x3F8, 4},  {0x2F8, 3},  {0x3E8, 4},
                                                   {0x2E8, 3},  {0x4220, 3}, {0x4228, 3},
                                                   {0x5220, 3}, {0x5228, 3}};

namespace hardware_detail {
extern std::atomic<bool> g_logging;
// Who holds the interrupt flag the slow way: a mark of the flow's own, null
// for none.
extern std::atomic<const void*> g_cpu_owner;
// The one flow (the door's, once it opens a UART) that holds the flag with
// plain stores: it marks itself holding and looks for a slow holder, and a
// slow taker makes that mark visible to itself with a process-wide barrier
// before it looks at it. Null while the system offers no such barrier.
extern std::atomic<const void*> g_fast_flow;
extern std::atomic<bool> g_fast_held;
inline const void* FlowMark() {
  static thread_local const char mark = 0;  // constant: no start-up code per thread
  return &mark;
}
void DisableInterruptsSlow();
void EnableInterruptsSlow();
}  // namespace hardware_detail

// Register access. The kit's driver reaches the registers it touches for
// every character inline (pc_hardware_internal.h).
uint8_t PortIn(uint16_t port);
void PortOut(uint16_t port, uint8_t value);

using InterruptHandler = void (*)();
InterruptHandler GetInterruptVector(uint8_t vector);
void SetInterruptVector(uint8_t vector, InterruptHandler handler);

// The interrupt flag of the current flow (door or handler). Disabling twice
// is as harmless as on the PC. The door clears the flag for every character
// sent: no locked instruction when nobody else holds it.
inline void DisableInterrupts() {
  using namespace hardware_detail;
  if (g_fast_flow.load(std::memory_order_relaxed) == FlowMark() &&
      !g_logging.load(std::memory_order_relaxed)) {
    // Held already: letting go to look again would let a waiting taker in.
    if (g_fast_held.load(std::memory_order_relaxed)) return;
    g_fast_held.store(true, std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (g_cpu_owner.load(std::memory_order_acquire) == nullptr) return;
    g_fast_held.store(false, std::memory_order_release);
  }
  DisableInterruptsSlow();
}
inline void EnableInterrupts() {
  using namespace hardware_detail;
  if (g_fast_held.load(std::memory_order_relaxed) &&
      g_fast_flow.load(std::memory_order_relaxed) == FlowMark()) {
    g_fast_held.store(false, std::memory_order_release);
    return;
  }
  EnableInterruptsSlow();
}
// Whether WithInterruptsHeldCheap may be used by the calling flow now: it
// took the cheap flag, does not hold it already, and the log is off. Only
// the calling flow changes any of that, so the answer holds until it does.
inline bool CheapInterruptFlagFree() {
  using namespace hardware_detail;
  return g_fast_flow.load(std::memory_order_relaxed) == FlowMark() &&
         !g_logging.load(std::memory_order_relaxed) && !g_fast_held.load(std::memory_order_relaxed);
}
// Runs `f` with the interrupts disabled the cheap way and enables them after,
// for a flow that CheapInterruptFlagFree let. False, having run nothing,
// when a slow holder has them.
template <class F>
inline bool WithInterruptsHeldCheap(F f) {
  using namespace hardware_detail;
  g_fast_held.store(true, std::memory_order_relaxed);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (g_cpu_owner.load(std::memory_order_acquire) != nullptr) {
    g_fast_held.store(false, std::memory_order_release);
    return false;
  }
  f();
  g_fast_held.store(false, std::memory_order_release);
  return true;
}
// True while the calling flow has the interrupts disabled.
inline bool InterruptsHeldHere() {
  using namespace hardware_detail;
  const void* me = FlowMark();
  return g_cpu_owner.load(std::memory_order_relaxed) == me ||
         (g_fast_held.load(std::memory_order_relaxed) &&
          g_fast_flow.load(std::memory_order_relaxed) == me);
}
// Lets the calling flow hold the flag the cheap way from now on (the first
// flow to ask, for the process's life); the others keep the slow way.
void TakeCheapInterruptFlag();

// The UARTs' receiver threads stopped and joined, for a driver closing its
// port (the lines may be gone once the program ends), and started again.
void StopUartReceivers();
void StartUartReceivers();

// A short pause while polling a status register (about a millisecond).
void IoWait();

// A descriptor that becomes readable when the next interrupt has been served;
// each call clears what was signalled before.
int InterruptWakeFd();
void SignalInterruptWake();

}  // namespace orv
