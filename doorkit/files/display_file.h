/*
 * Declares two display calls that take a file name and return a bool.
 */
#pragma once

#include "util/text.h"

namespace orv {

bool DisplayFile(const Text& name);
bool DisplayFileRaw(const Text& name);

}  // namespace orv
