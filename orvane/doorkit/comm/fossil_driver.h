// The client of a FOSSIL driver: one routine per driver function, ports
// counted from 1 (the driver counts from 0).
#pragma once

#include <cstdint>

#include "orvane/util/text.h"

namespace orv {

// Stops the program with exit code 1 when no driver answers for the port.
void FossilInit(uint8_t port);
// The line parameter byte of function 00h.
uint8_t FossilLineByte(uint16_t rate, uint8_t data_bits, char parity, uint8_t stop_bits);
// No request at all for a rate of 0.
void FossilSetLine(uint8_t port, uint16_t rate, uint8_t data_bits, char parity, uint8_t stop_bits);
void FossilSendChar(uint8_t port, char c);
char FossilReadChar(uint8_t port);
bool FossilCarrier(uint8_t port);
void FossilSetDtr(uint8_t port, bool raise);
void FossilFlushOutput(uint8_t port);
bool FossilCharReady(uint8_t port);
// A CR waiting; the character stays in the driver's buffer.
bool FossilRinging(uint8_t port);
void FossilSendText(uint8_t port, const Text& text);
// The text, then CR LF.
void FossilSendLine(uint8_t port, const Text& text);
// True when carrier is gone at the end.
bool FossilHangup(uint8_t port);

}  // namespace orv
