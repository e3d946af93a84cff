// The port facade: the only way the kit reaches the caller's line. Every
// operation does nothing (or answers false) on a node without a port.
#pragma once

#include <string_view>

#include "orvane/util/text.h"

namespace orv {

void ComOpen();
void ComClose();
void ComSend(const Text& text);
void ComSendLn(const Text& text);
// ComSendLn for bytes of any length (a listing's row), in one send.
void ComSendLine(std::string_view bytes);
bool ComCharReady();
char ComReadChar();
bool ComCarrier();
bool ComRinging();
void ComPurgeInput();
void ComHangup();
// The descriptor that becomes readable when the caller sends, -1 when none;
// lets the key wait sleep in poll instead of spinning.
int ComPollFd();
// True when a wait on ComPollFd's descriptor ends by itself at a hang-up.
bool ComHangupWakesPoll();

// Sees every byte the caller is sent (a line's end as CR LF), before the
// line's own encoding: a door's model of the caller's screen. One watch;
// nullptr removes it. ComWatchLocal is the same for the text a local
// session's caller is shown instead.
using CallerBytesWatch = void (*)(std::string_view bytes);
void SetCallerBytesWatch(CallerBytesWatch watch);
CallerBytesWatch CurrentCallerBytesWatch();
// ComSend for bytes the watch was told of its own way.
void ComSendSeen(const Text& text);
void ComWatchLocal(std::string_view bytes);

}  // namespace orv
