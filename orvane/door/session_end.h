// How a session under Door::Run ends: the kit's end does all its work, then
// the door's stack unwinds with SessionEnded, which only Run catches.
#pragma once

#include <functional>
#include <string>

#include "orvane/platform/dos/end_reason.h"

namespace orv {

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
// One Door::Run: only the outermost arms and disarms, so a nested Run that
// returns leaves the outer one's ends unwinding.
class RunScope {
 public:
  RunScope();
  ~RunScope();
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;
};
// True inside Door::Run.
bool InRun();
// The session function returned: a signal that came while the door computed
// (no kit call looked) ends the session now.
void EndOnReturn();
// For an input call: false before the end. After it: true (answer nothing)
// after Run returned or while the stack unwinds; inside Run the end is
// raised again, and the second input past the end ends the process with
// the end's code, so a door that catches everything cannot spin.
bool InputAfterEnd();

// Output calls never raise the end: one seen inside does all its work, is
// kept, and is raised at the next input call or when the session function
// returns. Under Run they also look at carrier and time (at most every
// 100 ms of the clock), so a door that only prints still ends.
class OutputScope {
 public:
  OutputScope();
  ~OutputScope();
  OutputScope(const OutputScope&) = delete;
  OutputScope& operator=(const OutputScope&) = delete;
  // The look at carrier and time, when one is due; may end the session.
  void Supervise();
};
template <typename Write>
void Output(Write&& write) {
  try {
    OutputScope scope;
    scope.Supervise();
    write();
  } catch (const SessionEnded&) {
    // Kept: LastEnd() has it for the next input call or Run's return.
  }
}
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
