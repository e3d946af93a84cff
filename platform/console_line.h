// The screen's own line input: a line typed at the local keyboard, echoed on
// the local screen only (nothing reaches the caller).
#pragma once

#include "util/text.h"

namespace orv {

// Reads up to `max_length` characters (at most 255); BS takes the last one
// back, CR ends the line. Extended keys are ignored. Without a local terminal
// it ends when no typed keys are left.
Text ConsoleReadLine(int max_length);

}  // namespace orv
