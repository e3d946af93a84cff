// Code page 437 glyphs as Unicode, for drawing board texts on UTF-8 terminals.
#pragma once

#include <cstdint>
#include <string>

namespace orv {

// The Unicode code point of the CP437 glyph of `byte` (control bytes show as
// their PC glyphs, 0 as a blank).
char32_t Cp437ToUnicode(uint8_t byte);
// The glyph as UTF-8, appended to `out`.
void AppendCp437AsUtf8(uint8_t byte, std::string* out);
// The CP437 byte for a code point; `fallback` when the page has none.
uint8_t UnicodeToCp437(char32_t code_point, uint8_t fallback = '?');

}  // namespace orv
