// How the door test kit reports: a Failure (an exception with the whole
// story: what was awaited, the caller's screen, the door's standard error),
// or a Result that carries the same message for code that would rather check.
#pragma once

#include <stdexcept>
#include <string>

namespace orv::testing {

class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Result {
  bool ok = true;
  std::string message;  // why not, when !ok
  explicit operator bool() const { return ok; }
};

}  // namespace orv::testing
