// Hooks for the tests of the process stand-ins. Not installed.
#pragma once

namespace orv {

// Instead of exiting, Terminate throws TerminateSignal while this is on.
struct TerminateSignal {
  int code;
};
void SetTerminateThrowsForTests(bool on);
// Forgets the signals that came.
void ResetEndSignalsForTests();

}  // namespace orv
