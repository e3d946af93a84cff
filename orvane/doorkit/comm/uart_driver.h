// The kit's own interrupt-driven driver for 8250-family UARTs: one port at a
// time, received characters gathered by the interrupt handler into a ring,
// sending polled with CTS and XON/XOFF flow control.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string_view>

#include "orvane/platform/pc/pc_hardware.h"

namespace orv {

// Indexed by port number - 1: the PC's own table.
using UartPortEntry = PcSerialPort;
inline constexpr const UartPortEntry (&UartPortTable)[8] = kPcSerialPorts;

// 8193 cells, at most 8192 characters held. Head and the cells are written
// only by the handler, Tail only by UartReadChar; Count by both, each change
// one indivisible step.
struct UartReceiveRing {
  static constexpr uint16_t kLastCell = 8192;
  static constexpr uint16_t kCapacity = 8192;
  std::array<uint8_t, kLastCell + 1> Cells{};
  std::atomic<uint16_t> Head{0};
  std::atomic<uint16_t> Tail{0};
  std::atomic<uint16_t> Count{0};
};
extern UartReceiveRing ReceiveRing;
// Set by a received XOFF, cleared by XON or any other character.
extern std::atomic<bool> TransmitPaused;
// Every character waits for CTS while this is true (always, in the door).
extern bool CtsHandshake;
// A caller's XOFF holds one character at most this long, and all the holds of
// a session together at most kXoffSessionHoldMs (clock milliseconds); past
// that the session's XOFFs no longer hold output.
constexpr int64_t kXoffHoldMs = 60000;
constexpr int64_t kXoffSessionHoldMs = 300000;
// Clock milliseconds XOFF has held output since UartReset.
int64_t UartXoffHeldMs();

struct UartDriverState {
  bool Open = false;
  uint16_t BaseAddress = 0, Irq = 0, Vector = 0;
  InterruptHandler SavedVector = nullptr;
  uint8_t SavedLcr = 0, SavedMask = 0, SavedIer = 0;
};
const UartDriverState& UartState();

void UartReset();
// False, holding no port, for a rate of 0 or a port outside 1..8 without an
// IRQ override.
bool UartOpen(uint8_t port, uint16_t rate, uint16_t base_override, uint8_t irq_override,
              uint16_t vector_override, uint8_t data_bits, char parity, uint8_t stop_bits);
void UartClose();
void UartSendChar(char c);
// UartSendChar for each character of `text`, in order.
void UartSendText(std::string_view text);
bool UartCharReady();
// Only when UartCharReady is true; an empty ring answers 0 and stays as it is.
char UartReadChar();
bool UartCarrier();
bool UartRinging();
void UartPurgeInput();
void UartHangup();
// Installed on the port's vector; runs when the UART has received a byte.
void UartReceiveInterrupt();

}  // namespace orv
