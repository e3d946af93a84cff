#pragma once

#include "orvane/util/text.h"

namespace orv {

// True when the (DOS or Linux) name is a plain file: not a directory, and not
// hidden (a name starting with a dot is this platform's hidden file).
bool FileExists(const Text& name);

}  // namespace orv
