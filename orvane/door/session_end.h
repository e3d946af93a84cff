// How a session under Door::Run ends: the kit's end does all its work, then
// the door's stack unwinds with SessionEnded, which only Run catches.
#pragma once

#include <functional>
#include <string>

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

// "Lost carrier", "Signal", ... for logs and tests.
const char* EndReasonName(EndReason reason);

// Not a std::exception on purpose: a door's catch of std::exception must not
// stop the session's end on its way to Run.
struct SessionEnded {
  EndReason reason = EndReason::Other;
  int exit_code = 0;
  std::string text;  // the kit's words for the end, as the node log has them
};

namespace session_end {

// Between Arm and Disarm the kit's ends unwind instead of exiting.
void Arm();
void Disarm();
// Functions that run once at the start of the end, before the line is hung up.
void AddOnEnd(std::function<void()> fn);
// True once the session has ended (the kit is closed: no more line, no screen).
bool Ended();
// The end that came, when Ended().
const SessionEnded& LastEnd();
// The orderly end after the door's own exception: node file, log line with
// `what`, line and capture closed, then unwinds with DoorError and code 1.
[[noreturn]] void EndOnDoorError(const std::string& what);
// Which reason the kit's words for an end name.
EndReason ReasonFromText(const std::string& text);
// Throws the last end again, for API calls made after the end.
[[noreturn]] void ThrowEnded();

}  // namespace session_end
}  // namespace orv
