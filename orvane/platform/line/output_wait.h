// While the door's output waits for the caller (a full socket, XOFF, CTS), the
// kit above keeps the sysop's console and its supervision going through one
// hook that the waiting write loops run. The platform never calls up into the
// kit otherwise.
#pragma once

namespace orv {

using OutputWaitHook = void (*)();

// A write loop that waits runs the hook at most this often (real time), so the
// sysop's keys and the session's clock are looked at while output is held.
constexpr int kOutputWaitHookMs = 100;

// Installs the hook; nullptr removes it (the end of a session is under way).
void SetOutputWaitHook(OutputWaitHook hook);
// Runs the hook when one is installed, the last run is kOutputWaitHookMs old
// and no run is under way. The hook writes to the line itself: a write inside
// it that would wait again gives up instead of starting the hook over.
void RunOutputWaitHook();
// True while the hook runs: a write that would wait must not.
bool InOutputWaitHook();

}  // namespace orv
