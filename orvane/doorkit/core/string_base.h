#pragma once

#include <cstdint>

#include "orvane/util/text.h"

namespace orv {

// Reads STRS<language>.<node> into the four string blocks. 0 when read, else
// the open error, or 1 when entries 151 to 200 could not all be read.
int LoadStringBase();
// Puts `text` into entry 1..200 (the kit's own texts when there is no
// board); any other number is left alone.
void SetStringBaseEntry(int16_t index, const Text& text);
// Entry 1..200; out of range gives the out-of-range text.
Text StringBaseEntry(int16_t index);

}  // namespace orv
