/*
 * Runs a byte-at-a-time state machine that turns terminal input into PC key bytes. Feed hands each
 * byte to the handler of the current state; Ground emits plain characters or opens an escape, CSI,
 * SS3 or UTF-8 sequence, and the finishing handlers map what was gathered to a key through the
 * key_detail functions. Parameters, the Alt mark and UTF-8 progress live in members between calls,
 * so a sequence may be split across reads. When input pauses, the caller runs Flush to settle what
 * is still held.
 */
#include "orvane/platform/console/key_decoder.h"

#include <array>
#include <cstring>

#include "orvane/platform/console/key_codes_internal.h"
#include "orvane/util/cp437.h"

namespace orv {

using namespace key_detail;

namespace {

// Parameters of a finished CSI: numbers split by ';', each cut at ':'.
// Answers the count, or -1 when they are not plain numbers.
int ParseParams(const std::string& text, std::array<long, 4>* values) {
  // A number left out stays -1, so callers can tell it from 0: "1;5" gives 1, 5, -1, -1 and the
  // count 2.
  values->fill(-1);
  int count = 0;
  size_t i = 0;
  if (text.empty()) return 0;
  while (true) {
    if (count == 4) return -1;
    long v = -1;
    bool sub = false;
    while (i < text.size() && text[i] != ';') {
      const char c = text[i++];
      if (c == ':') {
        sub = true;
      } else if (c >= '0' && c <= '9') {
        // Digits after a ':' are skipped, so "97:65;5" yields 97 and 5.
        if (!sub) v = (v < 0 ? 0 : v) * 10 + (c - '0');
        // Tested after each digit, so a long run of digits is refused before it can overflow.
        if (v > 0x10FFFF) return -1;
      } else {
        return -1;
      }
    }
    (*values)[count++] = v;
    // A trailing ';' still counts as an empty number: "1;" answers 2, the second being -1.
    if (i >= text.size()) return count;
    ++i;  // the ';'
  }
}

}  // namespace

// Leaves utf8_lead_ alone, because InUtf8 and Flush pass it to Meta after calling this.
void KeyDecoder::Reset() {
  state_ = State::kGround;
  alt_ = false;
  params_.clear();
  overflow_ = false;
  utf8_left_ = 0;
}

void KeyDecoder::Feed(std::string_view bytes, std::string* pc_keys) {
  for (char c : bytes) Feed(static_cast<uint8_t>(c), pc_keys);
}

void KeyDecoder::Feed(uint8_t b, std::string* out) {
  switch (state_) {
    case State::kGround:
      return Ground(b, out);
    case State::kEsc:
    case State::kEscEsc:
      return AfterEsc(b, out);
    case State::kCsi:
      return InCsi(b, out);
    case State::kCsiBracket:
      state_ = State::kGround;
      if (b >= 'A' && b <= 'E') {
        Mods m;
        m.alt = alt_;
        return FunctionKey(b - 'A' + 1, m, out);
      }
      // An ESC here opens a new sequence; other unexpected bytes are swallowed with the broken
      // one.
      if (b == 0x1B) state_ = State::kEsc;
      return;
    case State::kSs3:
      return InSs3(b, out);
    case State::kUtf8:
      return InUtf8(b, out);
  }
}

void KeyDecoder::Flush(std::string* out) {
  const State s = state_;
  // Both tests are made before Reset clears the fields they read. A held SS3 is taken for a typed
  // key only when no extra ESC came before it and no parameter followed.
  const bool plain_ss3 = s == State::kSs3 && !alt_ && params_.empty();
  const bool lone_lead = s == State::kUtf8 && utf8_seen_ == 0;
  Reset();
  switch (s) {
    case State::kEsc:
      out->push_back('\x1b');
      break;
    case State::kEscEsc:
      out->append("\x1b\x1b");
      break;
    case State::kSs3:
      if (plain_ss3) Extended(AltScanCode('o'), out);  // it was Alt-O
      break;
    case State::kUtf8:
      if (lone_lead) Meta(utf8_lead_, out);
      break;
    default:
      break;  // an unfinished sequence says nothing for sure
  }
}

void KeyDecoder::StartSequence(State s, bool alt) {
  state_ = s;
  alt_ = alt;
  params_.clear();
  overflow_ = false;
}

void KeyDecoder::Ground(uint8_t b, std::string* out) {
  if (b == 0x1B) {
    state_ = State::kEsc;
    return;
  }
  if (b == 0x00) return Extended(scan::kCtrlAt, out);
  if (b == 0x7F) {  // the Backspace key of most terminals
    out->push_back('\b');
    return;
  }
  if (b < 0x80) {
    out->push_back(static_cast<char>(b));
    return;
  }
  if (b == 0x9B) return StartSequence(State::kCsi, false);  // 8-bit CSI
  if (b == 0x8F) return StartSequence(State::kSs3, false);  // 8-bit SS3
  if (b >= 0xC2 && b <= 0xF4) {
    state_ = State::kUtf8;
    utf8_lead_ = b;
    utf8_seen_ = 0;
    utf8_left_ = b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    // Keeps the lead's payload bits; each later byte adds six. For C3 A9 the lead gives 3, and 3
    // shifted by six with 0x29 gives 0xE9.
    utf8_code_ = b & (b < 0xE0 ? 0x1F : b < 0xF0 ? 0x0F : 0x07);
    return;
  }
  Meta(b, out);
}

// A byte with the eighth bit set that is no UTF-8: the meta bit of a key.
void KeyDecoder::Meta(uint8_t b, std::string* out) {
  // For 0xF8 the low seven bits are 'x', so the result is 0 and then 45, the code of Alt-X.
  Extended(AltScanCode(static_cast<char>(b & 0x7F)), out);
}

void KeyDecoder::InUtf8(uint8_t b, std::string* out) {
  // The sequence broke off. With only the lead seen, it was a meta key: E1 then 'b' gives Alt-A
  // and then a plain 'b'. After a continuation byte the partial character is dropped, but the new
  // byte is still decoded.
  if ((b & 0xC0) != 0x80) {
    const bool lone_lead = utf8_seen_ == 0;
    Reset();
    if (lone_lead) Meta(utf8_lead_, out);
    return Ground(b, out);
  }
  utf8_code_ = (utf8_code_ << 6) | (b & 0x3F);
  ++utf8_seen_;
  if (--utf8_left_ > 0) return;
  state_ = State::kGround;
  // Overlong forms and surrogates find no glyph and so give nothing.
  if (utf8_code_ < 0x80 || (utf8_code_ >= 0xD800 && utf8_code_ <= 0xDFFF)) return;
  const uint8_t glyph = UnicodeToCp437(utf8_code_, 0);
  if (glyph >= 0x80) out->push_back(static_cast<char>(glyph));
}

void KeyDecoder::AfterEsc(uint8_t b, std::string* out) {
  const bool twice = state_ == State::kEscEsc;
  if (b == '[') return StartSequence(State::kCsi, twice);
  if (b == 'O') return StartSequence(State::kSs3, twice);
  if (b == 0x1B) {
    if (twice) out->push_back('\x1b');  // the oldest of three is a lone ESC
    state_ = State::kEscEsc;
    return;
  }
  // The earlier ESC belongs to no sequence, so it goes out as a key first: ESC ESC x gives ESC,
  // then Alt-X.
  if (twice) out->push_back('\x1b');
  state_ = State::kGround;
  if (b < 0x20 || b >= 0x7F) {
    // ESC then a control key: both as typed.
    out->push_back('\x1b');
    return Ground(b, out);
  }
  // ESC and a printable: Alt with it, or nothing when the PC has no such key.
  Extended(AltScanCode(static_cast<char>(b)), out);
}

void KeyDecoder::InCsi(uint8_t b, std::string* out) {
  // Only a '[' directly after the opening counts; after parameters it is an ordinary final byte.
  if (b == '[' && params_.empty() && !overflow_) {
    state_ = State::kCsiBracket;  // the Linux console's F1..F5
    return;
  }
  if (b >= 0x30 && b <= 0x3F) {
    if (params_.size() < 24) {
      params_.push_back(static_cast<char>(b));
    } else {
      overflow_ = true;  // consumed to its end, then dropped
    }
    return;
  }
  // '$' also lies in the range of intermediates tested below, so it has to be caught here as a
  // final byte first.
  if (b == '$' || (b >= 0x40 && b <= 0x7E)) {
    state_ = State::kGround;
    if (!overflow_) FinishCsi(b, out);
    return;
  }
  if (b >= 0x20 && b <= 0x2F) {
    overflow_ = true;  // intermediates: no key of ours
    return;
  }
  // A control or 8-bit byte inside the sequence abandons it and is itself dropped, except that ESC
  // starts a new one.
  Reset();
  if (b == 0x1B) state_ = State::kEsc;
}

void KeyDecoder::FinishCsi(uint8_t final_byte, std::string* out) {
  std::array<long, 4> p{};
  const int n = ParseParams(params_, &p);
  if (n < 0) return;
  // A missing first number means 1, so ESC [ A and ESC [ 1 ; 1 A are the same key.
  const long first = p[0] < 0 ? 1 : p[0];
  Mods m = XtermMods(n >= 2 ? static_cast<int>(p[1]) : 1);
  if (alt_) m.alt = true;
  if (n > 2 && final_byte != '~') return;
  switch (final_byte) {
    case 'A':
    case 'B':
    case 'C':
    case 'D':
    case 'H':
    case 'F': {
      if (first != 1) return;
      static constexpr char kFinals[] = "ABCDHF";
      static constexpr Edit kKeys[] = {kUp, kDown, kRight, kLeft, kHome, kEnd};
      // The two tables run in parallel: 'C' is at index 2 in kFinals, and kKeys[2] is kRight.
      return EditKey(kKeys[std::strchr(kFinals, final_byte) - kFinals], m, out);
    }
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      if (first != 1) return;
      return FunctionKey(final_byte - 'P' + 1, m, out);
    case 'Z':
      if (first != 1) return;
      return Extended(scan::kShiftTab, out);
    case '~':
      // 27;5;97~ carries modifier 5, which is Ctrl, and code point 97, so it comes out as byte 1,
      // Ctrl-A.
      if (first == 27 && n == 3) return CodePointKey(p[2], m, out);
      if (n > 2) return;
      return TildeKey(static_cast<int>(first), m, f11_is_shift_f1_, out);
    case '^':
    case '$':
    case '@':
      if (n > 1) return;
      // '^' adds Ctrl, '$' adds Shift and '@' adds both.
      m.ctrl = m.ctrl || final_byte != '$';
      m.shift = m.shift || final_byte != '^';
      return TildeKey(static_cast<int>(first), m, f11_is_shift_f1_, out);
    case 'u':
      // Tests p[0] and not `first`, which would turn a missing code point into 1.
      if (p[0] < 0) return;
      return CodePointKey(p[0], m, out);
    default:
      return;  // an answer or a key we do not know: dropped whole
  }
}

void KeyDecoder::InSs3(uint8_t b, std::string* out) {
  if ((b >= '0' && b <= '9') || b == ';') {
    if (params_.size() < 8) {
      params_.push_back(static_cast<char>(b));
    } else {
      overflow_ = true;
    }
    return;
  }
  // Everything gathered is copied out before Reset, since any byte reaching this point ends the
  // sequence.
  const bool bad = overflow_;
  std::array<long, 4> p{};
  const int n = ParseParams(params_, &p);
  const bool alt = alt_;
  Reset();
  if (b == 0x1B) {
    state_ = State::kEsc;
    return;
  }
  if (bad || n < 0 || b < 0x40 || b > 0x7E) return;
  // Old xterms put the modifier alone (ESC O 2 P), newer ones after "1;".
  Mods m = XtermMods(n == 0 ? 1 : static_cast<int>(n == 1 ? p[0] : p[1]));
  if (alt) m.alt = true;
  switch (b) {
    case 'A':
      return EditKey(kUp, m, out);
    case 'B':
      return EditKey(kDown, m, out);
    case 'C':
      return EditKey(kRight, m, out);
    case 'D':
      return EditKey(kLeft, m, out);
    case 'H':
      return EditKey(kHome, m, out);
    case 'F':
      return EditKey(kEnd, m, out);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return FunctionKey(b - 'P' + 1, m, out);
    case 'M':
      out->push_back('\r');
      return;  // keypad Enter
    case 'X':
      out->push_back('=');
      return;
    default:
      break;
  }
  // Indexes the string from 'j': 'p' is 6 places on and gives '0', and 'y' at 15 gives '9'.
  if (b >= 'j' && b <= 'y') out->push_back("*+,-./0123456789"[b - 'j']);  // keypad
}

}  // namespace orv
