/*
 * Draws the two status rows on a test screen and checks them cell by cell, character and colour.
 * The fixture gives the drop file record a caller. A drawing test then sets its own fields or
 * session mode, sets up the window and calls UpdateStatusLine, which takes its input from that
 * shared kit state. Parameter tables drive the first row, the pages of the second row and the
 * event text, while single tests cover the window, cursor and colour being put back. ExpectRow
 * compares whole rows, so an expected string has to be exactly 80 characters wide.
 */
#include "orvane/doorkit/console/status_line.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "tests/console/console_fixture.h"

namespace orv::test {
namespace {

// "#" in an expected row stands for the ten columns of the memory figure:
// digits, "k", then blanks.
void ExpectRow(int row, const std::string& expected, uint8_t attr) {
  // A miscounted expectation stops here, before expected[x - 1] could read past its end. ASSERT
  // leaves this function alone, so the calling test carries on.
  ASSERT_EQ(expected.size(), 80u) << "row " << row << " expectation";
  const TextScreen& screen = Screen();
  std::string memory;
  for (int x = 1; x <= 80; ++x) {
    const char want = expected[static_cast<size_t>(x - 1)];
    const char got = static_cast<char>(screen.CharAt(x, row));
    // The figure varies from run to run, so its cells are collected here and judged by shape
    // below. Their colour is still compared like that of the other cells.
    if (want == '#') {
      memory += got;
    } else {
      EXPECT_EQ(got, want) << "row " << row << " column " << x;
    }
    EXPECT_EQ(screen.AttrAt(x, row), attr) << "row " << row << " column " << x;
  }
  // A figure such as "412k      " passes: the first character that is no digit is the k at index
  // 3, and only blanks follow it. A row without "#" leaves the string empty and skips these
  // checks.
  if (!memory.empty()) {
    const size_t k = memory.find('k');
    ASSERT_NE(k, std::string::npos) << memory;
    ASSERT_GT(k, 0u) << memory;
    EXPECT_EQ(memory.find_first_not_of("0123456789"), k) << memory;
    EXPECT_EQ(memory.find_first_not_of(' ', k + 1), std::string::npos) << memory;
  }
}

// Resizing works both ways: short text gains blanks, and text longer than n is cut silently.
// Pad("0(0)", 16) gives four characters and twelve blanks.
std::string Pad(std::string s, size_t n) {
  s.resize(n, ' ');
  return s;
}

const std::string kMem(10, '#');
// The left half of the second row on the pages that show the location: 21 characters of text and
// 19 blanks.
const std::string kLocation = Pad(" Location:Springfield", 40);

// Gives each test the same caller with 600 seconds left. The first-row tests overwrite the name
// and time, while the second-row tests depend on this location.
class StatusLineTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    Drop().SetUserName("Homer Simpson");
    Drop().SetUserLocation("Springfield");
    Drop().SetSecondsLeft(600);
  }
};

// Switched off, the update must leave row 1 blank in colour 0x07 and keep the full-height window,
// so the two top rows still belong to the door.
TEST_F(StatusLineTest, DisplayOffDrawsNothingAndLeavesCursorNormal) {
  Drop().SetStatusDisplayOn(false);
  TextScreen& screen = Screen();
  screen.Window(1, 1, 80, 25);
  screen.GotoXY(12, 7);
  UpdateStatusLine();
  EXPECT_EQ(screen.RowText(1), Text(80, ' '));
  EXPECT_EQ(screen.AttrAt(1, 1), 0x07);
  EXPECT_EQ(screen.CursorShape(), 0x0506);
  EXPECT_EQ(screen.WindowTop(), 1);
  EXPECT_EQ(screen.CursorColumn(), 12);
  EXPECT_EQ(screen.CursorRow(), 7);
}

// Drawing above the door's window means leaving that window for a while, so the window, cursor,
// text colour and cursor shape all have to come back. Otherwise the door's next output would land
// in the wrong place or in the status colour.
TEST_F(StatusLineTest, RestoresWindowCursorAndColour) {
  DoorWindow();
  TextScreen& screen = Screen();
  screen.GotoXY(17, 5);
  screen.SetTextAttr(0x4A);
  UpdateStatusLine();
  EXPECT_EQ(screen.WindowTop(), 3);
  EXPECT_EQ(screen.WindowBottom(), 25);
  EXPECT_EQ(screen.WhereX(), 17);
  EXPECT_EQ(screen.WhereY(), 5);
  EXPECT_EQ(screen.TextAttr(), 0x4A);
  EXPECT_EQ(screen.CursorShape(), 0x0506);
  EXPECT_TRUE(screen.BlinkEnabled());
}

// The window is set by hand to rows 3 to 50. The "U" in column 2 is the start of " User:", and the
// blank row 3 shows that the display stays within two rows in the taller mode.
TEST_F(StatusLineTest, FiftyRowsKeepTheDisplayOnTop) {
  Screen().SetMode(50);
  Session().ScreenRows = 50;
  Screen().Window(1, 3, 80, 50);
  UpdateStatusLine();
  EXPECT_EQ(Screen().WindowTop(), 3);
  EXPECT_EQ(Screen().WindowBottom(), 50);
  EXPECT_EQ(Screen().CharAt(2, 1), 'U');
  EXPECT_EQ(Screen().RowText(3), Text(80, ' '));
}

struct FirstRowCase {
  const char* name;
  int32_t seconds_left;
  const char* graphics;
  bool flag_s, flag_c, capture, flag_f, flag_f_board;
  const char* expected;
};

class FirstRowTest : public StatusLineTest, public ::testing::WithParamInterface<FirstRowCase> {};

// Names are matched to cases by position, so a case inserted in the middle of the table needs its
// name at the same index. Cases beyond the list fall back to "Case" and their index.
std::string FirstRowName(const ::testing::TestParamInfo<FirstRowCase>& info) {
  const char* const names[] = {"LongNameCut", "ShortNamePadded", "FlagsInTheLastMinute",
                               "TimeBelowZeroAndBoardFlag"};
  return info.index < std::size(names) ? std::string(names[info.index])
                                       : "Case" + std::to_string(info.index);
}

// Chat is not requested here, so the name is expected in kNormal like the rest of the row.
TEST_P(FirstRowTest, DrawsNameTimeAndFlags) {
  const FirstRowCase& c = GetParam();
  Drop().SetUserName(c.name);
  Drop().SetSecondsLeft(c.seconds_left);
  Drop().SetGraphicsMode(c.graphics);
  Drop().SetFlagS(c.flag_s);
  Drop().SetFlagC(c.flag_c);
  Drop().SetCaptureOn(c.capture);
  Drop().SetFlagF(c.flag_f);
  Drop().SetFlagFBoard(c.flag_f_board);
  DoorWindow();
  UpdateStatusLine();
  ExpectRow(1, c.expected, kNormal);
}

// Time is shown in whole minutes: 99 * 60 + 59 seconds give 99, 59 seconds give 0 and -120 give
// -2. The A flag is a capital for "ANS" but not for "ans" or "ASC". The last two cases show that
// SetFlagF and SetFlagFBoard can each raise the F without the other.
INSTANTIATE_TEST_SUITE_P(
    Cases, FirstRowTest,
    ::testing::Values(
        // A long name shows its first 30 characters.
        FirstRowCase{"Abcdefghijklmnopqrstuvwxyz123456789", 600, "ANS", false, false, false, false,
                     false,
                     " User:Abcdefghijklmnopqrstuvwxyz1234     Time:        10        Flags: "
                     "[Ascqf-] "},
        // A short name is padded: the time label stays in column 37.
        FirstRowCase{"Bob", 99 * 60 + 59, "ans", false, false, false, false, false,
                     " User:Bob                                Time:        99        Flags: "
                     "[ascqf-] "},
        FirstRowCase{"Bob", 59, "ASC", true, true, true, true, false,
                     " User:Bob                                Time:         0        Flags: "
                     "[aSCQF-] "},
        FirstRowCase{"Bob", -120, "ANS", false, false, false, false, true,
                     " User:Bob                                Time:        -2        Flags: "
                     "[AscqF-] "}),
    FirstRowName);

struct PageCase {
  uint8_t mode;
  std::string expected;
};

class SecondRowTest : public StatusLineTest, public ::testing::WithParamInterface<PageCase> {
 protected:
  // Fills in the values for all pages at once, so that a page showing another page's field fails
  // the comparison. The mixed case of "vIp" and the fraction in the upload bytes are there to
  // expose case folding and rounding.
  void SetUp() override {
    StatusLineTest::SetUp();
    DropFileRecord& d = Drop();
    d.SetUploadBytes(123456.6);
    d.SetUploadFiles(7);
    d.SetDownloadBytes(0);
    d.SetDownloadFiles(0);
    d.SetConferenceAccess("AB");
    d.SetSecurityLevel(5);
    d.SetHidden(true);
    d.SetPageLength(24);
    d.SetUserPassword("secret");
    SystemConfigRecord& c = Config();
    c.SetSystemPassword1("sys1");
    c.SetSystemPassword2("sys2");
    c.SetNewUserPassword("newbie");
    c.SetVipPassword("vIp");
    Session().NextEvent.SetTime("23:30");
    Session().NextEvent.flags = 3;
    Session().NextEvent.SetArgument("NEWS");
  }
};

// The mode makes the test name, and googletest refuses duplicate names, so a mode may appear once
// in the table.
std::string PageName(const ::testing::TestParamInfo<PageCase>& info) {
  return "Page" + std::to_string(info.param.mode);
}

TEST_P(SecondRowTest, DrawsThePage) {
  Session().StatusLineMode = GetParam().mode;
  DoorWindow();
  UpdateStatusLine();
  ExpectRow(2, GetParam().expected, kNormal);
}

// Adds up to 40 + 23 + 10 + 7 = 80 columns. It must stay below kLocation and kMem, since globals
// in one source file are initialized in the order they are defined.
const std::string kDefaultPage = kLocation + std::string(23, ' ') + kMem + "       ";

// 123456.6 bytes are rounded to 123457. The user, system and new user passwords come out in
// capitals, while the VIP password keeps its case. Modes 5, 13, 17, 22 and 0 have no page of their
// own and share the default one.
INSTANTIATE_TEST_SUITE_P(
    Pages, SecondRowTest,
    ::testing::Values(
        PageCase{1, kLocation + " Heap memory: " + kMem + std::string(16, ' ')},
        PageCase{2, kLocation + " UL:" + Pad("123457(7)", 16) + " DL:" + Pad("0(0)", 16)},
        PageCase{3, kLocation + " Next event:23:30 Online Door NEWS      "},
        PageCase{4, kLocation + " ConfAxx: [AB ] Securitylevel: [  5]    "},
        PageCase{9, Pad(" Hidden: Yes Lines: 24", 80)},
        PageCase{10, Pad(" Password:SECRET", 40) + " Heap memory: " + kMem + std::string(16, ' ')},
        PageCase{11, Pad(" System password:SYS1", 63) + kMem + "       "},
        PageCase{12, Pad(" System password:SYS2", 63) + kMem + "       "},
        PageCase{14, " Newuser password:NEWBIE          VIP password:vIp             " + kMem +
                         "       "},
        PageCase{5, kDefaultPage}, PageCase{13, kDefaultPage}, PageCase{17, kDefaultPage},
        PageCase{22, kDefaultPage}, PageCase{0, kDefaultPage}),
    PageName);

// Two independent highlights are checked together: mode 16 lights the 16 columns of the alert on
// row 2, and the chat request lights the name in columns 7 to 36 of row 1. The offsets given to
// Sub count from 0, so 40 is column 41.
TEST_F(StatusLineTest, IncomingCallAndChatRequestBlink) {
  Session().StatusLineMode = 16;
  Drop().SetChatRequested(true);
  DoorWindow();
  UpdateStatusLine();
  const TextScreen& screen = Screen();
  const std::string alert = " INCOMMING CALL!";
  for (int x = 1; x <= 80; ++x) {
    const bool lit = x <= 16;
    if (lit) {
      EXPECT_EQ(screen.CharAt(x, 2), alert[static_cast<size_t>(x - 1)]);
    }
    EXPECT_EQ(screen.AttrAt(x, 2), lit ? kHighlight : kNormal) << "column " << x;
    const bool name = x >= 7 && x <= 36;
    EXPECT_EQ(screen.AttrAt(x, 1), name ? kHighlight : kNormal) << "column " << x;
  }
  EXPECT_EQ(screen.RowText(2).Sub(40, 14), " Heap memory: ");
  EXPECT_EQ(screen.RowText(1).Sub(0, 36), Text(" User:") + Pad("Homer Simpson", 30));
  EXPECT_TRUE(screen.BlinkEnabled());
}

// At the right edge the text neither wraps nor scrolls. "a" and "b" take columns 78 and 79, then
// "c" to "f" overwrite one another in column 80, which leaves the "f" and the cursor there.
TEST_F(StatusLineTest, WriteStatusTextStopsAtColumnEighty) {
  TextScreen& screen = Screen();
  screen.GotoXY(78, 4);
  WriteStatusText(0x21, "abcdef");
  EXPECT_EQ(screen.CharAt(78, 4), 'a');
  EXPECT_EQ(screen.CharAt(79, 4), 'b');
  EXPECT_EQ(screen.CharAt(80, 4), 'f');
  EXPECT_EQ(screen.AttrAt(80, 4), 0x21);
  EXPECT_EQ(screen.CharAt(1, 5), ' ');
  EXPECT_EQ(screen.CursorColumn(), 80);
  EXPECT_EQ(screen.CursorRow(), 4);
}

TEST_F(StatusLineTest, CursorShapes) {
  HideCursor();
  EXPECT_EQ(Screen().CursorShape(), 0x2607);
  EXPECT_TRUE(Screen().CursorHidden());
  ShowCursor();
  EXPECT_EQ(Screen().CursorShape(), 0x0506);
}

struct EventCase {
  uint8_t flags;
  const char* argument;
  const char* expected;
};

class EventTextTest : public StatusLineTest, public ::testing::WithParamInterface<EventCase> {};

// Two hex digits keep the names unique and free of characters googletest does not accept: 0x0A
// becomes "Flags0A".
std::string EventName(const ::testing::TestParamInfo<EventCase>& info) {
  const char* hex = "0123456789ABCDEF";
  return std::string("Flags") + hex[info.param.flags >> 4] + hex[info.param.flags & 15];
}

TEST_P(EventTextTest, NamesTheEvent) {
  Session().NextEvent.SetTime("23:30");
  Session().NextEvent.flags = GetParam().flags;
  Session().NextEvent.SetArgument(GetParam().argument);
  EXPECT_EQ(EventStatusText(), GetParam().expected);
}

// 0x11 and 0x23 give the texts of types 1 and 3, so their upper four bits do not change the
// wording. Types A and F give an empty text without even the time. Trailing blanks count, and "Cd
// Stop" has none.
INSTANTIATE_TEST_SUITE_P(Types, EventTextTest,
                         ::testing::Values(EventCase{0x00, "X", "23:30 No Event "},
                                           EventCase{0x11, "X", "23:30 BBS Reset "},
                                           EventCase{0x23, "NEWS", "23:30 Online Door NEWS "},
                                           EventCase{0x04, "7", "23:30 Cd Start Track:7 "},
                                           EventCase{0x05, "X", "23:30 Cd Stop"},
                                           EventCase{0x06, "BULL", "23:30 Type BULL "},
                                           EventCase{0x08, "3", "23:30 Beep 3 "},
                                           EventCase{0x09, "X", "23:30 Forced Logoff "},
                                           EventCase{0x0A, "X", ""}, EventCase{0xCF, "X", ""}),
                         EventName);

// "23:30 Online Door " takes 18 of the 28 columns left after " Next event:", so ten characters of
// the argument fit, A to J.
TEST_F(StatusLineTest, EventPageShowsTwentyEightCharacters) {
  Session().NextEvent.SetTime("23:30");
  Session().NextEvent.flags = 3;
  Session().NextEvent.SetArgument("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234");
  Session().StatusLineMode = 3;
  DoorWindow();
  UpdateStatusLine();
  ExpectRow(2, kLocation + " Next event:23:30 Online Door ABCDEFGHIJ", kNormal);
}

}  // namespace
}  // namespace orv::test
