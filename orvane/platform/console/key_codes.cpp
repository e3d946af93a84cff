// The tables from terminal key names to PC keys: edit keys, function keys,
// numbered keys, code points and the Alt scan codes.
#include "orvane/platform/console/key_codes_internal.h"

#include <array>
#include <cstring>

#include "orvane/platform/console/key_decoder.h"
#include "orvane/util/cp437.h"

namespace orv {
namespace {

// Plain (Shift gives the same), Ctrl and Alt codes of the grey keys.
constexpr std::array<std::array<uint8_t, 3>, 10> kEditCodes = {{
    {71, 119, 151},  // Home
    {72, 141, 152},  // Up
    {73, 132, 153},  // PgUp
    {75, 115, 155},  // Left
    {77, 116, 157},  // Right
    {79, 117, 159},  // End
    {80, 145, 160},  // Down
    {81, 118, 161},  // PgDn
    {82, 146, 162},  // Ins
    {83, 147, 163},  // Del
}};

}  // namespace

namespace key_detail {

// xterm's modifier parameter: 1 + shift(1) + alt(2) + ctrl(4) + meta(8).
Mods XtermMods(int m) {
  Mods mods;
  if (m < 2) return mods;
  const int bits = m - 1;
  mods.shift = (bits & 1) != 0;
  mods.alt = (bits & 10) != 0;
  mods.ctrl = (bits & 4) != 0;
  return mods;
}

void Extended(uint8_t code, std::string* out) {
  if (code == 0) return;  // no such key: nothing rather than a wrong one
  out->push_back('\0');
  out->push_back(static_cast<char>(code));
}

void EditKey(Edit key, Mods m, std::string* out) {
  const auto& codes = kEditCodes[key];
  Extended(m.alt ? codes[2] : m.ctrl ? codes[1] : codes[0], out);
}

// The BIOS gives Alt before Ctrl before Shift.
void FunctionKey(int n, Mods m, std::string* out) {
  if (n >= 1 && n <= 10) {
    const uint8_t base = m.alt     ? scan::kAltF1
                         : m.ctrl  ? scan::kCtrlF1
                         : m.shift ? scan::kShiftF1
                                   : scan::kF1;
    Extended(static_cast<uint8_t>(base + n - 1), out);
  } else if (n == 11 || n == 12) {
    const uint8_t base = m.alt ? 139 : m.ctrl ? 137 : m.shift ? 135 : scan::kF11;
    Extended(static_cast<uint8_t>(base + n - 11), out);
  }
}

// ESC [ n ~ and rxvt's ESC [ n ^ / $ / @.
void TildeKey(int n, Mods m, bool f11_is_shift_f1, std::string* out) {
  switch (n) {
    case 1:
    case 7:
      EditKey(kHome, m, out);
      return;
    case 2:
      EditKey(kIns, m, out);
      return;
    case 3:
      EditKey(kDel, m, out);
      return;
    case 4:
    case 8:
      EditKey(kEnd, m, out);
      return;
    case 5:
      EditKey(kPgUp, m, out);
      return;
    case 6:
      EditKey(kPgDn, m, out);
      return;
    default:
      break;
  }
  if (n >= 11 && n <= 15) return FunctionKey(n - 10, m, out);
  if (n >= 17 && n <= 21) return FunctionKey(n - 11, m, out);
  if (n == 23 || n == 24) {
    if (!f11_is_shift_f1) return FunctionKey(n - 12, m, out);
    m.shift = true;
    return FunctionKey(n - 22, m, out);
  }
  // F13..F20 are Shift-F3..Shift-F10 wherever they are sent.
  int f = 0;
  if (n == 25 || n == 26) f = n - 22;
  if (n == 28 || n == 29) f = n - 23;
  if (n >= 31 && n <= 34) f = n - 24;
  if (f == 0) return;
  m.shift = true;
  FunctionKey(f, m, out);
}

// A key given as its code point with modifiers (CSI u, modifyOtherKeys).
void CodePointKey(long cp, Mods m, std::string* out) {
  if (m.alt) {
    if (cp > 0 && cp < 128) Extended(AltScanCode(static_cast<char>(cp)), out);
    return;
  }
  if (m.ctrl && cp < 128) {
    const char c = static_cast<char>(cp);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      out->push_back(static_cast<char>(c & 0x1F));
      return;
    }
    if (c == '@' || c == ' ' || c == '2') return Extended(scan::kCtrlAt, out);
  }
  if (cp == 9 && m.shift) return Extended(scan::kShiftTab, out);
  if (cp == 127) cp = 8;
  if (cp == 0) return Extended(scan::kCtrlAt, out);
  if (cp > 0 && cp < 128) {
    out->push_back(static_cast<char>(cp));
    return;
  }
  if (cp >= 128 && cp <= 0x10FFFF) {
    const uint8_t b = UnicodeToCp437(static_cast<char32_t>(cp), 0);
    if (b >= 0x80) out->push_back(static_cast<char>(b));
  }
}

}  // namespace key_detail

uint8_t AltScanCode(char c) {
  static constexpr const char* kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr uint8_t kFirst[] = {16, 30, 44};
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (int r = 0; r < 3; ++r) {
    const char* at = c != '\0' ? std::strchr(kRows[r], c) : nullptr;
    if (at != nullptr) return static_cast<uint8_t>(kFirst[r] + (at - kRows[r]));
  }
  if (c >= '1' && c <= '9') return static_cast<uint8_t>(scan::kAlt1 + (c - '1'));
  if (c == '0') return 129;
  if (c == '-') return 130;
  if (c == '=') return 131;
  return 0;
}

}  // namespace orv
