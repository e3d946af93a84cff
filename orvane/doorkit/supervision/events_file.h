// The node's events file.
#pragma once

#include "orvane/util/text.h"

namespace orv {

// EVENTS.<node> in the board's home directory.
Text EventsFileName();

}  // namespace orv
