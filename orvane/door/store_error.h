// The one error of the store: a line naming the file and the reason.
#pragma once

#include <stdexcept>
#include <string>

namespace orv {

class StoreError : public std::runtime_error {
 public:
  explicit StoreError(const std::string& line) : std::runtime_error(line) {}
};

}  // namespace orv
