// The first record of a board file the door cannot run without reading,
// where a missing or short file leaves zeros and the sysop is told why.
#pragma once

#include <cstdint>

#include "orvane/util/text.h"

namespace orv {

// Reads the first `size` bytes of `name` into `into`; false when the file
// does not open or holds no whole record, after a line on standard error
// naming the file, what was wrong, and that `what` reads as zeros. `into`
// may hold part of a record then.
bool ReadFirstRecord(const Text& name, int size, uint8_t* into, const char* what);

}  // namespace orv
