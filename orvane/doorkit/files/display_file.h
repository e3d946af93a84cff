#pragma once

#include <functional>

#include "orvane/util/text.h"

namespace orv {

bool DisplayFile(const Text& name);
// DisplayFile that asks `stop` after each line whether to end the file there
// (a hot-key menu the caller cut short).
bool DisplayFileUntil(const Text& name, const std::function<bool()>& stop);
bool DisplayFileRaw(const Text& name);
// DisplayFileUntil for the door API: a caller without the variant of its
// graphics mode is shown the ASCII one, which every terminal reads. The kit's
// own displays keep DisplayFile's choice.
bool DisplayFileAnyVariant(const Text& name, const std::function<bool()>& stop = {});

}  // namespace orv
