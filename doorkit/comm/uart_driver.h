// The kit's own interrupt-driven driver for 8250-family UARTs.
#pragma once

#include <cstdint>

namespace orv {

void UartReset();
bool UartOpen(uint8_t port, uint16_t rate, uint16_t base_override, uint8_t irq_override,
              uint16_t vector_override, uint8_t data_bits, char parity, uint8_t stop_bits);
void UartClose();
void UartSendChar(char c);
bool UartCharReady();
char UartReadChar();
bool UartCarrier();
bool UartRinging();
void UartPurgeInput();
void UartHangup();

}  // namespace orv
