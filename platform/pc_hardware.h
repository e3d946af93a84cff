// The PC hardware a serial driver programs: port I/O, the master 8259 at
// 20h/21h, the interrupt vectors and the processor's interrupt flag, with an
// 8250/16450 UART at the address of each port of the PC's table (1: 3F8h
// IRQ 4, 2: 2F8h IRQ 3, 3: 3E8h IRQ 4, 4: 2E8h IRQ 3, 5..8: 4220h, 4228h,
// 5220h, 5228h IRQ 3). A UART's serial side is its port's line; a port
// without one has no carrier. Interrupts run on a receiver thread, as
// asynchronously to the door as on the PC; disabling them holds that thread
// off until they are enabled again.
#pragma once

#include <cstdint>
#include <vector>

namespace orv {

uint8_t PortIn(uint16_t port);
void PortOut(uint16_t port, uint8_t value);

using InterruptHandler = void (*)();
InterruptHandler GetInterruptVector(uint8_t vector);
void SetInterruptVector(uint8_t vector, InterruptHandler handler);

// The interrupt flag of the current flow (door or handler). Disabling twice
// is as harmless as on the PC.
void DisableInterrupts();
void EnableInterrupts();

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
