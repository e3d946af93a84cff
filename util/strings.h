// Text helpers shared by the whole kit.
#pragma once

#include "util/text.h"

namespace orv {

// The path without one trailing backslash.
Text StripTrailingBackslash(const Text& path);
// Letters a-z to A-Z; every other byte unchanged.
Text UpperCase(const Text& text);
// The first `width` characters; with `pad`, blanks fill up to `width`.
Text PadCut(const Text& text, int width, bool pad);
// Word n (1-based, 0 counts as 1) of blank-separated words; empty when absent.
Text NthWord(const Text& text, int n);

}  // namespace orv
