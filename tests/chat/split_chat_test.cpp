/*
 * Tests the chat in which each party types in its own half of the screen, the sysop from row 2 and
 * the caller from row 12. Most tests type straight into SplitChatScreen and compare the rows with
 * the cursor, current line and previous line kept for each half. The later ones cover the frame
 * with its name labels, the hot keys that redraw it, and a complete SplitChat run that has to hand
 * the screen back as it found it.
 */
#include "orvane/doorkit/chat/split_chat.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "orvane/doorkit/console/hot_keys.h"
#include "tests/chat/chat_fixture.h"

namespace orv::test {
namespace {

constexpr char kBs = 8;
constexpr uint8_t kAltR = 19;

class SplitChatTest : public ChatTest {
 protected:
  // Tests that loop over cases call this again, and emplace then replaces the old screen object
  // with a fresh one.
  void SetUp() override {
    ChatTest::SetUp();
    screen_.emplace();  // the colours come from the string base just set
  }
  void Type(ChatSide side, const std::string& keys) {
    for (char c : keys) screen_->Type(side, c);
  }
  std::optional<SplitChatScreen> screen_;
};

// Text starts at column 2, which is why the rows begin with a blank and three typed characters
// leave the column at 5. The caller's typing in between must not move the sysop's place.
TEST_F(SplitChatTest, EachHalfHasItsCursorAndColour) {
  Type(ChatSide::kSysop, "hi");
  Type(ChatSide::kCaller, "yo");
  Type(ChatSide::kSysop, "!");
  EXPECT_EQ(Row(2), " hi!");
  EXPECT_EQ(Row(12), " yo");
  EXPECT_EQ(Attr(2, 2), kSysopColour);
  EXPECT_EQ(Attr(4, 2), kSysopColour);
  EXPECT_EQ(Attr(2, 12), kCallerColour);
  EXPECT_EQ(screen_->Half(ChatSide::kSysop).column, 5);
  EXPECT_EQ(screen_->Half(ChatSide::kCaller).column, 4);
}

TEST_F(SplitChatTest, AHalfScrollsWhenALinePassesItsLastRow) {
  const struct {
    ChatSide side;
    int lines;  // the lines the half holds
    int first, last;
  } cases[] = {{ChatSide::kSysop, 9, 2, 10}, {ChatSide::kCaller, 10, 12, 21}};
  for (const auto& c : cases) {
    SetUp();
    SplitChatScreen screen;
    for (int n = 1; n <= c.lines; ++n) {
      for (char ch : "line " + std::to_string(n) + "\r") screen.Type(c.side, ch);
    }
    EXPECT_EQ(Row(c.first), " line " + std::to_string(c.lines - 1));
    EXPECT_EQ(Row(c.first + 1), " line " + std::to_string(c.lines));
    for (int row = c.first + 2; row <= c.last; ++row) EXPECT_EQ(Row(row), "") << row;
    EXPECT_EQ(screen.Half(c.side).row, c.first + 2);
    EXPECT_EQ(screen.Half(c.side).column, 2);
    EXPECT_EQ(screen.Half(c.side).previous, Text("line " + std::to_string(c.lines)));
    screen.Type(c.side, 'x');
    EXPECT_EQ(Row(c.first + 2), " x");
  }
}

// "hello " takes columns 2 to 7 and the a's 8 to 78, so the b would land on 79. The word moves
// down with it, and its 72 characters from column 2 leave the cursor at 74.
TEST_F(SplitChatTest, AWordTypedAcrossColumn78MovesToTheNextRowOfItsHalf) {
  Type(ChatSide::kCaller, "hello " + std::string(71, 'a') + "b");
  EXPECT_EQ(Row(12), " hello");
  EXPECT_EQ(Row(13), " " + std::string(71, 'a') + "b");
  EXPECT_EQ(screen_->Half(ChatSide::kCaller).previous, "hello ");
  EXPECT_EQ(screen_->Half(ChatSide::kCaller).current, Text(std::string(71, 'a') + "b"));
  EXPECT_EQ(screen_->Half(ChatSide::kCaller).column, 74);
}

// Here the character that crosses the margin is a space, so the finished word stays and the space
// itself becomes the first character of row 3.
TEST_F(SplitChatTest, ASpacePastColumn78StartsTheNextRowWithoutACarry) {
  Type(ChatSide::kSysop, "hello " + std::string(71, 'a') + " ");
  EXPECT_EQ(Row(2), " hello " + std::string(71, 'a'));
  EXPECT_EQ(screen_->Half(ChatSide::kSysop).row, 3);
  EXPECT_EQ(screen_->Half(ChatSide::kSysop).current, " ");
  EXPECT_EQ(screen_->Half(ChatSide::kSysop).column, 3);
}

// Eight lines fill rows 2 to 9, so the long line is typed on row 10, the last one. Its carry has
// no row below, and the half scrolls first: the previous line and the shortened one move up, and
// the carried word follows on row 4.
TEST_F(SplitChatTest, TheCarryOfALastRowScrollsTheHalf) {
  for (int n = 1; n <= 8; ++n) {
    for (char ch : "l" + std::to_string(n) + "\r") screen_->Type(ChatSide::kSysop, ch);
  }
  Type(ChatSide::kSysop, "last " + std::string(72, 'w') + "z");
  EXPECT_EQ(Row(2), " l8");
  EXPECT_EQ(Row(3), " last");
  EXPECT_EQ(Row(4), " " + std::string(72, 'w') + "z");
  EXPECT_EQ(Row(10), "");
}

// Column 2 is the left edge of a half, and a backspace there does nothing.
TEST_F(SplitChatTest, Backspace) {
  Type(ChatSide::kSysop, std::string(1, kBs));
  EXPECT_EQ(screen_->Half(ChatSide::kSysop).column, 2);
  EXPECT_EQ(Row(2), "");
  Type(ChatSide::kCaller, "abc" + std::string(1, kBs));
  EXPECT_EQ(Row(12), " ab");
  EXPECT_EQ(screen_->Half(ChatSide::kCaller).current, "ab");
  EXPECT_EQ(screen_->Half(ChatSide::kCaller).column, 4);
}

// The sysop's return shows the cursor after the caller's "abc", at column 5 of row 12. The
// caller's return sends it back to the sysop's new line, column 2 of row 3.
TEST_F(SplitChatTest, AfterALineEndsTheCursorWaitsAtTheOtherParty) {
  Type(ChatSide::kCaller, "abc");
  Type(ChatSide::kSysop, "hi\r");
  EXPECT_EQ(Screen().CursorColumn(), 5);
  EXPECT_EQ(Screen().CursorRow(), 12);
  Type(ChatSide::kCaller, "\r");
  EXPECT_EQ(Screen().CursorColumn(), 2);
  EXPECT_EQ(Screen().CursorRow(), 3);
}

// The tenth return scrolls the caller's half, so rows 12 and 13 are printed again from the stored
// lines. That second printing must not act on the codes either.
TEST_F(SplitChatTest, TypedCodesStayTextAlsoWhenAScrollRedrawsThem) {
  for (int n = 1; n <= 10; ++n) {
    for (char ch : std::string("@HANGUP@ @X0C\r")) screen_->Type(ChatSide::kCaller, ch);
  }
  EXPECT_EQ(Row(12), " @HANGUP@ @X0C");
  EXPECT_EQ(Row(13), " @HANGUP@ @X0C");
  EXPECT_EQ(Attr(2, 13), kCallerColour);
}

TEST_F(SplitChatTest, LabelsAreCutAt13AndTheFrameAloneIsRedrawn) {
  WriteFile(dir_ / "SPLIT.ANS", "@CLS@=== frame ===");
  Drop().SetUserName("Bartholomew Simpson");
  Config().SetSysopName("@HANGUP@");
  ShowSplitFrame();
  EXPECT_EQ(Row(1), "=== frame ===");
  // The label starts at column 60. substr throws if the row is shorter than 59 characters, so a
  // missing label also fails the test.
  EXPECT_EQ(Row(11).substr(59), "@HANGUP@");
  EXPECT_EQ(Row(22).substr(59), "Bartholomew S");
  Type(ChatSide::kSysop, "x");
  // Alt-R draws the frame file again without the typed text and the two labels. It returns false,
  // while F1's scan code 59 returns true.
  EXPECT_FALSE(SplitChatHotKey(kAltR));
  EXPECT_EQ(Row(1), "=== frame ===");
  EXPECT_EQ(Row(2), "");
  EXPECT_EQ(Row(11), "");
  EXPECT_EQ(Row(22), "");
  EXPECT_TRUE(SplitChatHotKey(59));
}

TEST_F(SplitChatTest, TheFrameIsDrawnAgainWithoutPagePause) {
  // A frame of a full screen: with page pause on it would stop at row 24.
  std::string frame = "@CLS@";
  // The first line break moves "frame row 1" to row 2, so the last line scrolls the screen by one
  // and "frame row 25" ends up on row 25.
  for (int row = 1; row <= 25; ++row) frame += "\r\nframe row " + std::to_string(row);
  WriteFile(dir_ / "SPLIT.ANS", frame);
  Kit().Kit->StringBlock2->entries[72 - 51] = "More?";
  const struct {
    const char* what;
    std::string keys;  // for the file viewer: a file name, the key of its prompt
    uint8_t scan;
  } cases[] = {{"Alt-R", "", kAltR}, {"Alt-R again", "", kAltR}, {"Alt-V", "NOSUCH.TXT\rx", 47}};
  // The hot key is called here without SplitChat around it, so the test turns page pause off
  // itself.
  Session().PagePause = false;
  for (const auto& c : cases) {
    // A spare Enter: a more prompt would take it, and the test goes on.
    ConsoleInjectKeys(c.keys + "\r");
    EXPECT_FALSE(SplitChatHotKey(c.scan)) << c.what;
    EXPECT_FALSE(Session().PagePause) << c.what;
    EXPECT_EQ(Row(25), "frame row 25") << c.what;
    ASSERT_TRUE(ConsoleKeyPressed()) << c.what;
    // Reading the Enter also empties the key queue for the next case.
    EXPECT_EQ(ConsoleReadKey(), '\r') << c.what;
  }
}

class SplitChatRun : public ChatTest {};

// The window starts at row 3, below the status display, and must do so again afterwards. Unlike
// the line chat, this one leaves SysopChatted as it was.
TEST_F(SplitChatRun, TheStatusDisplayGivesWayAndComesBack) {
  WriteFile(dir_ / "SPLIT.ANS", "top row of the frame");
  Drop().SetStatusDisplayOn(true);
  Drop().SetChatRequested(true);
  Drop().SetSysopChatted(false);
  Screen().Window(1, 3, TextScreen::kColumns, 25);
  ConsoleInjectKeys(std::string("hi\x1b"));
  SplitChat();
  EXPECT_TRUE(Drop().StatusDisplayOn());
  EXPECT_FALSE(Drop().ChatRequested());
  EXPECT_FALSE(Drop().SysopChatted());
  EXPECT_TRUE(Session().PagePause);
  // The window is below the display again, cleared by the chat's end.
  EXPECT_EQ(Screen().WindowTop(), 3);
  for (int row = 3; row <= 25; ++row) EXPECT_EQ(Row(row), "") << row;
}

}  // namespace
}  // namespace orv::test
