// A start that fails, written where the sysop can read it: under many boards
// standard error is the caller's screen, wiped by the menu's redraw.
#pragma once

#include <string>

namespace orv {

// The file a failed start goes to: --log; else the node log, LOG<node>.TXT
// in the node's log directory once the node's settings are known, before
// that in the door's directory (the working one or --door-dir). Node 1
// when the node is not known yet. Empty for a local try-out (--local) that
// names no --log: it writes nothing.
std::string StartupLogName();

// Appends "HH:MM:SS  line" to that file while the kit is starting (between
// the two calls below); quietly nothing when it cannot.
void LogStartupFault(const std::string& line);
void BeginStartupLog();
void EndStartupLog();

}  // namespace orv
