// The descriptors the process was handed when it started. Only one of those
// can be a caller's line a board passed on: a number that names one of the
// kit's own descriptors (its signal pipe, the console, the node lock) must
// never become the line, whatever order the kit opened them in.
#pragma once

#include <string>

namespace orv {

// Records which descriptors are open and not close-on-exec. Runs by itself
// before main; later calls change nothing.
void TakeInheritedDescriptors();

// Empty when `fd` was handed to the process and is a socket or a terminal;
// otherwise why it cannot be the caller's line, for the sysop.
std::string InheritedLineFault(int fd);

}  // namespace orv
