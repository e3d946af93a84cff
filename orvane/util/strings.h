// Text helpers shared by the whole kit.
#pragma once

#include "orvane/util/text.h"

namespace orv {

// The path without one trailing backslash.
Text StripTrailingBackslash(const Text& path);
// Letters a-z to A-Z; every other byte unchanged.
Text UpperCase(const Text& text);
// The same for one byte: the kit's one ASCII upper case (no locale, CP437
// letters past 127 stay as they are).
constexpr char AsciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
// The first `width` characters; with `pad`, blanks fill up to `width`.
Text PadCut(const Text& text, int width, bool pad);
// PadCut with pad on, for a column built in place: `text` appended to `out`,
// or what `out` holds from `start` on, cut or padded to `width`.
void AppendPadCut(Text* out, const Text& text, int width);
void PadCutFrom(Text* out, int start, int width);
// Word n (1-based, 0 counts as 1) of blank-separated words; empty when absent.
Text NthWord(const Text& text, int n);

// The control characters (0 to 31, and 127): what may drive a terminal.
// Bytes from 128 on are CP437 letters.
constexpr bool IsControlByte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b < 32 || b == 127;
}
// A control character as "?", any other byte as it is: a caller's text
// shown without driving a terminal, in columns of the same width.
constexpr char ShownControl(char c) {
  return IsControlByte(c) ? '?' : c;
}

}  // namespace orv
