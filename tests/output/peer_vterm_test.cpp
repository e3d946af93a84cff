// The caller's terminal and the sysop's local screen must show the same text:
// the bytes an ANSI caller receives go into libvterm and into the kit's own
// emulator, and the two screens are compared character by character.
#include <gtest/gtest.h>
#include <vterm.h>

#include <string>

#include "orvane/doorkit/output/expand_codes.h"
#include "tests/support/local_screen_fixture.h"

namespace orv {
namespace {

constexpr int kRows = 24;
constexpr int kColumns = 80;

std::string Hex(uint8_t v) {
  static const char kDigits[] = "0123456789ABCDEF";
  return {kDigits[v >> 4], kDigits[v & 15], ' '};
}

std::string CallerBytes(const std::string& text) {
  Pieces pieces;
  ExpandCodes(Text(text), &pieces, false);
  return pieces[0].Str() + pieces[1].Str() + pieces[2].Str();
}

// A cell's colours as a PC attribute: ANSI colour a is PC colour kAnsiToPc[a],
// bold brightens the foreground, blink is bit 7.
constexpr uint8_t kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

uint8_t PeerAttribute(const VTermScreenCell& cell) {
  int fg = 7, bg = 0;
  if (VTERM_COLOR_IS_INDEXED(&cell.fg) && !VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)) {
    fg = kAnsiToPc[cell.fg.indexed.idx & 7];
  }
  if (VTERM_COLOR_IS_INDEXED(&cell.bg) && !VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) {
    bg = kAnsiToPc[cell.bg.indexed.idx & 7];
  }
  if (cell.attrs.bold) fg |= 8;
  return static_cast<uint8_t>((cell.attrs.blink ? 0x80 : 0) | (bg << 4) | fg);
}

// Characters of every row, then the attribute of every cell that shows one.
std::string PeerScreen(const std::string& bytes) {
  VTerm* vt = vterm_new(kRows, kColumns);
  vterm_set_utf8(vt, 0);
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_reset(screen, 1);
  vterm_input_write(vt, bytes.data(), bytes.size());
  std::string rows, attributes;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      VTermScreenCell cell;
      vterm_screen_get_cell(screen, VTermPos{row, column}, &cell);
      const uint32_t ch = cell.chars[0];
      rows += (ch == 0) ? ' ' : static_cast<char>(ch);
      if (ch != 0 && ch != ' ') attributes += Hex(PeerAttribute(cell));
    }
    rows += '\n';
  }
  vterm_free(vt);
  return rows + attributes;
}

std::string LocalScreen() {
  std::string rows, attributes;
  for (int row = 1; row <= kRows; ++row) {
    rows += Screen().RowText(row).Str() + "\n";
    for (int column = 1; column <= kColumns; ++column) {
      const uint8_t ch = Screen().CharAt(column, row);
      if (ch != 0 && ch != ' ') attributes += Hex(Screen().AttrAt(column, row));
    }
  }
  return rows + attributes;
}

class PeerVtermTest : public test::LocalScreenTest {
 protected:
  void SetUp() override {
    LocalScreenTest::SetUp();
    Drop().SetGraphicsMode("ANS");
  }
};

TEST_F(PeerVtermTest, CallerAndLocalScreenAgree) {
  std::string many_lines = "@CLS@";
  for (int i = 0; i < 30; ++i) many_lines += "row " + std::to_string(i) + "@ENTER@";
  // The kit's screen homes the cursor on a clear, as the callers' ANSI
  // terminals do; a VT terminal does not, so each clear here is followed by a
  // home. Tab stops (8, 16, ... locally) and "ESC [ u" (not in this libvterm)
  // differ by design and are not compared.
  const struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"colours", "@CLS@\x1b[H@X1EHello @X0Fworld@X07 and @x4cmore @XC2blink"},
      {"clear", "junk on the screen@ENTER@more junk@CLS@\x1b[Hclean"},
      {"lines", "@CLS@\x1b[Hfirst@ENTER@second@ENTER@@X4Fthird"},
      {"cursor moves", "\x1b[5;10HAt five@UP@@UP@up@DOWN@@LEFT@@LEFT@L@RIGHT@R\x1b[HTop"},
      {"cursor home forms", "\x1b[3;4Hx\x1b[;7Hy\x1b[12fz\x1b[24;79Hend"},
      {"erase line", "abcdefgh\x1b[1;4H\x1b[K@ENTER@next"},
      {"erase below", "one@ENTER@two@ENTER@three\x1b[2;1H\x1b[0J"},
      {"scrolling", many_lines},
  };
  for (const Case& c : cases) {
    Screen().SetMode(25);
    Screen().Window(1, 1, kColumns, kRows);
    ResetAnsiState();
    const std::string bytes = CallerBytes(c.text);
    Feed(bytes);
    EXPECT_EQ(LocalScreen(), PeerScreen(bytes)) << c.name;
  }
}

}  // namespace
}  // namespace orv
