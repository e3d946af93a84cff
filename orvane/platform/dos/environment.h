// The DOS environment: variables of the process, as texts.
#pragma once

#include "orvane/util/text.h"

namespace orv {

// The value of `name`, empty when it is not set.
Text GetEnvironment(const char* name);

}  // namespace orv
