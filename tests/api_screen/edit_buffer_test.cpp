// The editor's text rules alone: wrap at the last column, splits, joins, the
// limits and the cursor's moves, as key scripts on a buffer.
#include "orvane/door/edit_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv::api {
namespace {

using Lines = std::vector<std::string>;

// A script: characters are typed; {CR} {BS} {DEL} {L} {R} {U} {D} {H} {E}
// {PU} {PD} are the keys (a page of 3 rows).
void Play(EditBuffer* b, const std::string& script) {
  // A script has no way to type a brace, since "{" starts a key name. Each "{" needs its "}": the
  // jump below relies on finding one.
  for (size_t i = 0; i < script.size(); ++i) {
    // Raw control bytes come here too, so "\r" in a script tests what Type does with a control,
    // while {CR} tests Enter.
    if (script[i] != '{') {
      b->Type(script[i]);
      continue;
    }
    const size_t end = script.find('}', i);
    const std::string key = script.substr(i + 1, end - i - 1);
    // Leaves i on the closing brace for the loop's ++i to step over: in "{H}X" the key ends at 2
    // and the X at 3 is typed next.
    i = end;
    // At most one of these matches. A name that matches none is passed over silently, so a
    // misspelt key shows only as a wrong result.
    if (key == "CR") b->Enter();
    if (key == "BS") b->Backspace();
    if (key == "DEL") b->Delete();
    if (key == "L") b->Left();
    if (key == "R") b->Right();
    if (key == "U") b->Up();
    if (key == "D") b->Down();
    if (key == "H") b->Home();
    if (key == "E") b->End();
    if (key == "PU") b->PageUp(3);
    if (key == "PD") b->PageDown(3);
  }
}

// Each case gets a fresh buffer, so the cases don't depend on their order.
TEST(EditBuffer, KeyScripts) {
  const struct {
    const char* name;
    int width;
    int max_lines;
    // Once loaded, the cursor stands after the last character of the last line, and scripts start
    // from there: "{L}{BS}" on "abc" goes from column 3 to 2 and erases the b.
    Lines start;
    std::string script;
    Lines lines;
    // Both count from 0, and the column may equal the line's length. In the Up and Down case the
    // cursor goes from column 9 to 1 on the short "x", then back to 9.
    int row, col;
  } cases[] = {
      {"typing", 10, 5, {}, "hello", {"hello"}, 0, 5},
      {"a word past the last column moves down",
       10,
       5,
       {},
       "hello world",
       {"hello", "world"},
       1,
       5},
      {"a blank at the last column starts a line",
       10,
       5,
       {},
       "abcdefghij ",
       {"abcdefghij", ""},
       1,
       0},
      {"a word longer than the line is cut", 10, 5, {}, "abcdefghijkl", {"abcdefghij", "kl"}, 1, 2},
      {"typing in a full line pushes its last word down",
       10,
       5,
       {"aaa bbb cc"},
       "{H}X",
       {"Xaaa bbb", "cc"},
       0,
       1},
      {"Enter splits", 20, 5, {"hello world"}, "{H}{R}{R}{R}{R}{R}{CR}", {"hello", " world"}, 1, 0},
      {"Enter at the end opens a line", 20, 5, {"ab"}, "{CR}c", {"ab", "c"}, 1, 1},
      {"BS erases", 20, 5, {"abc"}, "{L}{BS}", {"ac"}, 0, 1},
      {"BS at a line's start joins it to the one before",
       20,
       5,
       {"abc", "def"},
       "{H}{BS}",
       {"abcdef"},
       0,
       3},
      {"BS at the text's start does nothing", 20, 5, {"abc"}, "{H}{BS}", {"abc"}, 0, 0},
      {"Del erases under the cursor", 20, 5, {"abc"}, "{H}{DEL}", {"bc"}, 0, 0},
      {"Del at a line's end joins the next",
       20,
       5,
       {"abc", "def"},
       "{U}{E}{DEL}",
       {"abcdef"},
       0,
       3},
      {"Del at the text's end does nothing", 20, 5, {"abc"}, "{DEL}", {"abc"}, 0, 3},
      {"a join too long is cut again at a blank",
       10,
       5,
       {"aaaa bbb", "cc dd"},
       "{H}{BS}",
       {"aaaa bbbcc", "dd"},
       0,
       8},
      {"a join where nothing fits changes nothing",
       5,
       5,
       {"abcde", "fgh"},
       "{H}{BS}",
       {"abcde", "fgh"},
       1,
       0},
      {"a join never leaves a line too long",
       11,
       5,
       {"x yyyyyyyyy", "zzzzzzzzzzz"},
       "{H}{BS}",
       {"x yyyyyyyyy", "zzzzzzzzzzz"},
       1,
       0},
      {"no Enter past the most lines", 10, 2, {}, "a{CR}b{CR}c", {"a", "bc"}, 1, 2},
      {"no wrap past the most lines", 5, 1, {}, "abcdefg", {"abcde"}, 0, 5},
      {"controls are never stored", 10, 5, {}, std::string("a\x01\tb\x1b\x7f\r", 7), {"ab"}, 0, 2},
      {"8-bit characters are", 10, 5, {}, "\x82\xe9\xff", {"\x82\xe9\xff"}, 0, 3},
      {"Up and Down keep the column they aim for",
       20,
       5,
       {"one", "two three", "x"},
       "{U}{E}{D}{U}",
       {"one", "two three", "x"},
       1,
       9},
      {"Left and Right cross line ends",
       20,
       5,
       {"one", "two"},
       "{H}{L}{L}{R}{R}",
       {"one", "two"},
       1,
       0},
      {"PgUp and PgDn move a page",
       20,
       10,
       {"1", "2", "3", "4", "5", "6", "7", "8"},
       "{PU}",
       {"1", "2", "3", "4", "5", "6", "7", "8"},
       4,
       1},
      {"PgUp stops at the first line",
       20,
       10,
       {"1", "2", "3", "4"},
       "{PU}{PU}",
       {"1", "2", "3", "4"},
       0,
       1},
      {"PgDn stops at the last line",
       20,
       10,
       {"1", "2", "3", "4"},
       "{PU}{PU}{PD}{PD}",
       {"1", "2", "3", "4"},
       3,
       1},
      {"a text loaded is wrapped and cut to the limits",
       5,
       3,
       {"abc def ghi jkl"},
       "",
       {"abc", "def", "ghi j"},
       2,
       5},
      {"a text loaded loses its controls", 10, 5, {"a\tb", "c\x1b[0m"}, "", {"ab", "c[0m"}, 1, 4},
      {"lines loaded past the most are left out", 10, 2, {"a", "b", "c"}, "", {"a", "b"}, 1, 1},
  };
  for (const auto& c : cases) {
    EditBuffer b(c.max_lines, c.width);
    // Cases with an empty script test this step alone. With width 5 and 3 lines, "abc def ghi jkl"
    // fills its last line to "ghi j" and loses the rest, as no fourth line may open.
    b.Load(c.start);
    Play(&b, c.script);
    EXPECT_EQ(b.Lines(), c.lines) << c.name;
    EXPECT_EQ(b.Row(), c.row) << c.name;
    EXPECT_EQ(b.Column(), c.col) << c.name;
    // A line may be exactly as long as the width, but no edit may leave one longer, joins
    // included.
    for (const std::string& line : b.Lines()) {
      EXPECT_LE(line.size(), static_cast<size_t>(c.width)) << c.name;
    }
    // At the limit an edit that needs another line is refused and typing goes on where it was:
    // with 2 lines, the second Enter of "a{CR}b{CR}c" does nothing and the c makes "bc".
    EXPECT_LE(b.LineCount(), c.max_lines) << c.name;
  }
}

TEST(EditBuffer, WrapCutsAtTheLastBlankThatLeavesBothPartsShortEnough) {
  const struct {
    std::string line;
    size_t width;
    // keep is how many characters stay, next is where the following line starts. They differ by
    // one when the cut drops a blank ("hello world": 5 and 6) and are equal when a word is cut. A
    // blank just past the width still counts, hence 10 and 11 for "abcdefghij ".
    size_t keep, next;
  } cases[] = {
      {"hello world", 10, 5, 6},
      {"abcdefghijk", 10, 10, 10},
      {"abcdefghij ", 10, 10, 11},
      {"a b c d e f", 10, 9, 10},
      {"x yyyyyyyyyzzzzzzzzzzz", 11, 11, 11},  // a cut at the blank leaves 20 behind
      {"aaaa bbbcc dd", 10, 10, 11},
  };
  for (const auto& c : cases) {
    const WrapCut cut = WrapAt(c.line, c.width);
    EXPECT_EQ(cut.keep, c.keep) << c.line;
    EXPECT_EQ(cut.next, c.next) << c.line;
  }
}

TEST(EditBuffer, TheResultLeavesOutEmptyLinesAtTheEnd) {
  EditBuffer b(10, 20);
  // Makes six lines, of which the last three are empty and go; the empty one between a and b
  // stays.
  Play(&b, "a{CR}{CR}b{CR}{CR}{CR}");
  EXPECT_EQ(b.Result(), (Lines{"a", "", "b"}));
  EditBuffer empty(10, 20);
  Play(&empty, "{CR}{CR}");
  EXPECT_TRUE(empty.Result().empty());
}

TEST(EditBuffer, RemovingALineKeepsOneToEditAndTheCursorOnIt) {
  EditBuffer b(10, 20);
  b.Load({"abc", "/s"});
  // The cursor was on the removed row 1, so it has to move up to row 0, to a column within "abc".
  b.RemoveLine(1);
  EXPECT_EQ(b.Lines(), (Lines{"abc"}));
  EXPECT_EQ(b.Row(), 0);
  EXPECT_LE(b.Column(), 3);
  // The only line is emptied rather than taken out, so the cursor still has a row to stand on.
  b.RemoveLine(0);
  EXPECT_EQ(b.Lines(), (Lines{""}));
  EXPECT_EQ(b.Column(), 0);
}

}  // namespace
}  // namespace orv::api
