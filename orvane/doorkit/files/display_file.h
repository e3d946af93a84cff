/*
 * Two ways to show a named file, each telling whether it could be opened.
 */
#pragma once

#include "orvane/util/text.h"

namespace orv {

bool DisplayFile(const Text& name);
bool DisplayFileRaw(const Text& name);

}  // namespace orv
