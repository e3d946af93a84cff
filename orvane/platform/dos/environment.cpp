#include "orvane/platform/dos/environment.h"

#include <cstdlib>

namespace orv {

Text GetEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? Text(value) : Text();
}

}  // namespace orv
