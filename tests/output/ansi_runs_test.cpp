// LocalAnsiWrite draws runs of plain characters at once: whatever the
// bytes, the screen it leaves must be the one LocalAnsiPut leaves, byte by
// byte, in any window and however the bytes are split.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "doorkit/output/ansi_emulator.h"
#include "platform/screen.h"
#include "tests/support/local_screen_fixture.h"

namespace orv {
namespace {

using test::LocalScreenTest;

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

struct Window {
  int x1, y1, x2, y2;
};

class AnsiRuns : public LocalScreenTest {
 protected:
  // The picture after `bytes` in `w`, fed one byte at a time or in pieces
  // cut at `cuts`.
  Picture After(const std::string& bytes, Window w, const std::vector<size_t>* cuts) {
    Screen().SetMode(25);
    ResetAnsiState();
    Screen().Window(w.x1, w.y1, w.x2, w.y2);
    if (cuts == nullptr) {
      Feed(bytes);
    } else {
      size_t from = 0;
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
  const Window windows[] = {{1, 1, 80, 25}, {1, 3, 80, 25}, {10, 5, 20, 9}, {80, 25, 80, 25}};
  for (const Window& w : windows) {
    for (const std::string& bytes : cases) {
      const Picture one_by_one = After(bytes, w, nullptr);
      std::vector<size_t> cuts;
      for (size_t at = 3; at < bytes.size(); at += 7) cuts.push_back(at);
      EXPECT_TRUE(After(bytes, w, &cuts) == one_by_one) << bytes << " in " << w.x1 << "," << w.y1;
      const std::vector<size_t> whole;
      EXPECT_TRUE(After(bytes, w, &whole) == one_by_one) << bytes << " in " << w.x1 << "," << w.y1;
    }
  }
}

}  // namespace
}  // namespace orv
