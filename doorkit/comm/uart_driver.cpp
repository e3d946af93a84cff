/*
 * Accepts any open request by returning true, drops the characters sent, and reports no input,
 * carrier or ring; a read gives a zero character.
 */
#include "doorkit/comm/uart_driver.h"

namespace orv {

void UartReset() {}
bool UartOpen(uint8_t, uint16_t, uint16_t, uint8_t, uint16_t, uint8_t, char, uint8_t) { return true; }
void UartClose() {}
void UartSendChar(char) {}
bool UartCharReady() { return false; }
char UartReadChar() { return 0; }
bool UartCarrier() { return false; }
bool UartRinging() { return false; }
void UartPurgeInput() {}
void UartHangup() {}

}  // namespace orv
