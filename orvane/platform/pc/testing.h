// Hooks for the tests of the PC hardware and the FOSSIL service. Not installed.
#pragma once

#include <cstdint>
#include <vector>

#include "orvane/platform/pc/fossil_service.h"
#include "orvane/platform/pc/pc_hardware.h"

namespace orv {

// Every register access, interrupt-flag change and vector change, in order,
// while the log is on.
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

// A stand-in driver that takes every request instead (nullptr: the service
// again).
void SetFossilHandlerForTests(FossilHandler handler);

}  // namespace orv
