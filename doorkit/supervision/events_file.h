// The node's events file and the validity of its time words.
#pragma once

#include "util/text.h"

namespace orv {

// EVENTS.<node> in the board's home directory.
Text EventsFileName();
// True for HH:MM with hours 00..23 and minutes 00..59; nothing else is ever due.
bool IsEventTime(const Text& word);

}  // namespace orv
