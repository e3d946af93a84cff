// LocalAnsiWrite draws runs of plain characters at once: whatever the
// bytes, the screen it leaves must be the one LocalAnsiPut leaves, byte by
// byte, in any window and however the bytes are split.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "orvane/doorkit/output/ansi_emulator.h"
#include "orvane/platform/console/screen.h"
#include "tests/support/local_screen_fixture.h"

namespace orv {
namespace {

using test::LocalScreenTest;

// The screen memory is copied, so a picture stays as it was when the next run draws over the
// screen. The pending text is compared too, because an unfinished sequence shows in no cell.
struct Picture {
  std::vector<uint8_t> memory;
  int column, row, attr;
  std::string pending;
  bool operator==(const Picture&) const = default;
};

Picture Take() {
  const TextScreen& s = Screen();
  return {std::vector<uint8_t>(s.Memory(), s.Memory() + s.MemoryUsed()), s.CursorColumn(),
          s.CursorRow(), s.TextAttr(), Ansi().AnsiPending.Str()};
}

// Screen coordinates from 1, both corners included: 80,25,80,25 is a window of a single cell.
struct Window {
  int x1, y1, x2, y2;
};

class AnsiRuns : public LocalScreenTest {
 protected:
  // The picture after `bytes` in `w`, fed one byte at a time or in pieces
  // cut at `cuts`.
  Picture After(const std::string& bytes, Window w, const std::vector<size_t>* cuts) {
    // Every run starts from the same mode, emulator state and window; a sequence or saved place
    // left by the run before would otherwise show up as a difference between the two paths.
    Screen().SetMode(25);
    ResetAnsiState();
    Screen().Window(w.x1, w.y1, w.x2, w.y2);
    // A null `cuts` means byte by byte, an empty list means one write of the whole.
    if (cuts == nullptr) {
      Feed(bytes);
    } else {
      size_t from = 0;
      // The cuts must rise and stay within the bytes: a smaller one would wrap the unsigned
      // length, and substr throws when it starts past the end.
      for (size_t cut : *cuts) {
        LocalAnsiWrite(std::string_view(bytes).substr(from, cut - from));
        from = cut;
      }
      LocalAnsiWrite(std::string_view(bytes).substr(from));
    }
    return Take();
  }
};

TEST_F(AnsiRuns, DrawTheScreenCharacterByCharacterWould) {
  const std::string E = "\x1b";
  const std::string long_line(200, 'w');
  // The glyph string is given its length of 6, since it begins with a zero byte that would
  // otherwise end it at once.
  const std::string cases[] = {
      "plain text",
      long_line,                                      // wraps over rows
      long_line + long_line + long_line + long_line,  // and scrolls the window
      "ab\rcd\nef\tg\bh\x07i\x0bj\x0ck",              // every control acted on
      E + "[1;33mbold" + E + "[0m plain " + E + "[44mblue",
      "x" + E + "[5Cy" + E + "[2Az" + E + "[s" + E + "[10;10Hq" + E + "[u!",
      E + "[100Athree digits" + E + "[2J" + E + "[K",
      E + "x" + E + E + "[" + E + "[[1m" + E + "[1;2;3;4;5;6;7;8;9;0;1;2;3;4;5;6;7;8;9;0;1;2;3;4m",
      std::string("\x00\x01\x1f\x7f\xff\xb0", 6) + "glyphs",
  };
  // The full screen, the part below two status rows, a box of 11 columns by 5 rows, and a single
  // cell where each drawn character wraps and scrolls.
  const Window windows[] = {{1, 1, 80, 25}, {1, 3, 80, 25}, {10, 5, 20, 9}, {80, 25, 80, 25}};
  for (const Window& w : windows) {
    for (const std::string& bytes : cases) {
      const Picture one_by_one = After(bytes, w, nullptr);
      std::vector<size_t> cuts;
      // Cuts fall at 3, 10, 17 and so on, so the 10 bytes of "plain text" go out as 3 and 7.
      for (size_t at = 3; at < bytes.size(); at += 7) cuts.push_back(at);
      EXPECT_TRUE(After(bytes, w, &cuts) == one_by_one) << bytes << " in " << w.x1 << "," << w.y1;
      const std::vector<size_t> whole;
      EXPECT_TRUE(After(bytes, w, &whole) == one_by_one) << bytes << " in " << w.x1 << "," << w.y1;
    }
  }
}

// The whole state the emulator leaves: the picture, and the colours it holds
// for the next character (a colour sequence at the end shows in no cell).
struct State {
  Picture picture;
  int foreground, background, saved_row, saved_column;
  bool changed, bold, blink, reverse;
  bool operator==(const State&) const = default;
};

// The values are matched to the members of State by position. Two swapped integers would still
// compile, so a new member needs its place in both lists.
State TakeState() {
  const AnsiState& a = Ansi();
  return {Take(),         a.AnsiForeground,  a.AnsiBackground,
          a.AnsiSavedRow, a.AnsiSavedColumn, a.AnsiAttrChanged,
          a.AnsiBold,     a.AnsiBlink,       a.AnsiReverse};
}

// How a stream is handed over: one byte at a time through LocalAnsiPut, or
// through LocalAnsiWrite whole, cut once at every place, or in pieces of a
// size.
class AnsiFastPaths : public LocalScreenTest {
 protected:
  // The colour comes last because the reset would wipe it. Bold magenta on green is 0x2D,
  // different from the default 0x07.
  void Start(Window w) {
    Screen().SetMode(25);
    ResetAnsiState();
    Screen().Window(w.x1, w.y1, w.x2, w.y2);
    // A colour already in force, so a sequence that keeps or resets it shows.
    Feed("\x1b[1;35;42m");
  }
  State OneByOne(const std::string& bytes, Window w) {
    Start(w);
    Feed(bytes);
    return TakeState();
  }
  // A cut of 0 or of the full length is allowed and makes one of the two writes empty.
  State CutAt(const std::string& bytes, Window w, size_t cut) {
    Start(w);
    LocalAnsiWrite(std::string_view(bytes).substr(0, cut));
    LocalAnsiWrite(std::string_view(bytes).substr(cut));
    return TakeState();
  }
  // `size` must not be 0, or the loop would never advance; the last piece may be shorter.
  State InPieces(const std::string& bytes, Window w, size_t size) {
    Start(w);
    for (size_t at = 0; at < bytes.size(); at += size) {
      LocalAnsiWrite(std::string_view(bytes).substr(at, size));
    }
    return TakeState();
  }
};

TEST_F(AnsiFastPaths, DrawWhatOneByteAtATimeDraws) {
  const std::string E = "\x1b";
  const std::string row(80, 'r');
  // Each line shows 85 characters, which take two rows even in an 80-column window, so 30 lines
  // scroll every window used here. The foreground runs through the eight colours.
  const std::string page = [&] {
    std::string out;
    for (int i = 0; i < 30; ++i)
      out += E + "[0;3" + std::to_string(i % 8) + "mline " + row + "\r\n";
    return out;
  }();
  // The length limit case has 49, 51 and 52 characters before its three m's. The glyph string
  // states its 14 bytes because it starts with a zero.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"runs of every length up to a window row",
       "a\r\nab\r\nabcdefg\r\nabcdefgh\r\nabcdefghijklmnopq"},
      {"a run ending in the last column", std::string(79, 'x') + "y" + "z"},
      {"a run wrapping at the bottom right", E + "[24;70H" + std::string(30, 'w')},
      {"lines scrolling the window", page},
      {"controls among runs", "ab\rcd\nef\tgh\bij\x07kl\x0bmn\x0cop\r\n\t\t\tq\b\b\b\b\b"},
      {"backspace at the window's first column", "\r\bx\r\n\b\by"},
      {"tabs up to the last column", std::string(75, 't') + "\t\tu"},
      {"8-bit bytes and controls drawn as glyphs",
       std::string("\x00\x01\x02\x06\x0e\x1a\x1c\x7f\x80\x9b\xb0\xdb\xfe\xff", 14) + "end"},
      {"colour sequences back to back", E + "[1m" + E + "[33m" + E + "[44m" + E + "[5m" + E +
                                            "[7mX" + E + "[0mY" + E + "[mZ" + E + "[37;40m"},
      {"colour parameters of every shape", E + "[;5mA" + E + "[1;;33mB" + E + "[1;mC" + E + "[;mD" +
                                               E + "[;;;mE" + E + "[01;033mF" + E +
                                               "[9;99;38;48mG" + E + "[00mH"},
      {"three digits abandon part way", E + "[1;100;33mI" + E + "[123mJ" + E + "[44;1;5;7;000mK"},
      {"a colour sequence at the length limit",
       E + "[" + std::string(47, '1').replace(1, 45, std::string(45, ';')) + "mL" + E + "[" +
           std::string(48, ';') + "1mM" + E + "[" + std::string(49, ';') + "1mN"},
      {"moves, erases and a saved place among runs",
       "one" + E + "[2;5Htwo" + E + "[sthree" + E + "[10;1H" + E + "[Kfour" + E + "[u" + E +
           "[2Afive" + E + "[3Bsix" + E + "[4Cseven" + E + "[9Deight" + E + "[1J" + E + "[0J" + E +
           "[2J"},
      {"broken sequences drawn as text",
       E + "x" + E + E + "[1m" + E + "[[" + E + "[1;2x" + E + "[1;2" + E},
      {"ESC at the very end", "tail" + E},
      {"ESC [ at the very end", "tail" + E + "["},
      {"a colour sequence not yet ended", "tail" + E + "[1;3"},
  };
  const Window windows[] = {{1, 1, 80, 25}, {1, 3, 80, 25},   {1, 10, 80, 14},
                            {10, 5, 30, 9}, {75, 20, 80, 25}, {80, 25, 80, 25}};
  for (const Window& w : windows) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " in the window " + std::to_string(w.x1) + "," +
                   std::to_string(w.y1) + "-" + std::to_string(w.x2) + "," + std::to_string(w.y2));
      // The byte by byte result is the reference, worked out once for each case and window.
      const State expected = OneByOne(c.bytes, w);
      // The end is included, so the whole text in one write is tried as well. A page line has 94
      // bytes, which makes 2820 for the 30 lines and 2821 cuts in each window.
      for (size_t cut = 0; cut <= c.bytes.size(); ++cut) {
        // A failed ASSERT leaves the whole test, so the first mismatch is the one reported, with
        // the case and window from the trace.
        ASSERT_TRUE(CutAt(c.bytes, w, cut) == expected) << "cut after byte " << cut;
      }
      // Size 1 still differs from the reference, as the single bytes go through LocalAnsiWrite
      // instead of LocalAnsiPut.
      for (size_t size : {1, 2, 3, 7, 8, 15, 16, 17, 255}) {
        ASSERT_TRUE(InPieces(c.bytes, w, size) == expected) << "pieces of " << size;
      }
    }
  }
}

}  // namespace
}  // namespace orv
