// A small text file read whole, refusing what is no plain file (a FIFO would
// block the door, a device could hand it endless bytes).
#pragma once

#include <cstddef>
#include <string>

namespace orv {

// False with the reason in `why` (the system's, or "not a plain file", or
// its size) when `path` is not a plain file of at most `most` bytes.
bool ReadSmallFile(const std::string& path, size_t most, std::string* bytes, std::string* why);

}  // namespace orv
