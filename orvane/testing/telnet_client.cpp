/*
 * Separates the door's telnet stream into data and commands, writes the answers to its offers, and
 * escapes data for the way back. Feed takes one byte at a time and keeps its state in the object,
 * so a command may be split between two calls, but the bytes must come in order.
 */
#include "orvane/testing/telnet_client.h"

namespace orv::testing {
namespace {

constexpr uint8_t kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251;
constexpr uint8_t kSb = 250, kSe = 240;
constexpr uint8_t kEcho = 1, kSuppressGoAhead = 3;

}  // namespace

void TelnetClient::Feed(std::string_view bytes, std::string* data, std::string* reply) {
  for (char ch : bytes) {
    const auto b = static_cast<uint8_t>(ch);
    switch (state_) {
      case State::kData:
        if (b == kIac) {
          state_ = State::kIac;
        } else {
          data->push_back(ch);
        }
        break;
      case State::kIac:
        if (b == kIac) {
          data->push_back(ch);
          state_ = State::kData;
        } else if (b >= kWill && b <= kDont) {
          verb_ = b;
          state_ = State::kOption;
        } else {
          // A subnegotiation is skipped up to IAC SE; any other command ends with this byte and is
          // dropped.
          state_ = b == kSb ? State::kSub : State::kData;
        }
        break;
      case State::kOption: {
        // Set before the repeat check, which leaves by break: a repeated command must still return
        // to plain data.
        state_ = State::kData;
        // Answered once: an answer to an answer would loop.
        if (!answered_.insert(verb_ << 8 | b).second) break;
        uint8_t answer = 0;
        if (verb_ == kWill) {
          const bool take = b == kEcho || b == kSuppressGoAhead;
          if (take) accepted_.insert(b);
          answer = take ? kDo : kDont;
        } else if (verb_ == kDo) {
          // WONT and DONT leave `answer` at 0, so nothing is sent back for them.
          answer = kWont;
        } else if (verb_ == kWont) {
          accepted_.erase(b);
        }
        if (answer != 0) {
          reply->push_back(static_cast<char>(kIac));
          reply->push_back(static_cast<char>(answer));
          reply->push_back(static_cast<char>(b));
        }
        break;
      }
      case State::kSub:
        if (b == kIac) state_ = State::kSubIac;
        break;
      case State::kSubIac:
        state_ = b == kSe ? State::kData : State::kSub;
        break;
    }
  }
}

std::string TelnetClient::Encode(std::string_view data) {
  std::string out;
  for (char ch : data) {
    out.push_back(ch);
    // A lone 255 would be read as the start of a command, so it is sent twice.
    if (static_cast<uint8_t>(ch) == kIac) out.push_back(ch);
    if (ch == '\r') out.push_back('\0');
  }
  return out;
}

}  // namespace orv::testing
