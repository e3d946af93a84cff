// The byte filters a line may carry: the telnet minimum and CP437 <-> UTF-8.
// Each keeps its state across reads, since a sequence can be split anywhere.
#pragma once

#include <cstdint>
#include <string>

namespace orv {

// Telnet from the client: commands and option talk are consumed, IAC IAC is a
// 255 data byte, and CR NUL and CR LF reach the door as CR.
class TelnetDecoder {
 public:
  void Feed(uint8_t byte, std::string* out);

 private:
  enum class State { kData, kIac, kOption, kSub, kSubIac };
  // Longest subnegotiation taken; a longer one is line noise and is dropped,
  // so a lost IAC SE cannot swallow every later key.
  static constexpr int kSubMost = 64;
  State state_ = State::kData;
  int sub_bytes_ = 0;
  bool after_cr_ = false;
};

// A 255 going out is doubled so the client takes it as data.
void TelnetEncode(uint8_t byte, std::string* out);

// UTF-8 keys back to CP437; a bad sequence gives "?".
class Utf8Decoder {
 public:
  void Feed(uint8_t byte, std::string* out);

 private:
  char32_t code_ = 0;
  int pending_ = 0;  // continuation bytes still to come
};

// The door's CP437 as UTF-8; control bytes pass unchanged, as the terminal
// must act on them rather than show their PC glyphs.
void Utf8Encode(uint8_t byte, std::string* out);

}  // namespace orv
