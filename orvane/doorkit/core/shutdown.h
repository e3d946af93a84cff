#pragma once

#include <cstdint>

#include "orvane/util/text.h"

namespace orv {

// The exit code of a lock-out (Alt-L) in a door without a board of ours: the
// host board must tell it from a normal end. On our own board it stays 0.
constexpr uint8_t kLockedOutExitCode = 10;
// The exit code of a start refused because another door holds the node: a
// board or a script moves on to the next node on it, and on nothing else.
constexpr uint8_t kNodeBusyExitCode = 9;

// Ends the session: log line, node file, line handling, closing screen.
[[noreturn]] void DoorShutdown(uint8_t exit_code, const Text& reason, bool hangup_command);
// The quiet end: capture file, kit memory and port given back; returns.
void DoorClose();
// The line of an error code on the closing screen, without its prefix;
// empty for 0.
Text ShutdownMessage(int code);

}  // namespace orv
