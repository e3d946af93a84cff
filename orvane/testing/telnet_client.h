// The caller's end of a telnet line: what a telnet client does with the
// door's bytes. Commands are taken out of the data; an offer the door makes
// (WILL) is accepted for echo and suppress-go-ahead and refused otherwise, a
// request (DO) refused, each answered once, as a plain client answers.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace orv::testing {

class TelnetClient {
 public:
  // Appends the data in `bytes` to `data` and the client's answers to `reply`.
  void Feed(std::string_view bytes, std::string* data, std::string* reply);
  // Data as it goes out to the door: IAC doubled, CR as CR NUL.
  static std::string Encode(std::string_view data);
  // The options the door offered and the client took (1 echo, 3 SGA).
  const std::set<uint8_t>& Accepted() const { return accepted_; }

 private:
  enum class State : uint8_t { kData, kIac, kOption, kSub, kSubIac };
  State state_ = State::kData;
  uint8_t verb_ = 0;
  std::set<uint8_t> accepted_;
  std::set<int> answered_;  // verb << 8 | option
};

}  // namespace orv::testing
