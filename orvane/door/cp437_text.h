// A door's text written in UTF-8 in its source, sent as the CP437 letters it
// names: every caller gets those letters (a UTF-8 line encodes them back).
//
//   using namespace orv::literals;
//   door.Print("┌─┐ {} é\r\n"_cp437, name);
//
// Converted when the door is compiled: a letter CP437 lacks, or text that is
// not UTF-8, fails the compile there. ASCII (controls and codes included) is
// kept as it is; the PC's pictures for control bytes (☺, ♪, ⌂) are not
// letters a line can carry and are refused too.
#pragma once

#include <fmt/format.h>

#include <array>
#include <cstddef>
#include <string_view>

#include "orvane/util/cp437.h"

namespace orv {
namespace cp437_detail {

// Not constexpr: reached while converting, it stops the compile there.
inline void NoCp437LetterForThisCharacter() {}
inline void TextIsNotUtf8() {}

template <size_t N>
struct Utf8Literal {
  char bytes[N] = {};
  consteval Utf8Literal(const char (&text)[N]) {
    for (size_t i = 0; i < N; ++i) bytes[i] = text[i];
  }
  static constexpr size_t size() { return N - 1; }  // without the closing 0
};

struct Letter {
  char32_t code_point;
  size_t length;  // bytes of UTF-8
};

consteval bool IsFollowing(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

consteval Letter DecodeAt(const char* text, size_t n, size_t i) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(text[i + k]); };
  const unsigned char lead = b(0);
  if (lead < 0x80) return {lead, 1};
  size_t length = 0;
  char32_t cp = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    cp = lead & 0x07;
  } else {
    TextIsNotUtf8();
  }
  if (i + length > n) TextIsNotUtf8();
  for (size_t k = 1; k < length; ++k) {
    if (!IsFollowing(b(k))) TextIsNotUtf8();
    cp = (cp << 6) | (b(k) & 0x3F);
  }
  // The shortest form only, and no surrogates.
  constexpr char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[length] || (cp >= 0xD800 && cp <= 0xDFFF)) TextIsNotUtf8();
  return {cp, length};
}

consteval char ByteFor(char32_t cp) {
  if (cp < 0x80) return static_cast<char>(cp);
  for (size_t b = 0x80; b < 0x100; ++b) {
    if (kCp437Glyphs[b] == cp) return static_cast<char>(b);
  }
  NoCp437LetterForThisCharacter();
  return '?';
}

template <Utf8Literal S>
consteval size_t LetterCount() {
  size_t count = 0;
  for (size_t i = 0; i < S.size(); i += DecodeAt(S.bytes, S.size(), i).length) ++count;
  return count;
}

template <Utf8Literal S>
consteval auto Convert() {
  std::array<char, LetterCount<S>() + 1> out{};
  size_t at = 0;
  for (size_t i = 0; i < S.size();) {
    const Letter letter = DecodeAt(S.bytes, S.size(), i);
    out[at++] = ByteFor(letter.code_point);
    i += letter.length;
  }
  return out;
}

}  // namespace cp437_detail

// The converted text, held for the life of the program (a Print format must
// be), readable as a string_view or as Print's format.
template <cp437_detail::Utf8Literal S>
struct Cp437Text {
  static constexpr auto kBytes = cp437_detail::Convert<S>();
  static constexpr size_t kSize = kBytes.size() - 1;
  constexpr operator std::string_view() const { return {kBytes.data(), kSize}; }
  constexpr operator fmt::string_view() const { return {kBytes.data(), kSize}; }
  constexpr std::string_view View() const { return {kBytes.data(), kSize}; }
};

inline namespace literals {

template <cp437_detail::Utf8Literal S>
consteval Cp437Text<S> operator""_cp437() {
  static_assert(Cp437Text<S>::kSize + 1 == Cp437Text<S>::kBytes.size());
  return {};
}

}  // namespace literals
}  // namespace orv
