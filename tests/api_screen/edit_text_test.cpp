// The editor as an ANSI caller meets it: key scripts and what they leave,
// the screen in a real terminal beside the door's model of it, and the bytes
// a single key costs.
#include "orvane/door/edit_text.h"

#include <gtest/gtest.h>

#include <string>

#include "orvane/door/window.h"
#include "orvane/platform/console/testing.h"
#include "orvane/platform/dos/testing.h"
#include "tests/api_screen/edit_text_fixture.h"

namespace orv::test {
namespace {

// The order is column, row, width, height: columns 5 to 24 and rows 3 to 8.
constexpr Rect kWindow{5, 3, 20, 6};  // 19 columns of text, 5 rows, the status row 8

// Leaving max_columns at 0 makes the area's width the limit, less one column: 19 in kWindow.
api::EditTextOptions In(const Rect& area, int max_lines = 100, int max_columns = 0) {
  api::EditTextOptions options;
  options.area = area;
  options.max_lines = max_lines;
  options.max_columns = max_columns;
  return options;
}

// Each case checks three things: the lines returned, the door's model against the real terminal,
// and the rows the caller sees. The keys are sent before the editor runs, so each script ends with
// a save or an abandon.
TEST_F(EditTextTest, KeyScripts) {
  // The key constants are char arrays, which + cannot join to each other; as strings they can be
  // chained.
  const std::string up = kUp, down = kDown, left = kLeft, right = kRight, home = kHome, end = kEnd,
                    del = kDelKey;
  const struct {
    const char* name;
    Lines start;
    std::string keys;
    api::EditTextOptions options;
    // "the quick brown fox" is exactly 19 characters, so it fills a row of kWindow and "jumps"
    // starts the next. With at most 2 lines, the Enter after "b" is refused and the letters that
    // follow stay on that line, giving "bcd". An abandoned text is std::nullopt.
    std::optional<Lines> result;
  } cases[] = {
      {"typing, Ctrl-Z saves", {}, "Hello there\x1a", In(kWindow), Lines{"Hello there"}},
      {"a word past the last column moves to the next line",
       {},
       "the quick brown fox jumps over the lazy dog\x1a",
       In(kWindow),
       Lines{"the quick brown fox", "jumps over the lazy", "dog"}},
      {"Enter splits a line",
       {"hello world"},
       home + right + right + right + right + right + "\r\x1a",
       In(kWindow),
       Lines{"hello", " world"}},
      {"BS at a line's start joins it to the line before",
       {"abc", "def"},
       home + "\b\x1a",
       In(kWindow),
       Lines{"abcdef"}},
      {"Del at a line's end joins the next",
       {"abc", "def"},
       up + end + del + "\x1a",
       In(kWindow),
       Lines{"abcdef"}},
      {"DEL erases back as BS does", {"abc"}, "\x7f\x7f!\x1a", In(kWindow), Lines{"a!"}},
      {"the arrows, Home and End",
       {"one", "two"},
       up + home + right + "X" + down + end + "Y" + left + left + "Z\x1a",
       In(kWindow),
       Lines{"oXne", "twZoY"}},
      {"no more lines than the most", {}, "a\rb\rc\rd\x1a", In(kWindow, 2), Lines{"a", "bcd"}},
      {"no more columns than the most", {}, "abcdefgh\x1a", In(kWindow, 1, 5), Lines{"abcde"}},
      {"/s on a line alone saves, without that line",
       {"first"},
       "\r/s\r",
       In(kWindow),
       Lines{"first"}},
      {"/S too", {"first"}, "\r/S\r", In(kWindow), Lines{"first"}},
      {"/s within a line is text", {}, "a /s\r\x1a", In(kWindow), Lines{"a /s"}},
      {"Esc then N goes back to editing", {"abc"}, "\x1bnd\x1a", In(kWindow), Lines{"abcd"}},
      {"keys but Y and N are no answer", {"abc"}, "\x1bxq\rN!\x1a", In(kWindow), Lines{"abc!"}},
      {"Esc then Y abandons", {"abc"}, "def\x1by", In(kWindow), std::nullopt},
      {"Esc, Esc goes back too", {"abc"}, "\x1b\x1bx\x1a", In(kWindow), Lines{"abcx"}},
      {"controls are refused", {}, "a\x01\x02\tb\n\x1b[3;5~c\x1a", In(kWindow), Lines{"abc"}},
      {"codes are text", {}, "@HANGUP@ |01 @X1F\x1a", In(kWindow), Lines{"@HANGUP@ |01 @X1F"}},
      {"the whole screen by default",
       {},
       std::string(85, 'x') + "\x1a",
       {},
       Lines{std::string(79, 'x'), std::string(6, 'x')}},
      {"empty lines at the end are left out", {"a"}, "\r\r\r\x1a", In(kWindow), Lines{"a"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The model and the terminal both start each case blank and in the default colour. Resetting
    // only one of them would make the comparison below fail on cells left from the case before.
    screen::Watch(80, 25);
    peer_.Feed("\x1b[0m\x1b[2J\x1b[H");
    const std::optional<Lines> result = Edit(c.keys, c.start, c.options);
    EXPECT_EQ(result, c.result);
    // Stands outside the check on the result, so that abandoned texts are compared too.
    EXPECT_EQ(ModelCells(), PeerCells());
    if (result) {
      // An area of no width, as in default options, means the whole screen.
      const Rect area = c.options.area.width > 0 ? c.options.area : Rect{1, 1, 80, 25};
      // Comparing from the first line works only while a result fits the text rows, five in
      // kWindow; a longer one would have scrolled.
      ExpectShown(area, *result, c.name);
      const std::string status = AreaRow(area, area.height - 1);
      // The 80 blanks pad the help for the full-width case; in kWindow the same text is cut to 20
      // characters.
      EXPECT_EQ(status, (" " + std::string(api::kEditHelp) + std::string(80, ' '))
                            .substr(0, static_cast<size_t>(area.width)));
    }
  }
}

TEST_F(EditTextTest, EscAsksOnTheStatusRow) {
  EXPECT_EQ(Edit("abc\x1by", {}, In(kWindow)), std::nullopt);
  // Row 5 of the area, counted from 0, is its status row; the question is cut at the area's 20
  // columns.
  EXPECT_EQ(AreaRow(kWindow, 5), " Abandon the text (Y");
  EXPECT_EQ(ModelCells(), PeerCells());
  // The cursor waited after the question; the rows keep the text.
  EXPECT_EQ(AreaRow(kWindow, 0), "abc                 ");
}

TEST_F(EditTextTest, OnlyTheAreaIsDrawnInItsColours) {
  // Coloured text and blanks all over the screen first.
  for (int row = 1; row <= 24; ++row) {
    // The coloured background makes a wrongly blanked cell outside the area show up as a change.
    // Only 24 lines are written, since a line end on row 25 would scroll the screen.
    DoorWriteLn(
        Text("@X1EBehind" + std::string(30, ' ') + "the editor, row " + std::to_string(row)));
  }
  screen::MoveTo(1, 1);
  // Brings the terminal level with the model before the snapshot, so that both enter the editor
  // with the same cells.
  Feed(Received());
  const std::string before = ModelCells();
  api::EditTextOptions options = In(kWindow);
  options.text_colour = MakeAttribute(colour::Yellow, colour::Red);
  options.status_colour = MakeAttribute(colour::Black, colour::Cyan);
  ASSERT_EQ(Edit("Some words\x1a", {}, options), (Lines{"Some words"}));
  const std::string after = ModelCells();
  EXPECT_EQ(after, PeerCells());
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      // A cell takes two characters in the dump, row after row: column 5 of row 3 is at (2 * 80 +
      // 4) * 2 = 328.
      const size_t at = static_cast<size_t>(((row - 1) * 80 + col - 1) * 2);
      const bool inside = col >= kWindow.column && col <= kWindow.Right() && row >= kWindow.row &&
                          row <= kWindow.Bottom();
      if (!inside) {
        EXPECT_EQ(after.substr(at, 2), before.substr(at, 2)) << col << "," << row;
        continue;
      }
      const uint8_t want = row == kWindow.Bottom() ? options.status_colour : options.text_colour;
      const ScreenCell& cell = screen::View().Cell(col, row);
      // A blank shows no foreground, so only its background bits (0x70) have to match.
      if (cell.ch == ' ') {
        EXPECT_EQ(cell.attr & 0x70, want & 0x70) << col << "," << row;
      } else {
        EXPECT_EQ(cell.attr, want) << col << "," << row;
      }
    }
  }
  ExpectShown(kWindow, {"Some words"}, "in its colours");
  // The ten characters of "Some words" leave the cursor at column 15 of row 3, in the model and in
  // the terminal alike.
  EXPECT_EQ(screen::View().CursorColumn(), kWindow.column + 10);
  EXPECT_EQ(screen::View().CursorRow(), kWindow.row);
  EXPECT_EQ(peer_.CursorColumn(), kWindow.column + 10);
  EXPECT_EQ(peer_.CursorRow(), kWindow.row);
}

Lines Numbered(int n) {
  Lines lines;
  for (int i = 1; i <= n; ++i) lines.push_back("line " + std::to_string(i));
  return lines;
}

// Twelve lines in five rows: the view follows the cursor, PgUp and PgDn
// scroll it a page.
TEST_F(EditTextTest, ALongerTextScrolls) {
  const std::string pgup = kPgUp, pgdn = kPgDn;
  const struct {
    std::string keys;
    int first_shown;                     // the line on the first text row, from 1
    std::optional<std::string> changed;  // a line typed into, as it ends
  } cases[] = {
      {"", 8, std::nullopt},
      {pgup, 3, std::nullopt},
      {pgup + pgup, 1, std::nullopt},
      {pgup + pgup + pgdn, 6, std::nullopt},
      {pgup + pgdn + pgdn + pgdn, 8, std::nullopt},
      {pgup + "X", 3, "line 7X"},
      {std::string(kUp) + kUp + kUp + kUp + kUp + "Y", 7, "line 7Y"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    screen::Watch(80, 25);
    peer_.Feed("\x1b[0m\x1b[2J\x1b[H");
    const std::optional<Lines> result = Edit(c.keys + kSave, Numbered(12), In(kWindow));
    ASSERT_TRUE(result);
    // Holds all lines from the first shown to the end; ExpectShown looks at no more of them than
    // the area has text rows.
    Lines shown(result->begin() + c.first_shown - 1, result->end());
    ExpectShown(kWindow, shown, c.keys);
    EXPECT_EQ(ModelCells(), PeerCells());
    if (c.changed) {
      EXPECT_EQ((*result)[6], *c.changed);
    }
  }
  // Typing on past the last row brings the next lines into view.
  screen::Watch(80, 25);
  peer_.Feed("\x1b[0m\x1b[2J\x1b[H");
  // Seven lines in five rows: the top moves to the third, "c".
  const std::optional<Lines> typed = Edit("a\rb\rc\rd\re\rf\rg\x1a", {}, In(kWindow));
  ASSERT_TRUE(typed);
  ExpectShown(kWindow, {"c", "d", "e", "f", "g"}, "typed on");
}

// A key changes the cells it changes and no others: the shortest bytes.
TEST_F(EditTextTest, AKeyRedrawsOnlyWhatItChanged) {
  const Lines start = {"hello", "world"};
  std::string opening;
  // Saving at once gives the bytes of the opening draw alone, the prefix that each run below has
  // to repeat.
  ASSERT_TRUE(Edit(kSave, start, {}, &opening));
  ASSERT_NE(opening, "");
  const struct {
    std::string key;
    // The cursor starts behind "world" on row 2. Up is a plain step, as "hello" is just as long;
    // Home is a carriage return, the area starting at column 1; Enter goes straight to row 3; End
    // sends nothing, the cursor being there already.
    std::string bytes;  // after the opening draw
  } cases[] = {
      {"!", "!"}, {kUp, "\x1b[A"}, {kHome, "\r"}, {"\b", "\b \b"}, {"\r", "\x1b[3H"}, {kEnd, ""},
  };
  for (const auto& c : cases) {
    // Without a fresh model the editor would find the last run's text in it and the opening bytes
    // would differ. The terminal is not cleared, because only bytes are compared here.
    screen::Watch(80, 25);
    std::string bytes;
    ASSERT_TRUE(Edit(c.key + kSave, start, {}, &bytes));
    ASSERT_EQ(bytes.substr(0, opening.size()), opening) << c.key;
    EXPECT_EQ(bytes.substr(opening.size()), c.bytes) << c.key;
  }
}

TEST_F(EditTextTest, TheSysopTypesIntoItToo) {
  // These keys come from the door's own console, the save included; the caller sends none.
  ConsoleInjectKeys("ab" + Ext(75) + "X" + kSave);  // Ext(75): the Left arrow
  EXPECT_EQ(api::EditText({}, In(kWindow)), (Lines{"aXb"}));
}

TEST_F(EditTextTest, AChatLeavesTheEditorRedrawn) {
  constexpr uint8_t kF1 = 59;
  // The first F1 opens the chat and the second closes it. "ab" has to survive that, with the
  // cursor still behind it for the "c".
  ConsoleInjectKeys("ab" + Ext(kF1) + Ext(kF1) + "c" + kSave);
  EXPECT_EQ(api::EditText({}, In(kWindow)), (Lines{"abc"}));
  Feed(Received());
  EXPECT_EQ(ModelCells(), PeerCells());
  ExpectShown(kWindow, {"abc"}, "after the chat");
  // The status row must be back as well, its help cut to 20 columns.
  EXPECT_EQ(AreaRow(kWindow, 5), " Ctrl-Z saves, Esc a");
}

// Given a window's inside, the editor leaves what was under the window to
// come back when the window closes.
TEST_F(EditTextTest, InAWindowThatPutsBackWhatWasThere) {
  DoorWriteLn(Text("@X0BA line under the window"));
  Feed(Received());
  const std::string before = ModelCells();
  {
    // The window closes at the end of this block, which is when the cells under it are put back.
    // The bytes for that are therefore received only after the brace.
    Window w = OpenWindow(Rect{2, 1, 30, 8}, "Message");
    ASSERT_EQ(Edit("Dear sysop,\x1a", {}, In(w.Inside())), (Lines{"Dear sysop,"}));
    EXPECT_EQ(AreaRow(w.Inside(), 0).substr(0, 12), "Dear sysop, ");
  }
  Feed(Received());
  EXPECT_EQ(ModelCells(), before);
  EXPECT_EQ(PeerCells(), before);
}

TEST_F(EditTextTest, AnAreaWithNoRoomGetsTheLineEditor) {
  std::string bytes;
  // An area starting in the screen's last cell has neither a text row above a status row nor a
  // column to spare. Even an ANSI caller then gets the line editor, so the script saves with /s
  // and the output has no Esc byte.
  EXPECT_EQ(Edit("hi\r/s\r", {}, In(Rect{80, 25, 5, 5}), &bytes), (Lines{"hi"}));
  EXPECT_EQ(bytes.find('\x1b'), std::string::npos) << bytes;
  EXPECT_NE(bytes.find(api::kEditAsciiHelp), std::string::npos);
}

}  // namespace
}  // namespace orv::test

namespace orv::test {
namespace {

TEST_F(EditTextTest, TheSysopsStatusRowsStayHis) {
  // Taken before the editor runs, to compare the top two rows of the door's own screen afterwards.
  const std::string status = Screen().RowText(1).Str() + Screen().RowText(2).Str();
  // The 200 letters wrap into lines of 79, 79 and 42; the Enters and PgUp add cursor moves and
  // redraws that could stray into those rows.
  ASSERT_TRUE(Edit(std::string(200, 'x') + "\r\r" + kPgUp + kSave));
  EXPECT_EQ(Screen().RowText(1).Str() + Screen().RowText(2).Str(), status);
  EXPECT_EQ(ModelCells(), PeerCells());
}

// The editor waits as every key wait does: the ends of the session come
// through it, a flood of keys or not.
class EditTextEnds : public EditTextTest, public testing::WithParamInterface<const char*> {};

// Runs once for the full-screen editor and once for the line editor, the parameter replacing the
// mode that set-up chose.
TEST_P(EditTextEnds, TheSysopsAltHComesThroughAFlood) {
  constexpr uint8_t kAltH = 35;
  Drop().SetGraphicsMode(GetParam());
  // The flood is queued before Alt-H and holds no key that saves, so only the TerminateSignal can
  // end the call. Its 5000 letters are also more than the text can take in kWindow: 100 lines of
  // 19 make 1900.
  caller_.Send(std::string(5000, 'x'));
  ConsoleInjectKeys(Ext(kAltH));
  bool ended = false;
  try {
    api::EditText({}, In(kWindow));
  } catch (const TerminateSignal& signal) {
    ended = true;
    EXPECT_EQ(signal.code, 0);
  }
  EXPECT_TRUE(ended) << "Alt-H waited behind the caller's keys";
  // The closing screen names the reason.
  bool named = false;
  // The row is not fixed, so the whole screen is searched for the reason.
  for (int row = 1; row <= Screen().Rows(); ++row) {
    named = named || Screen().RowText(row).Str().find("Sysop hangup.") != std::string::npos;
  }
  EXPECT_TRUE(named);
}

INSTANTIATE_TEST_SUITE_P(Callers, EditTextEnds, testing::Values("ANS", "ASC"));

TEST_F(EditTextTest, AHangUpEndsIt) {
  Session().CarrierWatch = true;
  // The line is closed before the editor starts and no key was sent, so the editor has to notice
  // the loss while it waits. A normal return would leave `ended` false.
  caller_.CloseCaller();
  bool ended = false;
  try {
    api::EditText({"a text"}, In(kWindow));
  } catch (const TerminateSignal&) {
    ended = true;
  }
  EXPECT_TRUE(ended);
  bool named = false;
  for (int row = 1; row <= Screen().Rows(); ++row) {
    named = named || Screen().RowText(row).Str().find("Lost carrier") != std::string::npos;
  }
  EXPECT_TRUE(named);
}

}  // namespace
}  // namespace orv::test
