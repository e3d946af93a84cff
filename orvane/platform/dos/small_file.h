// A small text file read whole, refusing what is no plain file (a FIFO would
// block the door, a device could hand it endless bytes).
#pragma once

#include <cstddef>
#include <string>

namespace orv {

// False with the reason in `why` (the system's, or "not a plain file", or
// its size) when `path` is not a plain file of at most `most` bytes.
// The bytes pass through no buffer that is freed or left on the stack with
// them: a file that holds a secret is wiped by its owner alone (WipedOnExit).
bool ReadSmallFile(const std::string& path, size_t most, std::string* bytes, std::string* why);

// Zeroes a string's bytes where they lie, before it is freed.
void WipeBytes(std::string* bytes);
class WipedOnExit {
 public:
  explicit WipedOnExit(std::string* bytes) : bytes_(bytes) {}
  ~WipedOnExit() { WipeBytes(bytes_); }
  WipedOnExit(const WipedOnExit&) = delete;
  WipedOnExit& operator=(const WipedOnExit&) = delete;

 private:
  std::string* bytes_;
};

}  // namespace orv
