// The caller's terminal keys, decoded a byte at a time.
#include "orvane/door/key_sequence.h"

#include <gtest/gtest.h>

#include <string>

#include "orvane/door/key.h"

namespace orv::api {
namespace {

using Code = Key::Code;
using State = SequenceState;

// The ESC itself is left out, because ReadSequence is given only what follows it.
struct SequenceCase {
  std::string after_esc;
  Code code;
};

// Every key sequence the reader knows, as the bytes after the ESC.
const SequenceCase kSequences[] = {
    {"[A", Code::Up},      {"[B", Code::Down},    {"[C", Code::Right}, {"[D", Code::Left},
    {"OA", Code::Up},      {"OB", Code::Down},    {"OC", Code::Right}, {"OD", Code::Left},
    {"[H", Code::Home},    {"[F", Code::End},     {"OH", Code::Home},  {"OF", Code::End},
    {"[K", Code::End},     {"[@", Code::Ins},     {"[1~", Code::Home}, {"[7~", Code::Home},
    {"[4~", Code::End},    {"[8~", Code::End},    {"[2~", Code::Ins},  {"[3~", Code::Del},
    {"[5~", Code::PgUp},   {"[6~", Code::PgDn},   {"OP", Code::F1},    {"OQ", Code::F2},
    {"OR", Code::F3},      {"OS", Code::F4},      {"[11~", Code::F1},  {"[12~", Code::F2},
    {"[13~", Code::F3},    {"[14~", Code::F4},    {"[15~", Code::F5},  {"[17~", Code::F6},
    {"[18~", Code::F7},    {"[19~", Code::F8},    {"[20~", Code::F9},  {"[21~", Code::F10},
    {"[23~", Code::F11},   {"[24~", Code::F12},   {"[[A", Code::F1},   {"[[B", Code::F2},
    {"[[C", Code::F3},     {"[[D", Code::F4},     {"[[E", Code::F5},   {"[1;5A", Code::Up},
    {"[1;2D", Code::Left}, {"[3;5~", Code::Del},  {"[1;5P", Code::F1}, {"[15;2~", Code::F5},
    {"O5S", Code::F4},     {"[24;5~", Code::F12},
};

// No entry may be the start of another, since a sequence has to stay Incomplete up to its last
// byte. "[1" for example must wait, because "[1~", "[11~" and "[1;5A" all go on from it.
TEST(ReadSequence, EveryKnownSequenceIsItsKeyAndIncompleteBefore) {
  for (const SequenceCase& c : kSequences) {
    // Tries each proper prefix: "[15;2~" is cut to "[", "[1", "[15", "[15;" and "[15;2". The count
    // starts at 1 because the empty input has its own case in the next test.
    for (size_t n = 1; n < c.after_esc.size(); ++n) {
      EXPECT_EQ(ReadSequence(c.after_esc.substr(0, n)).state, State::Incomplete)
          << c.after_esc << " cut at " << n;
    }
    const SequenceStep step = ReadSequence(c.after_esc);
    EXPECT_EQ(step.state, State::Complete) << c.after_esc;
    EXPECT_EQ(step.code, c.code) << c.after_esc << " gave " << KeyName(step.code);
  }
}

TEST(ReadSequence, WhatIsNoKey) {
  // NotSequence means the first byte is neither '[' nor 'O'. Unknown is a sequence that has ended,
  // or grown too long, without naming a key, and Broken is one cut off by a control byte. The last
  // two rows fix the length limit: kMostSequence bytes may still be waiting for more, one byte
  // more is given up as Unknown.
  const struct {
    std::string after_esc;
    State state;
  } cases[] = {
      {"", State::Incomplete},
      {"x", State::NotSequence},
      {"\x1b", State::NotSequence},
      {"1", State::NotSequence},
      {"[Z", State::Unknown},  // Shift-Tab: no key of ours
      {"[9~", State::Unknown},
      {"[16~", State::Unknown},
      {"[25~", State::Unknown},
      {"[~", State::Unknown},
      {"[99999999999~", State::Unknown},  // a number that would overflow
      {"O~", State::Unknown},
      {"Oz", State::Unknown},
      {"[[Z", State::Unknown},
      {"[\r", State::Broken},  // a control byte ends it
      {"[1\x1b", State::Broken},
      {"[[\x01", State::Broken},
      {"O\x7f", State::Broken},
      {"[" + std::string(kMostSequence, '1'), State::Unknown},
      {"[" + std::string(kMostSequence - 1, '1'), State::Incomplete},
  };
  // Only the state is compared, as these inputs have no key code to expect.
  for (const auto& c : cases) {
    EXPECT_EQ(ReadSequence(c.after_esc).state, c.state) << c.after_esc;
  }
}

TEST(KeyName, NamesEveryCode) {
  EXPECT_STREQ(KeyName(Code::Char), "Char");
  EXPECT_STREQ(KeyName(Code::Up), "Up");
  EXPECT_STREQ(KeyName(Code::PgDn), "PgDn");
  EXPECT_STREQ(KeyName(Code::F1), "F1");
  EXPECT_STREQ(KeyName(Code::F12), "F12");
  EXPECT_STREQ(KeyName(static_cast<Code>(200)), "?");
  // The loop relies on F1 to F12 being consecutive values of Code: F12 lies 11 above F1, so the
  // expected name is "F" and 11 + 1.
  for (int c = static_cast<int>(Code::F1); c <= static_cast<int>(Code::F12); ++c) {
    EXPECT_EQ(std::string(KeyName(static_cast<Code>(c))),
              "F" + std::to_string(c - static_cast<int>(Code::F1) + 1));
  }
}

}  // namespace
}  // namespace orv::api
