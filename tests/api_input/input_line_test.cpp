// InputLine: editing, filters, the mask, the length and what a flood does.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "orvane/doorkit/core/kit.h"
#include "tests/api_input/api_input_fixture.h"
#include "orvane/platform/console/testing.h"

namespace orv::test {
namespace {

using Filter = api::InputOptions::Filter;

api::InputOptions Options(Filter filter, char mask = 0) {
  api::InputOptions options;
  options.filter = filter;
  options.mask = mask;
  return options;
}

TEST_F(ApiInputTest, InputLineEditsAndEchoes) {
  const struct {
    std::string typed;
    size_t max;
    api::InputOptions options;
    std::string line;
    std::string echo;
  } cases[] = {
      {"abc\r", 60, {}, "abc", "abc\r\n"},
      {"ab\bc\r", 60, {}, "ac", "ab\b \bc\r\n"},
      {"ab\x7f\x7f"
       "c\r",
       60,
       {},
       "c",
       "ab\b \b\b \bc\r\n"},
      {"\b\x7fx\r", 60, {}, "x", "x\r\n"},  // nothing to erase
      {"a\tb\x01"
       "c\x1b"
       "d\n\r",
       60,
       {},
       "abcd",
       "abcd\r\n"},
      {"a\x1b[Ab\x1b[3~"
       "c\x1bOP\r",
       60,
       {},
       "abc",
       "abc\r\n"},
      {"\x82\xe9!\r", 60, {}, "\x82\xe9!", "\x82\xe9!\r\n"},
      {"abcdef\r", 3, {}, "abc", "abc\r\n"},
      {"abcd\bxy\r", 3, {}, "abx", "abc\b \bx\r\n"},
      {"abc\r", 0, {}, "", "\r\n"},
      {"\r", 60, {}, "", "\r\n"},
      {"a1b2 3\r", 60, Options(Filter::Digits), "123", "123\r\n"},
      {"ab C1\xe9z\r", 60, Options(Filter::Capitals), "AB C1\xe9Z", "AB C1\xe9Z\r\n"},
      {"pw\r", 60, Options(Filter::Any, '*'), "pw", "**\r\n"},
      {"pwd\b\r", 60, Options(Filter::Any, '*'), "pw", "***\b \b\r\n"},
      {"@HANGUP@|01\r", 60, {}, "@HANGUP@|01", "@HANGUP@|01\r\n"},  // codes are text
  };
  for (const auto& c : cases) {
    caller_.Send(c.typed);
    EXPECT_EQ(api::InputLine(c.max, c.options), c.line) << c.typed;
    EXPECT_EQ(Received(), c.echo) << c.typed;
  }
}

TEST_F(ApiInputTest, InputLineTakesTheSysopsKeysToo) {
  ConsoleInjectKeys("si" + Ext(75) + "p\r");  // the Left arrow is no character
  EXPECT_EQ(api::InputLine(10), "sip");
  EXPECT_EQ(Received(), "sip\r\n");
}

TEST_F(ApiInputTest, InputLineWithAPromptWritesItAndRestoresTheOldOne) {
  api::SetPromptText("Menu: ");
  caller_.Send("Joe\r");
  EXPECT_EQ(api::InputLine("Name: ", 10), "Joe");
  EXPECT_EQ(Received(), "Name: Joe\r\n");
  EXPECT_EQ(Session().PromptText, "Menu:");
}

TEST_F(ApiInputTest, AFloodKeepsTheLineBoundedAndTheDoorAnswering) {
  // A megabyte of letters, control bytes, sequences and 8-bit bytes.
  std::string flood;
  const std::string piece = std::string("xy\x01\t\x1b[A\x82\x1b") + "\x1b[1;5~" + "\x7f";
  while (flood.size() < (1u << 20)) flood += piece;
  std::atomic<bool> done{false};
  std::thread sender([&] {
    caller_.Send(flood);
    // The line drops what overruns it, a CR too: send it till the door has it.
    while (!done) {
      caller_.Send("\r");
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  std::string echo;
  std::thread reader([&] {
    while (!done) echo += caller_.Receive(50);
  });
  const std::string line = api::InputLine(60);
  LinesFlushAll();
  done = true;
  sender.join();
  reader.join();
  echo += caller_.Receive(100);
  EXPECT_LE(line.size(), 60u);
  EXPECT_FALSE(line.empty());
  for (char c : line) EXPECT_TRUE(c == 'x' || c == 'y' || c == '\x82') << int(c);
  // Nothing but the line's own echo, its erasures and the line end.
  ASSERT_GE(echo.size(), 2u);
  EXPECT_EQ(echo.substr(echo.size() - 2), "\r\n");
  for (char c : echo.substr(0, echo.size() - 2)) {
    EXPECT_TRUE(c == 'x' || c == 'y' || c == '\x82' || c == '\b' || c == ' ') << int(c);
  }
}

TEST_F(ApiInputTest, AChatDuringTheLineKeepsItAndRedrawsIt) {
  constexpr uint8_t kF1 = 59;
  api::SetPromptText("Your line: ");
  ConsoleInjectKeys("ab" + Ext(kF1) + Ext(kF1) + "c\r");
  EXPECT_EQ(api::InputLine(20), "abc");
  const std::string sent = Received();
  // The chat came after "ab"; afterwards the prompt and "ab" again, on a new
  // line, then the rest of the typing.
  ASSERT_EQ(sent.substr(0, 2), "ab") << sent;
  EXPECT_EQ(sent.substr(sent.size() - 18), "\r\nYour line: abc\r\n") << sent;
}

TEST_F(ApiInputTest, HotKeysThatWriteToTheCallerRedrawTheLine) {
  constexpr uint8_t kF1 = 59, kF2 = 60, kShiftF1 = 84, kAltI = 23, kPgUp = 73, kF10 = 68;
  Config().SetSysopMacro(1, "Hi there");
  const struct {
    std::string keys;
    std::string sent;
  } cases[] = {
      {Ext(kF1) + Ext(kF1), "\r\nGo: abc\r\n"},  // line chat, ended with F1
      {Ext(kF2) + Ext(kF1), "\r\nGo: abc\r\n"},
      {Ext(kShiftF1), "abHi there\r\nGo: abc\r\n"},  // a macro
      {Ext(kAltI), "abc\r\n"},                       // the sysop's own screen only
      {Ext(kPgUp), "abc\r\n"},
      {Ext(kF10) + Ext(kF10), "abc\r\n"},
  };
  for (const auto& c : cases) {
    api::SetPromptText("Go: ");
    ConsoleInjectKeys("ab" + c.keys + "c\r");
    EXPECT_EQ(api::InputLine(20), "abc") << c.sent;
    const std::string sent = Received();
    ASSERT_GE(sent.size(), c.sent.size()) << sent;
    EXPECT_EQ(sent.substr(sent.size() - c.sent.size()), c.sent) << sent;
    EXPECT_EQ(sent.substr(0, 2), "ab") << sent;
  }
}

TEST_F(ApiInputTest, AMaskedLineIsRedrawnMasked) {
  constexpr uint8_t kF1 = 59;
  ConsoleInjectKeys("ab" + Ext(kF1) + Ext(kF1) + "c\r");
  EXPECT_EQ(api::InputLine(20, Options(Filter::Any, '#')), "abc");
  const std::string sent = Received();
  EXPECT_EQ(sent.substr(0, 2), "##") << sent;
  EXPECT_EQ(sent.substr(sent.size() - 7), "\r\n###\r\n") << sent;
  EXPECT_EQ(sent.find('a'), std::string::npos) << sent;
}

TEST_F(ApiInputTest, TheLowTimeWarningWritesThePromptAndTheLineFollows) {
  constexpr uint8_t kPgDn = 81;
  Session().TimeWarned = false;
  Session().TimeLimitOn = true;
  Session().SecondsAllowed = 400;
  // The sysop takes five minutes: under three are left, and the warning comes.
  ConsoleInjectKeys("ab" + Ext(kPgDn) + "c\r");
  EXPECT_EQ(api::InputLine("Your line: ", 20), "abc");
  EXPECT_TRUE(Session().TimeWarned);
  const std::string sent = Received();
  ASSERT_EQ(sent.substr(0, 13), "Your line: ab") << sent;
  // The warning (its text is empty here) on lines of its own, then the prompt
  // it writes again, and the line typed so far after it.
  EXPECT_EQ(sent, "Your line: ab\r\n\r\nYour line: abc\r\n");
}

}  // namespace
}  // namespace orv::test
