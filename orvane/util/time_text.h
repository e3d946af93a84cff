// Clock texts and the minute arithmetic of the kit.
#pragma once

#include <cstdint>

#include "orvane/util/clock.h"
#include "orvane/util/text.h"

namespace orv {

Text TimeText();       // HH:MM:SS
Text ShortTimeText();  // HH:MM
Text DateText();       // MM-DD-YY
Text TimeText(const ClockTime& t);
Text ShortTimeText(const ClockTime& t);
Text DateText(const ClockTime& t);

// Seconds from A forward to B by whole clock minutes, wrapping at midnight.
// Texts the minute steps never reach answer 2147483647.
int32_t SecondsBetween(const Text& a, const Text& b);

}  // namespace orv
