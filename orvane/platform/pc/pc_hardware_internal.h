// Inside the kit: the registers a driver touches for every character,
// reached inline without a lock.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "orvane/platform/pc/pc_hardware.h"
#include "orvane/platform/pc/uart8250.h"

namespace orv {
namespace hardware_detail {

// Register addresses fall in 8-byte blocks (every UART's base is a multiple
// of 8); each block's UART for the accesses served inline: null for none,
// before the UARTs are made, and while the log is on (every access is then
// logged the slow way), so the inline path needs no other test.
constexpr size_t kBlocks = 65536 / 8;
extern std::atomic<Uart8250*> g_uart_of_block[kBlocks];
uint8_t PortInSlow(uint16_t port);
void PortOutSlow(uint16_t port, uint8_t value);

// The slot of the block at `base`, for a driver that finds it once per open
// and loads the UART from it per character.
inline const std::atomic<Uart8250*>* UartSlot(uint16_t base) {
  return &g_uart_of_block[base / 8];
}

inline uint8_t PortInInline(uint16_t port) {
  if (Uart8250* u = g_uart_of_block[port / 8].load(std::memory_order_relaxed)) {
    uint8_t v;
    if (u->ReadFast(port & 7, &v)) return v;
  }
  return PortInSlow(port);
}
inline void PortOutInline(uint16_t port, uint8_t value) {
  if (Uart8250* u = g_uart_of_block[port / 8].load(std::memory_order_relaxed)) {
    if (u->WriteFast(port & 7, value)) return;
  }
  PortOutSlow(port, value);
}

}  // namespace hardware_detail
}  // namespace orv
