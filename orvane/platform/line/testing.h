// Hooks for the tests of the caller's line. Not installed.
#pragma once

#include <memory>

#include "orvane/platform/line/lines.h"

namespace orv {

// Puts `line` behind `port` (nullptr: no line), or forgets all lines so the
// environment is read again.
void LinesSetForTests(int port, std::unique_ptr<Line> line);
void LinesResetForTests();

}  // namespace orv
