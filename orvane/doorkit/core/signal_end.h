// The end of a session that SIGTERM or SIGINT asked for, or that the sysop's
// terminal going away brings about when there is no caller.
#pragma once

namespace orv {

// When an end signal came, or a session without a caller lost the sysop's
// terminal (SIGHUP, or the terminal's end of file: ended as SIGHUP): the
// session ends in order (node file as at shutdown, line hung up, capture
// closed, terminal restored, screen dump written) and the program exits with
// 128 + the signal. Otherwise returns. Called where the kit waits and where
// it writes to the caller, never from the signal handler itself.
void EndSessionOnSignal();

}  // namespace orv
