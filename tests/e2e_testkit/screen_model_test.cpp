// The caller's screen the kit draws, against libvterm fed the same bytes, on
// the example doors' output: texts, colours and the cursor.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "orvane/testing.h"
#include "orvane/util/cp437.h"
#include "tests/platform/vterm_view.h"

namespace orv::testing {
namespace {

// ANSI colour numbers as the PC's: red and blue, yellow and cyan swapped.
int PcColour(int ansi) {
  // Indexed by the ANSI number: 1 gives 4 and 3 gives 6, while 0, 2, 5 and 7 stay. The mask keeps
  // the index inside the table, and the bright bit is added back: 9 becomes 4 + 8 = 12.
  static constexpr int kPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kPc[ansi & 7] + (ansi & 8);
}

// Replays the door's output into a new libvterm screen of the same size, then compares row texts,
// each cell's colours and the cursor. The peer starts blank at every call, so Received() has to
// hold everything since the door started, not just the news since the last comparison.
void ExpectLibvtermSees(DoorRun& door, const std::string& when) {
  SCOPED_TRACE(when);
  const Screen screen = door.Screen();
  std::string utf8;
  // libvterm gets UTF-8 here, while the door sends CP437: byte 0xC9 becomes the three bytes of a
  // double-line corner. Bytes below 0x80 pass as they are, which keeps escape sequences and line
  // ends intact.
  for (char c : door.Received()) {
    const auto b = static_cast<uint8_t>(c);
    if (b >= 0x80) {
      AppendCp437AsUtf8(b, &utf8);
    } else {
      utf8.push_back(c);
    }
  }
  orv::test::VtermView peer(screen.Rows(), screen.Columns());
  peer.Feed(utf8);
  for (int row = 1; row <= screen.Rows(); ++row) {
    EXPECT_EQ(screen.Model().RowText(row), peer.RowText(row)) << "row " << row;
    for (int col = 1; col <= screen.Columns(); ++col) {
      const VTermScreenCell cell = peer.Cell(row, col);
      const int fg = orv::test::VtermView::Index(cell.fg);
      const int bg = orv::test::VtermView::Index(cell.bg);
      // A negative index is taken as the default colour, 7 on 0. Bold adds 8 only to the eight
      // base colours: bold red is 4 + 8 = 12, and an index of 9 is 12 already and must not be
      // raised again.
      const int want_fg = PcColour(fg < 0 ? 7 : fg) + (cell.attrs.bold && fg < 8 ? 8 : 0);
      // CellAt takes the column first, the peer's Cell the row first; both count from 1.
      const Cell mine = screen.CellAt(col, row);
      // ASSERT leaves this function at the first wrong cell, so one shifted line does not bring up
      // to a screenful of messages. The calling test goes on.
      ASSERT_EQ(mine.Foreground(), want_fg) << "row " << row << " column " << col;
      ASSERT_EQ(mine.Background(), PcColour(bg < 0 ? 0 : bg)) << "row " << row << " column " << col;
    }
  }
  EXPECT_EQ(screen.Cursor().column, peer.CursorColumn());
  EXPECT_EQ(screen.Cursor().row, peer.CursorRow());
}

TEST(ScreenModel, TheHelloDoorsGreetingAndDisplayFile) {
  // The file mixes @X colour codes with CP437 box characters, so the colours and the conversion to
  // UTF-8 are both put to the test.
  DoorRun door(ORV_HELLO_DOOR_BIN, {.caller = {.name = "Ada Byron"},
                                    .files = {{"HELLO.ORV",
                                               "@X1E\xC9\xCD\xCD\xBB@X07 @X4FBoard@X07\r\n@X0A\xBA"
                                               "  \xBA\r\n\xC8\xCD\xCD\xBC@X07\r\n"}}});
  door.WaitFor("Press any key");
  ExpectLibvtermSees(door, "at the key prompt");
  door.Type(" ");
  door.WaitForExit();
}

TEST(ScreenModel, TheOneLinersWallAndALineBeingTyped) {
  std::string seed;
  for (int i = 1; i <= 14; ++i)
    seed += "Caller " + std::to_string(i) + ": line " + std::to_string(i) + "\n";
  DoorRun door(ORV_ONELINERS_BIN, {.caller = {.name = "Ada"}, .files = {{"ONELINER.TXT", seed}}});
  door.WaitFor("Your line, Ada:");
  ExpectLibvtermSees(door, "the wall");
  door.Type("Hellp\x7fo");
  // DEL takes back the mistyped p, so "Hello" stands on the screen only once the correction and
  // the last letter have been drawn.
  door.WaitFor([](const Screen& s) { return s.Contains("Your line, Ada: Hello"); },
               "the typed line");
  ExpectLibvtermSees(door, "a line typed with DEL");
  door.Hangup();
  door.WaitForExit();
}

TEST(ScreenModel, TheNumberGamesMenuAndAGuess) {
  // The menu is the example's own file, read as binary so that its bytes reach the door unchanged.
  std::ifstream menu(ORV_SOURCE_DIR "/examples/guess/GUESS.ORV", std::ios::binary);
  DoorRun game(ORV_GUESS_BIN,
               {.files = {{"GUESS.ORV", std::string(std::istreambuf_iterator<char>(menu), {})}}});
  game.WaitFor("Your choice:");
  ExpectLibvtermSees(game, "the menu");
  game.Type("p");
  game.WaitFor("(1-100):");
  game.Type("50\r");
  // The test does not know the number, so any of the three answers to 50 will do.
  game.WaitFor(
      [](const Screen& s) {
        return s.Contains("Higher.") || s.Contains("Lower.") || s.Contains("Right,");
      },
      "the game's answer");
  ExpectLibvtermSees(game, "a guess answered");
  game.Hangup();
  game.WaitForExit();
}

// The message wall's toolbox screens: a lightbar menu, a popup over it, a
// window in its place, the editor in the window, and each put back.
TEST(ScreenModel, TheMessageWallsMenuPopupWindowAndEditor) {
  DoorRun wall(ORV_LIGHTBAR_BIN, {.caller = {.name = "Ada"},
                                  .files = {{"WALL.TXT", "Cy\tThe first\tHello wall\n"
                                                         "Bob\tSecond\tline one\tline two\n"}}});
  wall.WaitFor("2 messages");
  ExpectLibvtermSees(wall, "the menu");
  // Down and Up move the bar away and back, so the comparisons that follow also cover entries that
  // were redrawn.
  wall.Press(Key::Down);
  wall.Press(Key::Up);
  wall.Type("\r");
  wall.WaitFor("Pick a message");
  ExpectLibvtermSees(wall, "the popup over the menu");
  wall.Press(Key::Up);
  wall.Type("\r");
  wall.WaitFor("From Cy");
  ExpectLibvtermSees(wall, "a message in its window");
  wall.Type(" w");
  wall.WaitFor("Subject:");
  wall.Type("Tea\r");
  wall.WaitFor("Ctrl-Z saves");
  wall.Type("Bring cups and a kettle, and biscuits for everyone who comes along");
  // Waiting for the last words keeps the comparison from catching a half-drawn line.
  wall.WaitFor("comes along");
  ExpectLibvtermSees(wall, "the editor in its window");
  wall.Type("\x1a");
  // The count rises from the two seeded messages to three, which shows that Ctrl-Z saved the new
  // one.
  wall.WaitFor("3 messages");
  ExpectLibvtermSees(wall, "the menu again");
  wall.Hangup();
  wall.WaitForExit();
}

}  // namespace
}  // namespace orv::testing
