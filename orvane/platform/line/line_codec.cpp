/*
 * Converts between the bytes on the line and the door's own, one at a time, appending results to
 * the string passed in. The decoders keep an unfinished sequence in their members between calls,
 * so each flow of input needs its own decoder, fed in order. One call may append nothing. When
 * both filters are on, Line::Pump undoes telnet first and feeds the result to the UTF-8 decoder.
 * The encoders hold no state.
 */
#include "orvane/platform/line/line_codec.h"

#include "orvane/util/cp437.h"

namespace orv {
namespace {
constexpr uint8_t kIac = 255;
constexpr uint8_t kSb = 250;
constexpr uint8_t kSe = 240;
constexpr uint8_t kWill = 251;
constexpr uint8_t kDont = 254;
}  // namespace

void TelnetDecoder::Feed(uint8_t byte, std::string* out) {
  switch (state_) {
    case State::kData:
      if (byte == kIac) {
        state_ = State::kIac;
        return;
      }
      // Only the one byte after a CR is dropped: CR LF LF comes out as CR LF.
      if (after_cr_ && (byte == 0 || byte == '\n')) {
        after_cr_ = false;
        return;
      }
      after_cr_ = byte == '\r';
      out->push_back(static_cast<char>(byte));
      return;
    case State::kIac:
      if (byte == kIac) {
        state_ = State::kData;
        after_cr_ = false;
        out->push_back(static_cast<char>(kIac));
      } else if (byte >= kWill && byte <= kDont) {
        state_ = State::kOption;
      } else if (byte == kSb) {
        state_ = State::kSub;
        sub_bytes_ = 0;
      } else {
        state_ = State::kData;  // a two-byte command (NOP, AYT, GA ...)
      }
      return;
    case State::kOption:
      state_ = State::kData;
      return;
    case State::kSub:
    case State::kSubIac:
      // Counts every byte after IAC SB. The 65th ends the skipping and is itself handled as
      // ordinary data, which is why Feed calls itself once.
      if (++sub_bytes_ > kSubMost) {
        state_ = State::kData;
        after_cr_ = false;
        Feed(byte, out);
        return;
      }
      if (state_ == State::kSub) {
        if (byte == kIac) state_ = State::kSubIac;
      } else {
        // IAC followed by anything but SE does not end the subnegotiation, so a doubled 255 inside
        // it is skipped too.
        state_ = byte == kSe ? State::kData : State::kSub;
      }
      return;
  }
}

void TelnetEncode(uint8_t byte, std::string* out) {
  out->push_back(static_cast<char>(byte));
  if (byte == kIac) out->push_back(static_cast<char>(kIac));
}

void Utf8Decoder::Feed(uint8_t byte, std::string* out) {
  if (pending_ > 0) {
    if ((byte & 0xC0) == 0x80) {
      // Each continuation byte adds six bits: C3h A9h starts with 03h and becomes (03h << 6) | 29h
      // = E9h.
      code_ = (code_ << 6) | (byte & 0x3F);
      if (--pending_ == 0) out->push_back(static_cast<char>(UnicodeToCp437(code_, '?')));
      return;
    }
    // Cut short: the broken sequence is one unknown character, then this byte
    // starts afresh.
    pending_ = 0;
    out->push_back('?');
  }
  if (byte < 0x80) {
    out->push_back(static_cast<char>(byte));
  } else if ((byte & 0xE0) == 0xC0) {
    code_ = byte & 0x1F;
    pending_ = 1;
  } else if ((byte & 0xF0) == 0xE0) {
    code_ = byte & 0x0F;
    pending_ = 2;
  } else if ((byte & 0xF8) == 0xF0) {
    code_ = byte & 0x07;
    pending_ = 3;
  } else {
    // A continuation byte with no lead, or a byte from F8h up, cannot start a sequence.
    out->push_back('?');
  }
}

void Utf8Encode(uint8_t byte, std::string* out) {
  if (byte < 0x20 || byte == 0x7F) {
    out->push_back(static_cast<char>(byte));
  } else {
    AppendCp437AsUtf8(byte, out);
  }
}

}  // namespace orv
