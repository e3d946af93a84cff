// One door a node: two doors on a node would share its drop file, node file
// and capture, so a door holds the node's lock file while it runs.
#pragma once

#include "orvane/util/text.h"

namespace orv {

// "ORVLOCK." + the node, in `dir` (a DOS or Linux path).
Text NodeLockName(const Text& dir, int node);
// Takes the node's lock for the rest of the run; a node another door holds
// stops the start with exit code 1. A lock file that cannot be made is a
// note for the sysop, and the door runs; a symbolic link in its place stops
// the start (never followed).
void HoldNode(const Text& dir, int node);

}  // namespace orv
