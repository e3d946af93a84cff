// The FOSSIL driver's service (software interrupt 14h) over the ports' lines:
// the functions doors use, answering as a FOSSIL driver does. A port answers
// the init request only when a line stands behind it.
#pragma once

#include <cstdint>

namespace orv {

// The register image of one request.
struct FossilRequest {
  uint16_t AX = 0, BX = 0, CX = 0, DX = 0, BP = 0, SI = 0, DI = 0, DS = 0, ES = 0, Flags = 0;

  uint8_t AH() const { return static_cast<uint8_t>(AX >> 8); }
  uint8_t AL() const { return static_cast<uint8_t>(AX & 0xFF); }
  void SetAH(uint8_t v) { AX = static_cast<uint16_t>((AX & 0x00FF) | (v << 8)); }
  void SetAL(uint8_t v) { AX = static_cast<uint16_t>((AX & 0xFF00) | v); }
};

// Issues interrupt 14h with `request`; the answer is left in it.
void FossilInterrupt(FossilRequest& request);

// The descriptor the line of driver port `port` (COM1 is 0) waits on, -1 when
// there is none. Queued output is written first: the door is about to wait.
int FossilPollFd(uint16_t port);

// True when the line of driver port `port` has nothing left that a DTR pulse
// could hang up: it has no modem lines (lowering DTR ended the connection) or
// its carrier is gone. False for a stand-in driver, whose timing is its own.
bool FossilLineDropped(uint16_t port);

// For tests: a stand-in driver that takes every request instead (nullptr: the
// service again).
using FossilHandler = void (*)(FossilRequest& request);
void SetFossilHandlerForTests(FossilHandler handler);

}  // namespace orv
