// The caller's end of a telnet line: commands out of the data, the door's
// offers answered once as a plain client answers them.
#include "orvane/testing/telnet_client.h"

#include <gtest/gtest.h>

#include <string>

namespace orv::testing {
namespace {

TEST(TelnetClient, AnswersEachOptionOnceAndKeepsTheDataWhole) {
  struct Case {
    const char* what;
    std::string in;
    std::string data;
    std::string reply;
  };
  // Offers (FB) of options 1 and 3 are taken with FD, any other here is refused with FE, and a
  // request (FD) is refused with FC. The literals around the doubled 255 are split because a hex
  // escape would take the b as another digit.
  const Case cases[] = {
      {"echo and go-ahead taken", "\xFF\xFB\x01\xFF\xFB\x03Hi", "Hi", "\xFF\xFD\x01\xFF\xFD\x03"},
      {"another offer refused", "\xFF\xFB\x18x", "x", std::string("\xFF\xFE\x18")},
      {"a request refused", "\xFF\xFD\x1Fy", "y", std::string("\xFF\xFC\x1F")},
      {"an option answered once", "\xFF\xFB\x01\xFF\xFB\x01", "", "\xFF\xFD\x01"},
      {"a doubled 255 is data",
       "a\xFF\xFF"
       "b",
       "a\xFF"
       "b",
       ""},
      {"a subnegotiation is dropped", "\xFF\xFA\x18\x01\xFF\xF0z", "z", ""},
      {"a two-byte command is dropped", "\xFF\xF1z", "z", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TelnetClient client;
    // Both strings gather over all the calls. Fed byte by byte, the client has to remember a
    // half-read command from one call to the next.
    std::string data, reply;
    // Cut anywhere, the same.
    for (char ch : c.in) client.Feed(std::string_view(&ch, 1), &data, &reply);
    EXPECT_EQ(data, c.data);
    EXPECT_EQ(reply, c.reply);
  }
}

TEST(TelnetClient, TheDoorsOffersTakenAreKnown) {
  TelnetClient client;
  std::string data, reply;
  client.Feed("\xFF\xFB\x01\xFF\xFB\x03\xFF\xFB\x18", &data, &reply);
  EXPECT_EQ(client.Accepted(), (std::set<uint8_t>{1, 3}));
  // FC withdraws an offer, so option 1 leaves the set. Option 24 (0x18) was refused and never
  // entered it.
  client.Feed("\xFF\xFC\x01", &data, &reply);
  EXPECT_EQ(client.Accepted(), (std::set<uint8_t>{3}));
}

TEST(TelnetClient, WhatTheCallerTypesGoesOutAsAClientSendsIt) {
  // A bare CR goes out as CR NUL. The length 4 is given because the string would otherwise end
  // before the NUL.
  EXPECT_EQ(TelnetClient::Encode("ab\r"), std::string("ab\r\0", 4));
  EXPECT_EQ(TelnetClient::Encode("\xFF"), "\xFF\xFF");
}

}  // namespace
}  // namespace orv::testing
