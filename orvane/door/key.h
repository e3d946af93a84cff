// A key as a door sees it: a character, or one of the named keys a caller's
// terminal or the local keyboard sends (arrows, Home, End, F1..F12, ...).
#pragma once

#include <cstdint>

namespace orv {

struct Key {
  enum class Code : uint8_t {
    Char,
    Up,
    Down,
    Left,
    Right,
    Home,
    End,
    PgUp,
    PgDn,
    Ins,
    Del,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12
  };
  Code code = Code::Char;
  char ch = 0;              // the character when code == Char (CP437 byte)
  bool from_sysop = false;  // typed at the local keyboard rather than by the caller
  bool IsChar() const { return code == Code::Char; }
  bool operator==(const Key&) const = default;
};

// "Char", "Up", "F1", ... for logs and tests; "?" for a value out of range.
const char* KeyName(Key::Code code);

}  // namespace orv
