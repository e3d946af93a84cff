// The process stand-ins: ending with an exit code, the run-time error stop,
// the pause, and the heap figure.
#pragma once

#include <cstdint>

#include "orvane/platform/dos/end_reason.h"
#include "orvane/util/text.h"

namespace orv {

// Ends the program with `code` after flushing the caller's line, writing the
// screen dump and restoring the sysop's terminal. Never returns.
[[noreturn]] void Terminate(int code);
// "Runtime error N" with what failed, on the local screen (and standard error
// when no console is drawn), then Terminate(N).
[[noreturn]] void RunError(int code, const Text& what);
// The kit's pause: `ms` milliseconds of clock time, after every line has sent
// what it holds, so the caller sees what came before the pause in time.
void DelayMs(int ms);
// The run-time error of a heap that is out.
constexpr int kHeapOverflowCode = 203;
// Installs the heap-overflow stop (run-time error 203) for failed allocations.
void InstallHeapOverflowStop();
// Free memory of the kit's heap in bytes, as the platform can tell it.
int64_t HeapFreeBytes();

// SIGTERM and SIGINT end the session in order and SIGHUP is noted (the kit
// ends only a session without a caller on it): the handlers only set flags, which the kit reads
// where it waits or writes. A second SIGTERM or SIGINT while the end is under way ends the process
// at once (terminal restored).
void InstallEndSignals();
// Readable once a signal came since the last DrainSignalWake: waits poll it
// beside the line and the console, so no signal waits out a long sleep. -1
// before InstallEndSignals.
int SignalWakeFd();
void DrainSignalWake();
// The signal that asked the session to end, 0 when none did.
int PendingEndSignal();
// True once a SIGHUP came (a terminal went away or was hung up).
bool HangupSignalled();
// For the door API: `begin` runs as a session's end starts, before the line
// is hung up; `unwind` takes the place of the exit once Terminate has done its
// end work, and leaves by an exception. They stay set until dropped, so an end
// that comes after one that did its work unwinds too.
struct SessionEndHooks {
  void (*begin)(const Text& reason) = nullptr;
  void (*unwind)(int code) = nullptr;
};
void SetSessionEndHooks(const SessionEndHooks& hooks);
// Where the kit's ends start: runs the `begin` hook, if any.
void SessionEndBegins(const Text& reason);

}  // namespace orv
