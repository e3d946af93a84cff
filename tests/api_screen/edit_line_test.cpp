// EditLine as the caller meets it: key scripts (cursor keys, insert and
// overwrite, the maximum, cancel), a field that scrolls, the plain line of
// a caller without ANSI, a chat in the middle and a flood.
#include "orvane/door/edit_line.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "orvane/doorkit/core/kit.h"
#include "orvane/platform/console/testing.h"
#include "orvane/util/strings.h"
#include "tests/api_screen/caller_view_fixture.h"

namespace orv::test {
namespace {

using namespace keys;
using Filter = api::InputOptions::Filter;

constexpr uint8_t kField = MakeAttribute(colour::White, colour::Blue);
constexpr char kCtrlY = 25;

EditOptions With(Filter filter, char mask = 0, int width = 0) {
  EditOptions options;
  options.filter = filter;
  options.mask = mask;
  options.width = width;
  return options;
}

class EditLineTest : public CallerViewTest {
 protected:
  // What the caller receives while the door is in the call, without
  // flushing the line from this thread.
  void TakeWhile(const std::function<bool()>& until) {
    for (int i = 0; i < 100 && !until(); ++i) FeedPeer(caller_.Receive(50));
  }
};

TEST_F(EditLineTest, KeyScripts) {
  const struct {
    const char* name;
    std::string initial;
    size_t max;
    EditOptions options;
    std::string keys;
    std::optional<std::string> answer;
    std::string shown;  // the field from its start at the end
  } cases[] = {
      {"typing at the end", "abc", 10, {}, "de" + kEnter, "abcde", "abcde"},
      {"home, then insert", "abc", 10, {}, kHome + "X" + kEnter, "Xabc", "Xabc"},
      {"left and insert", "abc", 10, {}, kLeft + kLeft + "X" + kEnter, "aXbc", "aXbc"},
      {"Ins overwrites", "abc", 10, {}, kLeft + kLeft + kIns + "XY" + kEnter, "aXY", "aXY"},
      {"overwriting past the end adds",
       "abc",
       10,
       {},
       kIns + kLeft + "XYZ" + kEnter,
       "abXYZ",
       "abXYZ"},
      {"Ins twice inserts again",
       "abc",
       10,
       {},
       kHome + kIns + kIns + "X" + kEnter,
       "Xabc",
       "Xabc"},
      {"Del under the cursor", "abc", 10, {}, kHome + kDel + kEnter, "bc", "bc"},
      {"Del at the end does nothing", "abc", 10, {}, kDel + kEnter, "abc", "abc"},
      {"BS before the cursor", "abc", 10, {}, kLeft + "\b" + kEnter, "ac", "ac"},
      {"DEL erases back too", "abc", 10, {}, "\x7f" + kEnter, "ab", "ab"},
      {"BS at the start does nothing", "abc", 10, {}, kHome + "\b" + kEnter, "abc", "abc"},
      {"Ctrl-Y clears", "abc", 10, {}, kLeft + std::string(1, kCtrlY) + "xy" + kEnter, "xy", "xy"},
      {"End after Home", "abc", 10, {}, kHome + kEnd + "z" + kEnter, "abcz", "abcz"},
      {"right past the end stays", "abc", 10, {}, kRight + kRight + "z" + kEnter, "abcz", "abcz"},
      {"left past the start stays",
       "ab",
       10,
       {},
       kLeft + kLeft + kLeft + "z" + kEnter,
       "zab",
       "zab"},
      {"the maximum", "abc", 5, {}, "defgh" + kEnter, "abcde", "abcde"},
      {"no insert in a full field", "abcde", 5, {}, kHome + "X" + kEnter, "abcde", "abcde"},
      {"overwrite in a full field", "abcde", 5, {}, kHome + kIns + "X" + kEnter, "Xbcde", "Xbcde"},
      {"a start past the maximum is cut", "abcdefgh", 4, {}, kEnter, "abcd", "abcd"},
      {"a maximum of nothing", "abc", 0, {}, "x" + kEnter, "", ""},
      {"Esc cancels and shows the start again",
       "abc",
       10,
       {},
       "xyz" + kHome + "\x1b",
       std::nullopt,
       "abc"},
      {"digits", "a1b2", 10, With(Filter::Digits), "x3" + kEnter, "123", "123"},
      {"capitals", "ab", 10, With(Filter::Capitals), "c1" + kEnter, "ABC1", "ABC1"},
      {"a mask", "ab", 10, With(Filter::Any, '*'), kLeft + "c" + kEnter, "acb", "***"},
      {"controls and other keys are dropped",
       "",
       10,
       {},
       "a\x01\t\n" + kUp + kDown + kPgUp + "\x1bOP" + "b" + kEnter,
       "ab",
       "ab"},
      {"codes are text", "@HANGUP@", 20, {}, "|01" + kEnter, "@HANGUP@|01", "@HANGUP@|01"},
      {"controls in the start are dropped", "a\x1b[2Jb\x07", 10, {}, kEnter, "a[2Jb", "a[2Jb"},
      {"starting in overwrite", "abc", 10, EditOptions{.overwrite = true}, kHome + "X" + kEnter,
       "Xbc", "Xbc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start(true);
    screen::MoveTo(10, 5);
    Take();
    caller_.Send(c.keys);
    EXPECT_EQ(EditLine(c.initial, c.max, c.options), c.answer);
    Take();
    ExpectModelIsPeer();
    const int width = static_cast<int>(c.max) + 1;
    std::string shown = c.shown;
    shown.resize(static_cast<size_t>(width), ' ');
    EXPECT_EQ(PeerText(10, 5, width), shown);
    for (int col = 10; col < 10 + width; ++col) EXPECT_EQ(PeerAttr(col, 5) & 0x70, kField & 0x70);
    EXPECT_EQ(PeerText(10 + width, 5, 5), "     ");
    // The cursor after the field, the door's colour back.
    EXPECT_EQ(screen::View().CursorColumn(), 10 + width);
    EXPECT_EQ(screen::View().CursorRow(), 5);
    EXPECT_EQ(screen::View().Attribute(), 0x07);
  }
}

TEST_F(EditLineTest, OnlyTheCellsThatChangeAreSent) {
  Start(true);
  caller_.Send("d" + kLeft + kLeft + "X" + kEnter);
  EXPECT_EQ(EditLine("abc", 5), "abXcd");
  EXPECT_EQ(Take(),
            // the field, the cursor after the text; "d" typed; two steps
            // back; "X" and what it pushed on, the cursor after "X"; the
            // field from its start (nothing to send), the colour back and
            // the cursor after the field
            "\x1b[1;44mabc   \x1b[3D"
            "d"
            "\b\b"
            "Xcd\x1b[2D"
            "\r\x1b[0m\x1b[6C");
  ExpectModelIsPeer();
}

TEST_F(EditLineTest, AFieldNarrowerThanItsMaximumScrolls) {
  Start(true);
  screen::MoveTo(10, 5);
  Take();
  std::optional<std::string> answer;
  std::thread door([&] { answer = EditLine("", 20, With(Filter::Any, 0, 6)); });
  const auto shows = [&](std::string text, int cursor) {
    return [this, text, cursor] {
      return PeerText(10, 5, 6) == text && peer_->CursorColumn() == cursor;
    };
  };
  const struct {
    std::string keys;
    std::string shown;
    int cursor;
  } steps[] = {
      {"abcdefghij", "fghij ", 15},  // the cursor keeps to the last cell
      {kHome, "abcdef", 10},
      {kRight + kRight + kRight + kRight + kRight + kRight, "bcdefg", 15},
      {kEnd, "fghij ", 15},
      {"\b\b\b", "cdefg ", 15},  // no blanks at the right while text is hidden
      {kLeft + kLeft + kLeft + kLeft + kLeft + kLeft, "bcdefg", 10},
      {std::string(1, kCtrlY), "      ", 10},
      {"12345678901234567890xyz", "67890 ", 15},  // 20 at most
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.keys);
    caller_.Send(step.keys);
    TakeWhile(shows(step.shown, step.cursor));
    EXPECT_EQ(PeerText(10, 5, 6), step.shown);
    EXPECT_EQ(peer_->CursorColumn(), step.cursor);
  }
  caller_.Send(kEnter);
  door.join();
  EXPECT_EQ(answer, "12345678901234567890");
  Take();
  EXPECT_EQ(PeerText(10, 5, 6), "123456");
  ExpectModelIsPeer();
}

TEST_F(EditLineTest, AFieldAtTheRightEdgeIsCut) {
  Start(true);
  screen::MoveTo(76, 25);
  Take();
  caller_.Send("def" + kEnter);
  EXPECT_EQ(EditLine("abc", 10), "abcdef");
  Take();
  ExpectModelIsPeer();
  EXPECT_EQ(PeerText(76, 25, 5), "abcde");
  EXPECT_EQ(peer_->RowText(24), std::string(80, ' '));  // nothing scrolled
}

TEST_F(EditLineTest, APlainLineForACallerWithoutAnsi) {
  const struct {
    std::string initial;
    size_t max;
    EditOptions options;
    std::string keys;
    std::optional<std::string> answer;
    std::string sent;
  } cases[] = {
      {"abc",
       10,
       {},
       "d\b" + std::string(1, kCtrlY) + "xy\r",
       "xy",
       "abcd\b \b\b \b\b \b\b \bxy\r\n"},
      {"abc", 10, {}, kLeft + kHome + kIns + kDel + "z\r", "abcz", "abcz\r\n"},  // no cursor keys
      {"abc", 10, {}, "z\x1b", std::nullopt, "abcz\r\n"},
      {"abc", 4, {}, "def\r", "abcd", "abcd\r\n"},
      {"ab", 10, With(Filter::Any, '*'), "c\r", "abc", "***\r\n"},
      {"a1", 10, With(Filter::Digits), "2x\r", "12", "12\r\n"},
      {"",
       10,
       {},
       "\b\x7f"
       "a\r",
       "a",
       "a\r\n"},
      {"@X1F\x1b", 10, {}, "\r", "@X1F", "@X1F\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    Start(false);
    caller_.Send(c.keys);
    EXPECT_EQ(EditLine(c.initial, c.max, c.options), c.answer);
    EXPECT_EQ(Take(), c.sent);
  }
}

TEST_F(EditLineTest, AChatOverTheFieldIsPaintedOver) {
  constexpr uint8_t kF1 = 59;
  Start(true);
  screen::MoveTo(10, 5);
  Take();
  ConsoleInjectKeys("ab" + Ext(kF1) + "hello there" + Ext(kF1) + "c\r");
  EXPECT_EQ(EditLine("", 10), "abc");
  Take();
  ExpectModelIsPeer();
  EXPECT_EQ(PeerText(10, 5, 11), "abc        ");
  EXPECT_EQ(PeerAttr(10, 5), kField);
}

TEST_F(EditLineTest, AfterAChatAPlainLineIsWrittenAgain) {
  constexpr uint8_t kF1 = 59;
  Start(false);
  api::SetPromptText("Name: ");
  ConsoleInjectKeys("ab" + Ext(kF1) + Ext(kF1) + "c\r");
  EXPECT_EQ(EditLine("", 10), "abc");
  const std::string sent = Take();
  EXPECT_EQ(sent.substr(0, 2), "ab") << sent;
  EXPECT_EQ(sent.substr(sent.size() - 13), "\r\nName: abc\r\n") << sent;
}

// A megabyte of typing, editing keys, bytes and sequences cut short: every
// answer within the maximum and the filter, the field whole on a screen the
// terminal agrees with.
const std::vector<std::string> kNoise = {"ab",    "9",     "\x01\t",      kLeft,  kRight, kHome,
                                         kEnd,    kIns,    kDel,          "\b",   "\x82", "\x1b[5",
                                         "\x1b[", "\x1bO", "\x1b[99;99~", "\x7f", "\x19"};
const std::vector<std::string> kEnds = {"\r", "\x1b\x1b", "\x1b[D\x1b"};

// What the filter keeps: no control, letters as capitals.
void ExpectWithinLimits(const std::optional<std::string>& answer) {
  if (!answer) return;
  EXPECT_LE(answer->size(), 20u);
  for (char c : *answer) EXPECT_FALSE(IsControlByte(c) || (c >= 'a' && c <= 'z')) << int(c);
}

TEST_F(EditLineTest, AFloodLeavesTheFieldWithinItsLimits) {
  Start(true);
  std::string last;
  size_t calls = 0;
  Flood(
      kNoise, kEnds,
      [&] {
        screen::MoveTo(30, 12);
        const std::optional<std::string> answer =
            EditLine("start", 20, With(Filter::Capitals, 0, 8));
        ExpectWithinLimits(answer);
        last = answer.value_or("START");
      },
      &calls);
  EXPECT_GT(calls, 1000u);
  ExpectModelIsPeer();
  // The field shows the last answer from its start; nothing else written.
  std::string shown = last.substr(0, 8);
  shown.resize(8, ' ');
  EXPECT_EQ(PeerText(30, 12, 8), shown);
  for (int row = 1; row <= 25; ++row) {
    std::string text = peer_->RowText(row);
    if (row == 12) text.replace(29, 8, 8, ' ');
    EXPECT_EQ(text, std::string(80, ' ')) << row;
  }
}

// The plain line under a flood: answers within their limits, and nothing
// sent but the text, its erasing and the line ends.
TEST_F(EditLineTest, AFloodAtThePlainLine) {
  Start(false);
  size_t calls = 0;
  const std::string sent = Flood(
      kNoise, kEnds, [&] { ExpectWithinLimits(EditLine("start", 20, With(Filter::Capitals))); },
      &calls);
  EXPECT_GT(calls, 1000u);
  for (char c : sent)
    EXPECT_FALSE(IsControlByte(c) && c != '\b' && c != '\r' && c != '\n') << int(c);
  EXPECT_EQ(sent.find('\x1b'), std::string::npos);
}

}  // namespace
}  // namespace orv::test
