// Line noise that opens a telnet subnegotiation and never closes it must not
// swallow every later key.
#include <gtest/gtest.h>

#include <string>

#include "orvane/platform/line/line_codec.h"

namespace orv {
namespace {

std::string Decode(const std::string& bytes) {
  TelnetDecoder decoder;
  std::string out;
  for (char c : bytes) decoder.Feed(static_cast<uint8_t>(c), &out);
  return out;
}

const std::string kIacSb = "\xFF\xFA";
const std::string kIacSe = "\xFF\xF0";

TEST(TelnetSubnegotiation, UnendedOneIsDroppedAfterItsBound) {
  // Two bytes of noise, then the caller types on: the keys after the bound
  // reach the door.
  const std::string keys(200, 'k');
  const std::string got = Decode(kIacSb + keys);
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got, std::string(got.size(), 'k'));
  EXPECT_GE(got.size(), keys.size() - 64);
}

TEST(TelnetSubnegotiation, WithinTheBoundItIsConsumedWhole) {
  struct Case {
    std::string body;
  } cases[] = {
      {""},
      {"\x18\x01"},            // terminal type, send
      {std::string(60, 'x')},  // long, still within the bound
      {"a\xFF\xFF"
       "b"},  // a doubled 255 inside
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode("A" + kIacSb + c.body + kIacSe + "B"), "AB") << c.body.size();
  }
}

TEST(TelnetSubnegotiation, DecoderStaysUsableAfterADroppedOne) {
  TelnetDecoder decoder;
  std::string out;
  for (char c : kIacSb + std::string(100, 'n')) decoder.Feed(static_cast<uint8_t>(c), &out);
  out.clear();
  for (char c : std::string("\xFF\xFB\x01") + "ok" + kIacSb + "\x18\x01" + kIacSe + "!")
    decoder.Feed(static_cast<uint8_t>(c), &out);
  EXPECT_EQ(out, "ok!");
}

}  // namespace
}  // namespace orv
