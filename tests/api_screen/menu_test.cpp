// Menus as the caller meets them: key scripts against a lightbar list that
// scrolls, the numbered list of a caller without ANSI, a popup over
// coloured text put back afterwards, a chat in the middle and a flood.
#include "orvane/door/menu.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "orvane/door/window.h"
#include "orvane/doorkit/core/kit.h"
#include "orvane/platform/console/testing.h"
#include "tests/api_screen/caller_view_fixture.h"

namespace orv::test {
namespace {

using namespace keys;

constexpr uint8_t kColour = MakeAttribute(colour::LightGrey, colour::Blue);
constexpr uint8_t kHighlight = MakeAttribute(colour::Black, colour::Cyan);

// Ten items; the eighth is "Quit" with its key.
std::vector<MenuItem> TenItems() {
  std::vector<MenuItem> items;
  for (int i = 0; i < 10; ++i) {
    if (i == 7) {
      items.push_back({"Quit", 'q'});
    } else {
      items.push_back({"Item " + std::to_string(i), 0});
    }
  }
  return items;
}

std::string RowOf(const std::vector<MenuItem>& items, size_t i, int width) {
  std::string row = " " + items[i].text;
  row.resize(static_cast<size_t>(width), ' ');
  return row;
}

class MenuTest : public CallerViewTest {};

struct Script {
  const char* name;
  std::string keys;
  std::optional<size_t> answer;
  size_t highlighted;
  size_t top;  // the item on the list's first row at the end
};

TEST_F(MenuTest, KeyScriptsOnAListThatScrolls) {
  const Script scripts[] = {
      {"Enter takes the first", kEnter, 0, 0, 0},
      {"two down", kDown + kDown + kEnter, 2, 2, 0},
      {"up at the top stays", kUp + kEnter, 0, 0, 0},
      {"down past the area scrolls", kDown + kDown + kDown + kDown + kDown + kEnter, 5, 5, 2},
      {"down then up again", kDown + kDown + kDown + kDown + kUp + kEnter, 3, 3, 1},
      {"end", kEnd + kEnter, 9, 9, 6},
      {"down at the end stays", kEnd + kDown + kEnter, 9, 9, 6},
      {"end then home", kEnd + kHome + kEnter, 0, 0, 0},
      {"a page down", kPgDn + kEnter, 4, 4, 4},
      {"pages down stop at the end", kPgDn + kPgDn + kPgDn + kEnter, 9, 9, 6},
      {"a page down and back", kPgDn + kDown + kPgUp + kEnter, 1, 1, 0},
      {"a page up at the top stays", kPgUp + kEnter, 0, 0, 0},
      {"an item's key, any case", "Q", 7, 7, 4},
      {"an item's key after moving", kDown + "q", 7, 7, 4},
      {"other keys are dropped", "x7" + kLeft + kRight + "\x1bOP\t\n" + kDown + kEnter, 1, 1, 0},
      {"Esc leaves", kDown + "\x1b", std::nullopt, 1, 0},
  };
  const std::vector<MenuItem> items = TenItems();
  for (const Script& s : scripts) {
    SCOPED_TRACE(s.name);
    Start(true);
    screen::MoveTo(5, 4);
    Take();
    MenuOptions options;
    options.area.height = 4;
    caller_.Send(s.keys);
    EXPECT_EQ(LightbarMenu(items, options), s.answer);
    Take();
    ExpectModelIsPeer();
    // The list stays drawn: four items from `top`, one highlighted.
    for (int r = 0; r < 4; ++r) {
      const size_t i = s.top + static_cast<size_t>(r);
      EXPECT_EQ(PeerText(5, 4 + r, 8), RowOf(items, i, 8)) << "row " << r;
      EXPECT_EQ(PeerAttr(6, 4 + r), i == s.highlighted ? kHighlight : kColour) << "row " << r;
    }
    EXPECT_EQ(PeerText(1, 8, 80), std::string(80, ' '));
    // The door's text goes on under the list in the colour it had.
    EXPECT_EQ(screen::View().CursorColumn(), 1);
    EXPECT_EQ(screen::View().CursorRow(), 8);
    EXPECT_EQ(screen::View().Attribute(), 0x07);
  }
}

TEST_F(MenuTest, TheBytesOfASmallMenu) {
  const std::vector<MenuItem> items = {{"A", 'a'}, {"B", 0}};
  Start(true);
  caller_.Send(kEnter);
  EXPECT_EQ(LightbarMenu(items), 0u);
  // Only the changes: the pen, short moves, the list in place.
  EXPECT_EQ(Take(), "\x1b[30;46m A \x1b[2H\x1b[0;44m B \x1b[H\x1b[0m\x1b[3H");
  ExpectModelIsPeer();

  Start(false);
  caller_.Send("2\r");
  EXPECT_EQ(LightbarMenu(items), 1u);
  EXPECT_EQ(Take(), "1. (a) A\r\n2. B\r\n1-2 or the item's key: 2\r\n");
}

TEST_F(MenuTest, TheSysopsKeysMoveTheListToo) {
  Start(true);
  ConsoleInjectKeys(Ext(80) + Ext(80) + Ext(79) + Ext(72) + "\r");  // Down Down End Up
  EXPECT_EQ(LightbarMenu(TenItems()), 8u);
}

TEST_F(MenuTest, ANumberedListForACallerWithoutAnsi) {
  const struct {
    std::string keys;
    std::optional<size_t> answer;
    std::string echo;  // after the prompt
  } cases[] = {
      {"3\r", 2, "3\r\n"},
      {"10\r", 9, "10\r\n"},
      {"q", 7, "q\r\n"},
      {"Q", 7, "Q\r\n"},
      {"\x1b", std::nullopt, "\r\n"},
      {"0\r5\r", 4, "5\r\n"},  // no item 0: the digit is not taken, nor Enter alone
      {"12\r", 0, "1\r\n"},    // nor a digit that makes no item (12 of 10)
      {"1\b4\b5\r", 4, "1\b \b4\b \b5\r\n"},
      {"\x7f"
       "6\r",
       5, "6\r\n"},                       // nothing to erase
      {"100\r", 9, "10\r\n"},             // two digits at most
      {kUp + kPgDn + "2\r", 1, "2\r\n"},  // keys a list cannot use are dropped
      {"1q", 7, "1q\r\n"},                // a key that is no digit chooses at once
  };
  const std::vector<MenuItem> items = TenItems();
  std::string list;
  for (size_t i = 0; i < items.size(); ++i) {
    list += (i < 9 ? " " : "") + std::to_string(i + 1) + ". " + (i == 7 ? "(q) " : "") +
            items[i].text + "\r\n";
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    Start(false);
    caller_.Send(c.keys);
    EXPECT_EQ(LightbarMenu(items), c.answer);
    EXPECT_EQ(Take(), list + "1-10 or the item's key: " + c.echo);
  }
}

TEST_F(MenuTest, WithoutKeysTheNumberedListAsksForANumberOnly) {
  Start(false);
  caller_.Send("x1\r");
  MenuOptions options;
  options.title = "Pick one";
  EXPECT_EQ(LightbarMenu({{"Red"}, {"Blue"}}, options), 0u);
  EXPECT_EQ(Take(), "Pick one\r\n1. Red\r\n2. Blue\r\n1-2: 1\r\n");
}

// Names from callers are text: a code is shown, a control is "?".
TEST_F(MenuTest, ItemsAreCallerText) {
  const std::vector<MenuItem> items = {{"@HANGUP@", 0}, {"a\x1b[2Jb\x07", 0}, {"|01x", 0}};
  Start(true);
  caller_.Send(kDown + kEnter);
  EXPECT_EQ(LightbarMenu(items), 1u);
  const std::string bytes = Take();
  EXPECT_EQ(bytes.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(bytes.find('\x07'), std::string::npos);
  ExpectModelIsPeer();
  EXPECT_EQ(PeerText(1, 1, 12), " @HANGUP@   ");
  EXPECT_EQ(PeerText(1, 2, 12), " a?[2Jb?    ");
  EXPECT_EQ(PeerText(1, 3, 12), " |01x       ");

  Start(false);
  caller_.Send("2\r");
  EXPECT_EQ(LightbarMenu(items), 1u);
  EXPECT_EQ(Take(), "1. @HANGUP@\r\n2. a?[2Jb?\r\n3. |01x\r\n1-3: 2\r\n");
  EXPECT_TRUE(ComCarrier());
}

TEST_F(MenuTest, TheFirstHighlightAndTheCuts) {
  Start(true);
  MenuOptions options;
  options.start = 8;
  options.area = Rect{70, 23, 30, 9};  // cut to 11 columns and 3 rows
  caller_.Send(kDown + kEnter);
  EXPECT_EQ(LightbarMenu(TenItems(), options), 9u);
  Take();
  ExpectModelIsPeer();
  EXPECT_EQ(PeerText(70, 23, 11), " Quit      ");  // items 7 to 9
  EXPECT_EQ(PeerText(70, 25, 11), " Item 9    ");
  EXPECT_EQ(PeerAttr(70, 25), kHighlight);
  options.start = 99;  // past the end: the last item
  caller_.Send(kEnter);
  EXPECT_EQ(LightbarMenu(TenItems(), options), 9u);
  EXPECT_EQ(LightbarMenu({}, options), std::nullopt);  // nothing to choose: no wait
}

TEST_F(MenuTest, APopupPutsBackWhatWasUnderIt) {
  Start(true);
  for (int row = 1; row <= 24; ++row) {
    DoorWriteLn(Text("@X" + std::string(1, "0123456789ABCDEF"[row % 8]) +
                     std::string(1, "0123456789ABCDEF"[(row * 5) % 16]) +
                     "Some coloured text on row " + std::to_string(row) + ", long enough"));
  }
  screen::MoveTo(3, 12);
  Take();
  const CallerScreen before = screen::View();
  const auto same_as_before = [&] {
    const CallerScreen& now = screen::View();
    for (int row = 1; row <= 25; ++row) {
      for (int col = 1; col <= 80; ++col) {
        if (!(now.Cell(col, row) == before.Cell(col, row))) return false;
      }
    }
    return now.CursorColumn() == before.CursorColumn() && now.CursorRow() == before.CursorRow() &&
           now.Attribute() == before.Attribute();
  };
  MenuOptions options;
  options.title = "Pick";
  caller_.Send(kDown + kDown + kEnter);
  EXPECT_EQ(PopupMenu(TenItems(), options), 2u);
  Take();
  ExpectModelIsPeer();
  EXPECT_TRUE(same_as_before());
  // The window was there: its frame went out, centred for ten items.
  EXPECT_NE(sent_.find("\xDA\xC4 Pick \xC4"), std::string::npos);
  EXPECT_NE(sent_.find(" Item 2"), std::string::npos);

  Start(false);
  caller_.Send("q");
  EXPECT_EQ(PopupMenu(TenItems(), options), 7u);
  const std::string plain = Take();
  EXPECT_EQ(plain.substr(0, 12), "Pick\r\n 1. It");
  EXPECT_EQ(plain.find('\x1b'), std::string::npos);
}

TEST_F(MenuTest, AChatOverTheListIsPaintedOver) {
  constexpr uint8_t kF1 = 59;
  Start(true);
  screen::MoveTo(20, 10);
  Take();
  // Down, a line chat in and out, Down, Enter: all the sysop's.
  ConsoleInjectKeys(Ext(80) + Ext(kF1) + "hello" + Ext(kF1) + Ext(80) + "\r");
  EXPECT_EQ(LightbarMenu(TenItems()), 2u);
  Take();
  ExpectModelIsPeer();
  const std::vector<MenuItem> items = TenItems();
  for (int r = 0; r < 10; ++r) {
    EXPECT_EQ(PeerText(20, 10 + r, 8), RowOf(items, static_cast<size_t>(r), 8)) << r;
  }
}

// A megabyte of keys, bytes and sequences cut short: every answer an item
// or none, and the list whole on a screen the terminal agrees with.
const std::vector<std::string> kNoise = {
    "xy",     "\x01\t", kDown,   kUp,        "\x82", kPgDn,         kPgUp, kEnd, kHome,
    "\x1b[5", "\x1b[",  "\x1bO", "\x1b[1;5", "\x7f", "\x1b[99;99~", "z",   "7",  "\b"};
const std::vector<std::string> kEnds = {"\r", "\x1b\x1b", "\x1b[A\x1b"};

TEST_F(MenuTest, AFloodLeavesTheListWhole) {
  Start(true);
  const std::vector<MenuItem> items = {{"One"}, {"Two"}, {"Three"}, {"Four"}, {"Five"}};
  MenuOptions options;
  options.area = Rect{30, 5, 0, 3};
  size_t calls = 0;
  Flood(
      kNoise, kEnds,
      [&] {
        const std::optional<size_t> answer = LightbarMenu(items, options);
        if (answer) {
          EXPECT_LT(*answer, items.size());
        }
      },
      &calls);
  EXPECT_GT(calls, 1000u);
  ExpectModelIsPeer();
  // Three rows of the list, one of them highlighted; nothing else written.
  int highlighted = 0;
  for (int r = 0; r < 3; ++r) {
    const std::string row = PeerText(30, 5 + r, 7);
    bool known = false;
    for (size_t i = 0; i < items.size(); ++i) known = known || row == RowOf(items, i, 7);
    EXPECT_TRUE(known) << row;
    if (PeerAttr(31, 5 + r) == kHighlight) ++highlighted;
  }
  EXPECT_EQ(highlighted, 1);
  for (int row = 1; row <= 25; ++row) {
    std::string text = peer_->RowText(row);
    if (row >= 5 && row <= 7) text.replace(29, 7, 7, ' ');
    EXPECT_EQ(text, std::string(80, ' ')) << row;
  }
}

// The numbered list under a flood: answers within the list, and nothing
// sent but the list, the prompt, digits and their erasing.
TEST_F(MenuTest, AFloodAtTheNumberedList) {
  Start(false);
  const std::vector<MenuItem> items = {{"One"}, {"Two", 'z'}, {"Three"}};
  size_t calls = 0;
  const std::string sent = Flood(
      kNoise, kEnds,
      [&] {
        const std::optional<size_t> answer = LightbarMenu(items, {});
        if (answer) {
          EXPECT_LT(*answer, items.size());
        }
      },
      &calls, "1\r");
  EXPECT_GT(calls, 1000u);
  std::string rest = sent;
  const std::string list = "1. One\r\n2. (z) Two\r\n3. Three\r\n1-3 or the item's key: ";
  for (size_t at; (at = rest.find(list)) != std::string::npos;) rest.erase(at, list.size());
  for (char c : rest) {
    EXPECT_TRUE((c >= '1' && c <= '3') || c == 'z' || c == '\b' || c == ' ' || c == '\r' ||
                c == '\n')
        << int(c);
  }
}

}  // namespace
}  // namespace orv::test
