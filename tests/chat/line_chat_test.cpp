/*
 * Tests the chat in which both parties type on the same lines, at two levels. The first group
 * feeds LineChatFlow one character at a time and compares the line and column it keeps with what
 * stands on the screen. The second group runs the complete LineChat on injected local keys, so
 * that its opening and closing files, drop data, node file and replacement table from disk take
 * part as well. Tests that loop over cases call SetUp again to start from a clean screen.
 */
#include "orvane/doorkit/chat/line_chat.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "orvane/doorkit/files/node_status.h"
#include "tests/chat/chat_fixture.h"
#include "orvane/util/strings.h"

namespace orv::test {
namespace {

constexpr char kBs = 8;
// A function key arrives as a zero byte followed by its scan code. The zero is built with a count
// because a string literal would end at it.
const std::string kF1 = std::string(1, '\0') + static_cast<char>(59);

class LineChatTest : public ChatTest {
 protected:
  // Fills the table in place. The flow holds a pointer to it, so entries set after SetUp still
  // apply to what is typed later. Entries are padded to the fixed width that the loader also gives
  // them.
  void Table(std::initializer_list<const char*> entries) {
    table_.count = 0;
    for (const char* e : entries) {
      table_.entries[static_cast<size_t>(table_.count++)] =
          PadCut(Text(e), ReplacementTable::kEntryWidth, true);
    }
  }
  void SetUp() override {
    ChatTest::SetUp();
    flow_.emplace(&table_);  // the colours come from the string base just set
  }
  // Switches the side before typing, so one flow can take turns between the parties and the line
  // goes on where the other left it.
  void Type(const std::string& keys, ChatSide side = ChatSide::kSysop) {
    flow_->SetSide(side);
    for (char c : keys) flow_->Type(c);
  }
  ReplacementTable table_;
  std::optional<LineChatFlow> flow_;
};

TEST_F(LineChatTest, EachPartyTypesInItsColour) {
  Type("Hi");
  Type("yo", ChatSide::kCaller);
  Type("!");
  EXPECT_EQ(Row(1), "Hiyo!");
  const uint8_t expected[] = {kSysopColour, kSysopColour, kCallerColour, kCallerColour,
                              kSysopColour};
  for (int x = 1; x <= 5; ++x) EXPECT_EQ(Attr(x, 1), expected[x - 1]) << "column " << x;
  EXPECT_EQ(flow_->Line(), "Hiyo!");
  EXPECT_EQ(flow_->Column(), 6);
}

// A line holds 78 characters and the 79th forces a new one. "hello " and 72 a's fill it exactly,
// so the b takes its whole word along: row 1 keeps "hello" and row 2 gets 73 characters. Without a
// blank in the line there is no word start to break at, and only the new character moves.
TEST_F(LineChatTest, RightMargin) {
  const struct {
    const char* what;
    std::string typed;
    std::string row1, row2, line;
  } cases[] = {
      {"a word typed past column 78 is carried", "hello " + std::string(72, 'a') + "b", "hello",
       std::string(72, 'a') + "b", std::string(72, 'a') + "b"},
      {"right after a space the new character starts the line", std::string(77, 'a') + " x",
       std::string(77, 'a'), "x", "x"},
      {"one word filling the line is not carried", std::string(78, 'a') + "b", std::string(78, 'a'),
       "b", "b"},
      {"a word after leading blanks is carried", " " + std::string(77, 'a') + "b", "",
       std::string(77, 'a') + "b", std::string(77, 'a') + "b"},
  };
  for (const auto& c : cases) {
    SetUp();
    LineChatFlow flow(&table_);
    for (char ch : c.typed) flow.Type(ch);
    EXPECT_EQ(Row(1), c.row1) << c.what;
    EXPECT_EQ(Row(2), c.row2) << c.what;
    EXPECT_EQ(flow.Line(), Text(c.line)) << c.what;
    EXPECT_EQ(flow.Column(), static_cast<int>(c.line.size()) + 1) << c.what;
    // An empty third row shows that the carry made one new line and not two.
    EXPECT_EQ(Row(3), "") << c.what;
  }
}

// Spaces pass the margin without a break: 2 + 90 gives 92 characters and column 93. The wrap is
// put off until a character other than a space comes.
TEST_F(LineChatTest, SpacesNeverWrap) {
  Type("ab" + std::string(90, ' '));
  EXPECT_EQ(flow_->Line().Length(), 92);
  EXPECT_EQ(flow_->Column(), 93);
  Type("c");
  // The next character starts a line of its own: nothing to carry.
  EXPECT_EQ(flow_->Line(), "c");
}

// 255 characters are the most a line holds, here 2 + 253. The next space therefore opens a new
// line, which after two spaces stands at column 3.
TEST_F(LineChatTest, AFullLineOfSpacesGoesOnOnTheNextLine) {
  Type("ab" + std::string(253, ' '));
  EXPECT_EQ(flow_->Line().Length(), 255);
  EXPECT_EQ(flow_->Column(), 256);
  Type("  ");
  EXPECT_EQ(flow_->Line(), "  ");
  EXPECT_EQ(flow_->Column(), 3);
  // Backspace takes back what the line holds, and no more.
  Type(std::string(3, kBs));
  EXPECT_EQ(flow_->Line(), "");
  EXPECT_EQ(flow_->Column(), 1);
}

// At column 1 a backspace changes neither the line nor the cursor.
TEST_F(LineChatTest, BackspaceAndCarriageReturn) {
  Type(std::string(1, kBs));
  EXPECT_EQ(flow_->Column(), 1);
  EXPECT_EQ(Screen().CursorColumn(), 1);
  EXPECT_EQ(Row(1), "");
  Type("abc" + std::string(1, kBs));
  EXPECT_EQ(Row(1), "ab");
  EXPECT_EQ(flow_->Line(), "ab");
  EXPECT_EQ(Screen().CursorColumn(), 3);
  Type("\rd");
  EXPECT_EQ(Row(2), "d");
  EXPECT_EQ(flow_->Line(), "d");
  EXPECT_EQ(flow_->Column(), 2);
}

// Matching ignores case and needs no word start, so "abtw" turns into "aby the way", but blanks
// between the letters prevent it. The blank first entry has an empty key, which must match
// nothing.
TEST_F(LineChatTest, ReplacementsAsTheLastKeyCharacterIsTyped) {
  Table({"      ", "BTW by_the_way"});
  const struct {
    const char* typed;
    const char* shown;
  } cases[] = {
      {"btw", "by the way"}, {"BtW", "by the way"}, {"abtw", "aby the way"},
      {"bt", "bt"},          {"b t w", "b t w"},
  };
  for (const auto& c : cases) {
    SetUp();
    LineChatFlow flow(&table_);
    for (const char* p = c.typed; *p != 0; ++p) flow.Type(*p);
    EXPECT_EQ(Row(1), c.shown) << c.typed;
    EXPECT_EQ(flow.Line(), c.shown) << c.typed;
    EXPECT_EQ(flow.Column(), static_cast<int>(std::string(c.shown).size()) + 1) << c.typed;
  }
}

// One keystroke can set off several entries, in table order: the w completes BTW, the line then
// ends in "way", and the second entry turns that into "road".
TEST_F(LineChatTest, LaterEntriesSeeWhatEarlierOnesLeft) {
  Table({"BTW by_the_way", "WAY road"});
  Type("btw");
  EXPECT_EQ(Row(1), "by the road");
}

// 70 x's and the 10 characters of "by the way" would make 80, more than the 78 that fit. The typed
// "btw" is therefore taken off row 1 and the replacement goes to row 2 alone.
TEST_F(LineChatTest, ReplacementPastTheMarginStandsAloneOnANewLine) {
  Table({"BTW by_the_way"});
  Type(std::string(70, 'x') + "btw");
  EXPECT_EQ(Row(1), std::string(70, 'x'));
  EXPECT_EQ(Row(2), "by the way");
  EXPECT_EQ(flow_->Line(), "by the way");
  EXPECT_EQ(flow_->Column(), 11);
}

// If typed codes were acted on, a caller could hang up the line or change colours by typing. The
// typed text takes 13 columns and the blank the 14th, so the replacement's red starts at column
// 15.
TEST_F(LineChatTest, TypedCodesStayTextWhileTheTablesCodesAct) {
  Table({"RED @X0Cred"});
  Type("@HANGUP@ @X0C", ChatSide::kCaller);
  EXPECT_EQ(Row(1), "@HANGUP@ @X0C");
  EXPECT_EQ(Attr(1, 1), kCallerColour);
  Type(" red");
  EXPECT_EQ(Row(1), "@HANGUP@ @X0C red");
  EXPECT_EQ(Attr(15, 1), 0x0C);
}

class LineChatRun : public ChatTest {
 protected:
  // Runs one chat on the local keys `keys`.
  void Chat(int mode, const std::string& keys) {
    // The keys have to end with F1 or the sysop's Esc, which is what ends the chat and lets
    // LineChat return.
    ConsoleInjectKeys(keys);
    LineChat(mode);
  }
  // Reads the status from the 72nd byte of the node's file, or gives -1 if the file is too short
  // to have one.
  static int NodeStatus() {
    const std::string bytes = ReadFile(Config().HomePath().Str() + "/NODE.1");
    return bytes.size() >= 72 ? static_cast<uint8_t>(bytes[71]) : -1;
  }
};

// The mode picks the opening file: 1 shows CHATSTAR, 2 shows CHATSTA1. Language 9 is out of range
// and must come back as 1.
TEST_F(LineChatRun, StartShowsTheOpeningFileAndMarksTheCaller) {
  const struct {
    int mode;
    const char* opening;
    const char* keys_text;
  } cases[] = {{1, "Chat with the sysop", "hi"}, {2, "The sysop breaks in", "yo"}};
  for (const auto& c : cases) {
    SetUp();
    WriteFile(dir_ / "CHATSTAR.ANS", "Chat with the sysop\r\n");
    WriteFile(dir_ / "CHATSTA1.ANS", "The sysop breaks in\r\n");
    WriteFile(dir_ / "CHATEND.ANS", "Back to the door\r\n");
    Drop().SetChatRequested(true);
    Drop().SetLanguageNumber(9);
    Drop().SetChatSeconds(100);
    Session().PagePause = true;
    Chat(c.mode, std::string(c.keys_text) + "\r" + kF1);
    EXPECT_EQ(Row(1), c.opening);
    EXPECT_EQ(Row(2), c.keys_text);
    EXPECT_EQ(Row(3), "Back to the door");
    EXPECT_TRUE(Drop().SysopChatted());
    EXPECT_FALSE(Drop().ChatRequested());
    EXPECT_EQ(Drop().LanguageNumber(), 1);
    EXPECT_EQ(Drop().ChatSeconds(), 100);  // the clock stands still
    EXPECT_TRUE(Session().PagePause);
    EXPECT_EQ(NodeStatus(), 17);
  }
}

TEST_F(LineChatRun, TheSysopsEscEndsItAndOtherControlKeysAreIgnored) {
  Chat(1, std::string("a\x01\x07\tb\x1b"));
  EXPECT_EQ(Row(1), "ab");
}

TEST_F(LineChatRun, TableFromTheSystemDirectory) {
  WriteFile(dir_ / "WORDWRAP.CFG", "BTW by_the_way\r\n");
  Chat(1, "BTW" + kF1);
  EXPECT_EQ(Row(1), "by the way");
}

}  // namespace
}  // namespace orv::test
