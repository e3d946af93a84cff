// Why a session ends, named where the kit decides the end, so that what reads
// it never depends on the words of a message.
#pragma once

#include <cstdint>

namespace orv {

enum class EndReason : uint8_t {
  CarrierLost,   // "Lost carrier"
  TimeUp,        // the caller's time ran out
  Idle,          // no key for too long
  SysopHangup,   // Alt-H
  SysopExit,     // Alt-X: the line stays up, exit code 100
  LockedOut,     // Alt-L
  ForcedLogoff,  // a timed event
  Signal,        // SIGTERM or SIGINT: exit code 128 + the signal
  RunError,      // a file or memory failure: exit code the error's number
  DoorError,     // an exception from the door's own code: exit code 1
  Other,         // any other end the kit made (e.g. Terminate called directly)
};

// Set just before the kit starts the end it names.
void SetEndReason(EndReason reason);
// The reason set since the last take (Other when none), forgotten.
EndReason TakeEndReason();

}  // namespace orv
