// GetKey and KeyReady: the caller's bytes and sequences, the sysop's keys.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "orvane/doorkit/comm/com.h"
#include "orvane/doorkit/console/input.h"
#include "orvane/doorkit/core/kit.h"
#include "tests/api_input/api_input_fixture.h"
#include "orvane/platform/console/testing.h"
#include "orvane/platform/dos/testing.h"
#include "orvane/util/clock.h"
#include "orvane/util/testing.h"

namespace orv::test {
namespace {

using Code = Key::Code;

void ExpectKeys(const std::vector<Key>& expected, const std::string& what) {
  for (size_t i = 0; i < expected.size(); ++i) {
    const Key got = api::GetKey();
    EXPECT_EQ(got, expected[i]) << what << " key " << i << ": " << Describe(got) << " for "
                                << Describe(expected[i]);
  }
}

// The supervision's carrier look reads the caller's byte into the line's
// buffer, where a poll of the socket cannot see it: the key wait must not then
// sleep to the next deadline (an hour on this crawling clock).
TEST_F(ApiInputTest, AKeyTheCarrierLookReadInDoesNotWaitForTheDeadline) {
  ASSERT_TRUE(ClockConfigure("2026-12-22T12:00:00*0.0001"));
  caller_.Send("k");
  ASSERT_TRUE(ComCarrier());
  auto waited = std::async(std::launch::async, [] { WaitForKeys(); });
  const bool woke = waited.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  ClockReset();
  if (!woke) caller_.CloseCaller();  // the line's end wakes the wait
  ASSERT_TRUE(woke) << "the wait slept with a key in the line's buffer";
  EXPECT_EQ(api::GetKey().ch, 'k');
}

TEST_F(ApiInputTest, CallerSequencesAreOneKeyEach) {
  const struct {
    std::string bytes;
    Code code;
  } cases[] = {
      {"\x1b[A", Code::Up},    {"\x1b[B", Code::Down},     {"\x1b[C", Code::Right},
      {"\x1b[D", Code::Left},  {"\x1bOA", Code::Up},       {"\x1b[H", Code::Home},
      {"\x1b[F", Code::End},   {"\x1b[1~", Code::Home},    {"\x1b[4~", Code::End},
      {"\x1b[2~", Code::Ins},  {"\x1b[3~", Code::Del},     {"\x1b[5~", Code::PgUp},
      {"\x1b[6~", Code::PgDn}, {"\x1bOP", Code::F1},       {"\x1bOS", Code::F4},
      {"\x1b[11~", Code::F1},  {"\x1b[15~", Code::F5},     {"\x1b[17~", Code::F6},
      {"\x1b[21~", Code::F10}, {"\x1b[23~", Code::F11},    {"\x1b[24~", Code::F12},
      {"\x1b[[A", Code::F1},   {"\x1b[1;5C", Code::Right}, {"\x1b[K", Code::End},
  };
  for (const auto& c : cases) {
    caller_.Send(c.bytes + "x");
    ExpectKeys({Named(c.code), Char('x')}, c.bytes.substr(1));
  }
}

TEST_F(ApiInputTest, CallerCharactersComeAsTheyAre) {
  caller_.Send(std::string("a\r\x7f\x08\x01\x82\xff\xff", 8));
  ExpectKeys({Char('a'), Char('\r'), Char(127), Char(8), Char(1), Char('\x82'), Char('\xff')},
             "plain bytes");
}

TEST_F(ApiInputTest, PartialAndHostileSequences) {
  const struct {
    std::string bytes;
    std::vector<Key> keys;
  } cases[] = {
      {"\x1b", {Char(27)}},                                  // a lone ESC, nothing after it
      {"\x1bx", {Char(27), Char('x')}},                      // ESC then an ordinary key
      {"\x1b\x1b[A", {Char(27), Named(Code::Up)}},           // ESC pressed before an arrow
      {"\x1b[Zq", {Char('q')}},                              // a sequence of no key: dropped
      {"\x1b[\r", {Char('\r')}},                             // cut by a control byte, which stays
      {"\x1b[1\x1b[B", {Named(Code::Down)}},                 // cut by the next sequence
      {"\x1b[" + std::string(40, '1') + "Ak", {Char('k')}},  // over-long: dropped whole
      {"\x1b[" + std::string(40, ';') + "\rk", {Char('\r'), Char('k')}},
      {"\x1b[99999999999999~z", {Char('z')}},
  };
  for (const auto& c : cases) {
    caller_.Send(c.bytes);
    ExpectKeys(c.keys, c.bytes);
  }
}

TEST_F(ApiInputTest, APartialSequenceNeverWaitsForEver) {
  caller_.Send("\x1b[");
  // The rest never comes: the pieces are dropped and there is no key.
  EXPECT_FALSE(api::KeyReady().has_value());
  EXPECT_FALSE(api::KeyReady().has_value());
  caller_.Send("\x1b[1;");
  EXPECT_FALSE(api::KeyReady().has_value());
  caller_.Send("y");
  ExpectKeys({Char('y')}, "after the partial sequences");
}

TEST_F(ApiInputTest, AFloodOfEscapesIsThatManyKeys) {
  // As many as the line holds at once: it drops what overruns it.
  const int count = 10000;
  caller_.Send(std::string(count, '\x1b') + "z");
  int escapes = 0;
  Key key;
  for (;;) {
    key = api::GetKey();
    if (key != Char(27)) break;
    ++escapes;
  }
  EXPECT_EQ(key, Char('z'));
  EXPECT_EQ(escapes, count);
}

TEST_F(ApiInputTest, TheSysopsKeyGetsItsTurnDuringACallersFlood) {
  caller_.Send(std::string(5000, 'x'));
  ConsoleInjectKeys("s");
  ExpectKeys({Char('x'), Char('s', true), Char('x')}, "flood and a local key");
  constexpr uint8_t kAltH = 35;
  ConsoleInjectKeys(Ext(kAltH));
  bool ended = false;
  try {
    for (int i = 0; i < 3; ++i) api::GetKey();
  } catch (const TerminateSignal& signal) {
    ended = true;
    EXPECT_EQ(signal.code, 0);
  }
  EXPECT_TRUE(ended) << "Alt-H waited behind the caller's bytes";
}

TEST_F(ApiInputTest, SysopExtendedKeysAreNamedKeys) {
  const struct {
    uint8_t scan;
    Code code;
  } cases[] = {
      {72, Code::Up},  {80, Code::Down}, {75, Code::Left}, {77, Code::Right}, {71, Code::Home},
      {79, Code::End}, {82, Code::Ins},  {83, Code::Del},  {62, Code::F4},    {63, Code::F5},
      {64, Code::F6},  {66, Code::F8},   {67, Code::F9},   {133, Code::F11},  {134, Code::F12},
  };
  for (const auto& c : cases) {
    ConsoleInjectKeys(Ext(c.scan) + "k");
    ExpectKeys({Named(c.code, true), Char('k', true)}, std::to_string(c.scan));
  }
  ConsoleInjectKeys("\x1b\x07");
  ExpectKeys({Char(27, true), Char(7, true)}, "local ESC and BEL");
}

TEST_F(ApiInputTest, SysopHotKeysActAndAreNoKeys) {
  // PgUp and PgDn give and take time; F10 switches the status display off.
  const int32_t allowed = Session().SecondsAllowed;
  ConsoleInjectKeys(Ext(73) + Ext(73) + Ext(81) + Ext(68) + "k");
  ExpectKeys({Char('k', true)}, "after hot keys");
  EXPECT_EQ(Session().SecondsAllowed, allowed + 300);
  EXPECT_FALSE(Drop().StatusDisplayOn());
}

TEST_F(ApiInputTest, KeyReadyNeverWaits) {
  EXPECT_FALSE(api::KeyReady().has_value());
  caller_.Send("a");
  ASSERT_TRUE(Eventually([] { return ComCharReady(); }));
  EXPECT_EQ(api::KeyReady(), Char('a'));
  EXPECT_FALSE(api::KeyReady().has_value());
  ConsoleInjectKeys("b");
  EXPECT_EQ(api::KeyReady(), Char('b', true));
  caller_.Send("\x1b[B");
  ASSERT_TRUE(Eventually([] { return ComCharReady(); }));
  EXPECT_EQ(api::KeyReady(), Named(Code::Down));
  ConsoleInjectKeys(Ext(73));  // a hot key is acted on, and is no key
  const int32_t allowed = Session().SecondsAllowed;
  EXPECT_FALSE(api::KeyReady().has_value());
  EXPECT_EQ(Session().SecondsAllowed, allowed + 300);
}

TEST_F(ApiInputTest, GetKeyEndsTheSessionWhenTheCallerHangsUp) {
  Session().CarrierWatch = true;
  caller_.CloseCaller();
  bool ended = false;
  try {
    api::GetKey();
  } catch (const TerminateSignal&) {
    ended = true;
  }
  EXPECT_TRUE(ended);
}

}  // namespace
}  // namespace orv::test
