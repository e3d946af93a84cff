/*
 * Translates between CP437 bytes and Unicode with one glyph table, indexed by the byte one way and
 * searched the other way.
 */
#include "orvane/util/cp437.h"

namespace orv {

char32_t Cp437ToUnicode(uint8_t byte) { return kCp437Glyphs[byte]; }

void AppendCp437AsUtf8(uint8_t byte, std::string* out) {
  char32_t c = kCp437Glyphs[byte];
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    // Three bytes reach up to U+FFFF, so the table must hold nothing above it. U+2588 becomes E2
    // 96 88.
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

uint8_t UnicodeToCp437(char32_t code_point, uint8_t fallback) {
  if (code_point >= 0x20 && code_point < 0x7F) return static_cast<uint8_t>(code_point);
  if (code_point < 0x20) return static_cast<uint8_t>(code_point);  // controls pass as they are
  // The upper half is searched before the glyphs of bytes 1 to 31; a code point found in neither
  // gives `fallback`.
  for (int b = 128; b < 256; ++b) {
    if (kCp437Glyphs[static_cast<size_t>(b)] == code_point) return static_cast<uint8_t>(b);
  }
  for (int b = 1; b < 32; ++b) {
    if (kCp437Glyphs[static_cast<size_t>(b)] == code_point) return static_cast<uint8_t>(b);
  }
  return fallback;
}

}  // namespace orv
