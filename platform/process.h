// The process stand-ins: ending with an exit code, the run-time error stop,
// and the heap figure.
#pragma once

#include <cstdint>

#include "util/text.h"

namespace orv {

// Ends the program with `code` after flushing the caller's line, writing the
// screen dump and restoring the sysop's terminal. Never returns.
[[noreturn]] void Terminate(int code);
// "Runtime error N" with what failed, on the local screen (and standard error
// when no console is drawn), then Terminate(N).
[[noreturn]] void RunError(int code, const Text& what);
// Installs the heap-overflow stop (run-time error 203) for failed allocations.
void InstallHeapOverflowStop();
// Free memory of the kit's heap in bytes, as the platform can tell it.
int64_t HeapFreeBytes();

// For tests: instead of exiting, Terminate throws TerminateSignal.
struct TerminateSignal {
  int code;
};
void SetTerminateThrowsForTests(bool on);

}  // namespace orv
