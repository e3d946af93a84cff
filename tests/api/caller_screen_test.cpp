// The door's model of the caller's screen against a real terminal emulator:
// the same bytes into both, every cell's character and colours compared, and
// the cursor. Blank cells are compared by their background only, as that is
// all a caller sees of them.
#include "orvane/door/caller_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orvane/util/cp437.h"
#include "tests/platform/vterm_view.h"
#include "tests/support/case_name.h"

namespace orv {
namespace {

// Maps the terminal's colour numbers to the PC attribute's by swapping bits 0 and 2, so 1 becomes
// 4 and 3 becomes 6, while 0, 2, 5 and 7 stay as they are.
constexpr uint8_t kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Builds the PC attribute byte that the model's cell should hold: blink in bit 7, background in
// bits 4 to 6, foreground with its intensity in bits 0 to 3. A negative index falls back to 7 on
// 0.
uint8_t PeerAttribute(const VTermScreenCell& cell) {
  int fg = test::VtermView::Index(cell.fg);
  int bg = test::VtermView::Index(cell.bg);
  fg = fg < 0 ? 7 : (kAnsiToPc[fg & 7] | (fg >= 8 ? 8 : 0));
  // The background has three bits only, so a bright one loses its intensity here; bit 7 is kept
  // for blink.
  bg = bg < 0 ? 0 : kAnsiToPc[bg & 7];
  if (cell.attrs.bold) fg |= 8;
  // Reverse swaps just the low three bits and leaves intensity with the foreground. Codes 7;32;41
  // give foreground 2 and background 4, which turn into 4 on 2, attribute 0x24.
  if (cell.attrs.reverse) {
    const int low = fg & 7;
    fg = (fg & 8) | bg;
    bg = low;
  }
  return static_cast<uint8_t>((cell.attrs.blink ? 0x80 : 0) | (bg << 4) | fg);
}

// CP437 glyphs as UTF-8 for the peer; controls and sequences as they are.
std::string AsUtf8(const std::string& bytes) {
  std::string out;
  for (const char c : bytes) {
    // Where char is signed, a glyph byte such as 0xC9 is negative and would fail the comparison
    // below without this cast.
    const auto b = static_cast<uint8_t>(c);
    if (b >= 0x80) {
      AppendCp437AsUtf8(b, &out);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Returns an empty string when both screens agree, which is what the test expects. Positions count
// from 1, and the two sides take them in opposite order: the model column first, the peer row
// first.
std::string Differences(const CallerScreen& model, const test::VtermView& peer) {
  std::string out;
  for (int row = 1; row <= model.Rows(); ++row) {
    for (int col = 1; col <= model.Columns(); ++col) {
      const ScreenCell& cell = model.Cell(col, row);
      const uint8_t peer_ch = UnicodeToCp437(peer.Char(row, col));
      const uint8_t peer_attr = PeerAttribute(peer.Cell(row, col));
      // For two blanks only the 0x70 bits count: 0x07 and 0x0E match, 0x07 and 0x17 do not. Blink
      // and foreground are ignored there.
      const bool blank = cell.ch == ' ' && peer_ch == ' ';
      const bool same = cell.ch == peer_ch &&
                        (blank ? (cell.attr & 0x70) == (peer_attr & 0x70) : cell.attr == peer_attr);
      // Caps the report, not the check: once 400 characters are reached no further cell is added,
      // but the text is already non-empty and the test still fails. The cursor line below is added
      // regardless.
      if (!same && out.size() < 400) {
        out += "(" + std::to_string(col) + "," + std::to_string(row) + ") model '" +
               std::string(1, static_cast<char>(cell.ch)) + "'/" + std::to_string(cell.attr) +
               " peer '" + std::string(1, static_cast<char>(peer_ch)) + "'/" +
               std::to_string(peer_attr) + "\n";
      }
    }
  }
  if (model.CursorColumn() != peer.CursorColumn() || model.CursorRow() != peer.CursorRow()) {
    out += "cursor model " + std::to_string(model.CursorColumn()) + "," +
           std::to_string(model.CursorRow()) + " peer " + std::to_string(peer.CursorColumn()) +
           "," + std::to_string(peer.CursorRow()) + "\n";
  }
  return out;
}

// Each row ends with a line end, so the cursor rests one row below the last text. Filled(30) on 25
// rows therefore scrolls: "Row 7" is at the top and row 25 is empty.
std::string Filled(int rows) {
  std::string out;
  for (int r = 0; r < rows; ++r) {
    out += "\x1b[3" + std::to_string(r % 8) + "mRow " + std::to_string(r + 1) + " text\r\n";
  }
  return out;
}

struct Case {
  const char* name;
  std::string bytes;
};

// Some literals are split after an escape because a hex escape takes in every hex digit that
// follows: "\x1b" joined to "7" would be read as one number instead of ESC and the digit.
const Case kCases[] = {
    {"plain text and line ends", "Hello\r\nWorld\r\n\tTab\x08\x08X"},
    {"colours, bold, blink, reverse",
     "\x1b[1;33;44mBright\x1b[0m \x1b[5;31mBlink\x1b[25m \x1b[7;32;41mRev\x1b[27mNo\x1b[m"},
    {"bright colours and defaults", "\x1b[92mA\x1b[39mB\x1b[43mC\x1b[49mD\x1b[38;5;12mE\x1b[0m"},
    {"cursor moves", "\x1b[5;10HX\x1b[2AY\x1b[3CZ\x1b[10DW\x1b[BQ\x1b[99;99HE\x1b[HH"},
    {"column and row moves", "\x1b[3;3H\x1b[20GA\x1b[7dB\x1b[2EC\x1b[FD"},
    {"save and restore",
     "\x1b[4;4HA\x1b"
     "7\x1b[10;10HB\x1b"
     "8C"},
    {"erase in line", "0123456789\x1b[1;5H\x1b[K\r\n0123456789\x1b[2;5H\x1b[1K\r\n01234\x1b[2K"},
    {"erase in colour", "\x1b[44m\x1b[2J\x1b[3;3HX\x1b[41m\x1b[K"},
    {"erase display parts", Filled(6) + "\x1b[3;4H\x1b[J\x1b[2;2H\x1b[1J"},
    {"clear keeps the cursor", "abc\x1b[10;20H\x1b[2Jx"},
    {"wrap at the last column is deferred", std::string(80, 'a') + "\x1b[2;80HZ" + "\r\nnext"},
    {"wrap then text", std::string(85, 'b')},
    {"scrolling at the bottom", Filled(30)},
    {"last cell then line end", "\x1b[25;80HZ\r\nafter"},
    {"insert and delete characters", "abcdefgh\x1b[1;3H\x1b[2@XY\x1b[1;1H\x1b[3P"},
    {"erase characters", "abcdefgh\x1b[1;2H\x1b[3X"},
    {"insert and delete lines", Filled(8) + "\x1b[3;1H\x1b[2L\x1b[6;1H\x1b[M"},
    {"reverse index at the top", Filled(3) + "\x1b[1;1H\x1bMtop"},
    {"CP437 glyphs", "\xC9\xCD\xBB\r\n\xBA\xB0\xBA\r\n\xC8\xCD\xBC \x81\xE9"},
    {"sequences cut and odd",
     "\x1b[12;\x1b[3;3HA\x1b]0;title\x07"
     "B\x1b[?25l\x1b[?25hC\x1b(BD"},
    {"cursor report asks change nothing", "\x1b[6n\x1b[c\x1b[5;5HA"},
    {"backspace at the right edge", std::string(80, 'c') + "\x08X"},
};

class CallerScreenVsPeer : public testing::TestWithParam<Case> {};

// The model takes the raw CP437 bytes, the peer their UTF-8 form. The constructors differ too:
// columns then rows for the model, rows then columns for the peer.
TEST_P(CallerScreenVsPeer, SameCellsColoursAndCursor) {
  const Case& c = GetParam();
  CallerScreen model(80, 25);
  test::VtermView peer(25, 80);
  model.Feed(c.bytes);
  peer.Feed(AsUtf8(c.bytes));
  EXPECT_EQ(Differences(model, peer), "") << c.name;
}

// One byte per call forces the model to carry a half-read sequence from one Feed to the next. This
// compares the model with itself only; the test above checks the result against the peer.
TEST_P(CallerScreenVsPeer, SameHoweverTheBytesAreCut) {
  const Case& c = GetParam();
  CallerScreen whole(80, 25), bytewise(80, 25);
  whole.Feed(c.bytes);
  for (const char ch : c.bytes) bytewise.Feed(std::string_view(&ch, 1));
  EXPECT_TRUE(whole == bytewise) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, CallerScreenVsPeer, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& param) {
                           // gtest takes only letters, digits and underscores in this name, and no
                           // duplicates, while the case names hold spaces and commas.
                           return test::CaseName(param.param.name);
                         });

TEST(CallerScreen, Utf8CallerIsDecodedToItsGlyphs) {
  CallerScreen model(80, 25);
  model.SetUtf8(true);
  model.Feed("\xE2\x95\x94\xE2\x95\x90\xC3\xA9 \xF0\x9F\x98\x80 \xC3");  // ╔═é, an emoji, a cut one
  // The lone 0xC3 that ended the last call waits for a second byte. "x" cannot be one, so the cut
  // character shows as "?" and "x" is still printed. The four-byte emoji also gives a single "?".
  model.Feed("x");
  EXPECT_EQ(model.RowText(1).substr(0, 8), "\xC9\xCD\x82 ? ?x");
}

TEST(CallerScreen, SmallAndOddSizesHoldTheirCursor) {
  CallerScreen tiny(1, 1);
  tiny.Feed("abc\r\n\x1b[5;5Hz\x1b[2J\x1b[3L\x1b[9P");
  EXPECT_EQ(tiny.CursorColumn(), 1);
  EXPECT_EQ(tiny.CursorRow(), 1);
  // Sizes out of range are clamped: the width to kMostColumns, the negative height to 1. Column 0
  // below lies outside the 1-based range and must still yield a blank cell.
  CallerScreen huge(100000, -3);
  EXPECT_EQ(huge.Columns(), CallerScreen::kMostColumns);
  EXPECT_EQ(huge.Rows(), 1);
  EXPECT_EQ(huge.Cell(0, 1).ch, ' ');
}

// The peer leaves these out; the callers' terminals of boards keep them, and
// doors use them.
TEST(CallerScreen, CsiSaveAndRestoreTheCursor) {
  CallerScreen model(80, 25);
  // "A" at column 4 leaves the cursor at 5, which is saved. After the trip to row 10, "C" lands at
  // column 5 and the cursor ends at 6.
  model.Feed("\x1b[4;4HA\x1b[s\x1b[10;10HB\x1b[uC");
  EXPECT_EQ(model.RowText(4).substr(3, 2), "AC");
  EXPECT_EQ(model.CursorColumn(), 6);
  EXPECT_EQ(model.CursorRow(), 4);
}

// The empty middle row stays as an empty line, leading blanks are kept, and no newline follows the
// last row.
TEST(CallerScreen, TextJoinsRowsWithoutTrailingBlanks) {
  CallerScreen model(10, 3);
  model.Feed("ab  \r\n\r\n  c");
  EXPECT_EQ(model.Text(), "ab\n\n  c");
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// A colour set from its parameters leaves the whole model (pen, attribute,
// the parameters held) as its sequence fed as bytes does, whatever the pen
// before it: the kit's own colours and the renditions they never use.
TEST(CallerScreen, ColourFromParametersLeavesWhatItsSequenceLeaves) {
  const char* const before[] = {"", "\x1b[1;5;7m", "\x1b[0;91;44m", "\x1b[1;33;41;5m"};
  const std::vector<std::vector<uint8_t>> colours = {
      {0, 37, 40},      {1, 33, 40}, {0, 30, 47, 5}, {1, 36, 44}, {5}, {7, 22},
      {39, 49, 27, 25}, {38, 5, 12}, {48, 5, 3, 1},  {96, 104},   {0}};
  for (const char* start : before) {
    for (const std::vector<uint8_t>& params : colours) {
      std::string sequence = "\x1b[";
      for (size_t i = 0; i < params.size(); ++i) {
        if (i > 0) sequence += ';';
        // to_string widens the uint8_t to a number; appending the value itself would add a raw
        // byte instead of its digits.
        sequence += std::to_string(params[i]);
      }
      sequence += 'm';
      SCOPED_TRACE(testing::PrintToString(start + sequence));
      CallerScreen fed(20, 4);
      CallerScreen set(20, 4);
      fed.Feed(std::string(start) + "ab");
      set.Feed(std::string(start) + "ab");
      ASSERT_TRUE(set.AtRest());
      // The text after the colour shows that both pens also paint the same cells, and the
      // comparison covers the whole model.
      fed.Feed(sequence + "cd");
      set.SetColour(params.data(), static_cast<int>(params.size()));
      set.Feed("cd");
      EXPECT_TRUE(fed == set);
      EXPECT_EQ(fed.Attribute(), set.Attribute());
      EXPECT_TRUE(fed.CurrentPen() == set.CurrentPen());
    }
  }
}

TEST(CallerScreen, AtRestOnlyBetweenSequences) {
  CallerScreen m(20, 4);
  EXPECT_TRUE(m.AtRest());
  m.Feed("\x1b[1;3");
  EXPECT_FALSE(m.AtRest());
  m.Feed("1m");
  EXPECT_TRUE(m.AtRest());
  m.Feed("\x1b");
  EXPECT_FALSE(m.AtRest());
  m.Feed("[m");
  // "[m" has just completed the pending sequence, so the false below comes from UTF-8 mode alone:
  // in that mode the model is not at rest even with nothing half read.
  m.SetUtf8(true);
  EXPECT_FALSE(m.AtRest());
}

}  // namespace
}  // namespace orv
