// The port facade: the only way the kit reaches the caller's line. Every
// operation does nothing (or answers false) on a node without a port.
#pragma once

#include "orvane/util/text.h"

namespace orv {

void ComOpen();
void ComClose();
void ComSend(const Text& text);
void ComSendLn(const Text& text);
bool ComCharReady();
char ComReadChar();
bool ComCarrier();
bool ComRinging();
void ComPurgeInput();
void ComHangup();
// The descriptor that becomes readable when the caller sends, -1 when none;
// lets the key wait sleep in poll instead of spinning.
int ComPollFd();

}  // namespace orv
