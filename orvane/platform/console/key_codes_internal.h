// The PC keys a terminal's key names stand for: the grey edit keys and the
// function keys under each modifier, the numbered keys of ESC [ n ~, and keys
// given as a code point. The decoder's state machine picks the name.
#pragma once

#include <cstdint>
#include <string>

namespace orv {
namespace key_detail {

struct Mods {
  bool shift = false, alt = false, ctrl = false;
};

// The modifiers an xterm parameter carries.
Mods XtermMods(int m);

enum Edit { kHome, kUp, kPgUp, kLeft, kRight, kEnd, kDown, kPgDn, kIns, kDel };

// 0 and `code`, nothing for code 0.
void Extended(uint8_t code, std::string* out);
void EditKey(Edit key, Mods m, std::string* out);
// F1..F12 as the modifiers make them.
void FunctionKey(int n, Mods m, std::string* out);
// The key of ESC [ n ~ (and rxvt's ^ $ @ finals).
void TildeKey(int n, Mods m, bool f11_is_shift_f1, std::string* out);
void CodePointKey(long cp, Mods m, std::string* out);

}  // namespace key_detail
}  // namespace orv
