// A text put together from prepared colours writes what its source text
// writes: the same caller bytes, the same cells, cursor and colours on the
// local screen, the same capture copy, with ANSI on and off and after a
// sequence left open.
#include "orvane/doorkit/output/coded_text.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/output/ansi_emulator.h"
#include "orvane/doorkit/output/expand_codes.h"
#include "orvane/doorkit/output/pipeline.h"
#include "orvane/platform/console/screen.h"
#include "orvane/platform/dos/dos_files.h"
#include "tests/support/process_runner.h"
#include "tests/support/test_kit.h"
#include "orvane/doorkit/core/testing.h"

namespace orv {
namespace {

// A part: a colour text (prepared) when it starts with '#', else plain
// characters of the board's own.
using Parts = std::vector<std::string>;

struct Written {
  std::string cells;
  int column = 0, row = 0;
  uint8_t attr = 0;
  AnsiState ansi;
  std::string capture;
};

class CodedTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::StartTestKit();
    Kit().NodeNumber = 1;
    Drop().SetLocalSession(true);
    Drop().SetCaptureOn(true);
    Drop().SetPageLength(200);
  }
  void TearDown() override { ResetKit(); }

  // The local screen and the capture after `before` (through DoorWrite) and
  // then `write`.
  template <typename Write>
  Written Run(const std::string& name, const std::string& before, Write write) {
    const std::string path = dir_ / name;
    EXPECT_EQ(Kit().Capture.Create(Text(path)), kDosOk);
    Screen().SetMode(25);
    Screen().GotoXY(1, 1);
    ResetAnsiState();
    if (!before.empty()) DoorWrite(Text(before));
    write();
    Kit().Capture.Close();
    Written w;
    const TextScreen& s = Screen();
    w.cells.assign(reinterpret_cast<const char*>(s.Memory()), static_cast<size_t>(s.MemoryUsed()));
    w.column = s.WhereX();
    w.row = s.WhereY();
    w.attr = s.TextAttr();
    w.ansi = Ansi();
    w.capture = test::ReadFile(path);
    return w;
  }

  test::TempDir dir_;
};

void ExpectSame(const Written& a, const Written& b) {
  EXPECT_TRUE(a.cells == b.cells);
  EXPECT_EQ(a.column, b.column);
  EXPECT_EQ(a.row, b.row);
  EXPECT_EQ(a.attr, b.attr);
  EXPECT_EQ(a.ansi.AnsiPending, b.ansi.AnsiPending);
  EXPECT_EQ(a.ansi.AnsiForeground, b.ansi.AnsiForeground);
  EXPECT_EQ(a.ansi.AnsiBackground, b.ansi.AnsiBackground);
  EXPECT_EQ(a.ansi.AnsiAttrChanged, b.ansi.AnsiAttrChanged);
  EXPECT_EQ(a.ansi.AnsiBold, b.ansi.AnsiBold);
  EXPECT_EQ(a.ansi.AnsiBlink, b.ansi.AnsiBlink);
  EXPECT_EQ(a.ansi.AnsiReverse, b.ansi.AnsiReverse);
  EXPECT_EQ(a.capture, b.capture);
}

std::string Expanded(const Text& text) {
  Pieces pieces;
  ExpandCodes(text, &pieces, false);
  std::string bytes;
  for (const Text& piece : pieces) bytes += piece.Str();
  return bytes;
}

TEST_F(CodedTextTest, WritesWhatItsSourceWrites) {
  const std::string long_run(70, 'x');
  struct Case {
    Parts parts;
    bool prepared;
    std::string before = "";
    bool acts = false;  // the expansion would wait for a key: not written here
  } cases[] = {
      {{"#@X02", "#@X04", "28.8 "}, true},
      {{"#@X1E", "Name", "#@x4f", " [", "#@X8C", "*", "#@X07"}, true},
      // Digits that are no colour: bold black, a white background.
      {{"#@Xz9", "a", "#@X@@", "b", "#@X:A", "c", "#@XFF", "d"}, true},
      {{"#@X07@X0A@X1E", "1:05 ", "#", "0:20"}, true},
      {{"#@X0F", "   0 9876", "#@X03"}, true, "\x1b[1"},
      {{"#@X0F", "x"}, true, "\x1b[1;"},
      // Anything but whole colours goes through the expansion.
      {{"#@X0", "8", "#@X03"}, false},
      {{"#@USERNAME@", "x"}, false},
      {{"#@X03:A", "x"}, false},
      {{"#@X0E", "mail@home"}, false},
      {{"#@X0E", "\x1b[31m"}, false},
      {{"#@X0E", "a\x01"}, false, "", true},
      {{"#\x1b[", "#@X04", "x"}, false},
      // Too long for one piece of the expansion.
      {{"#@X0F", long_run, "#@X0F@X0F@X0F", long_run, "#@X0F@X0F@X0F", long_run, "#@X0F@X0F@X0F"},
       false},
  };
  for (const Case& c : cases) {
    std::vector<PreparedColour> colours;
    colours.reserve(c.parts.size());
    CodedText coded;
    std::string source;
    for (const std::string& part : c.parts) {
      if (!part.empty() && part[0] == '#') {
        colours.emplace_back(Text(part.substr(1)));
        coded.Append(colours.back());
        source += part.substr(1);
      } else {
        coded.Append(std::string_view(part));
        source += part;
      }
    }
    SCOPED_TRACE(source);
    EXPECT_EQ(coded.Source().Str(), source);
    EXPECT_EQ(coded.Prepared(), c.prepared);
    if (c.acts) continue;
    for (const char* mode : {"ANS", "ASC"}) {
      SCOPED_TRACE(mode);
      Drop().SetGraphicsMode(mode);
      if (coded.Prepared()) {
        char bytes[CodedText::kMaxBytes];
        const int n = coded.CallerBytes(std::string(mode) == "ANS", bytes);
        EXPECT_EQ(std::string(bytes, static_cast<size_t>(n)), Expanded(coded.Source()));
      }
      ExpectSame(Run("a", c.before, [&] { DoorWrite(coded); }),
                 Run("b", c.before, [&] { DoorWrite(coded.Source()); }));
      ExpectSame(Run("c", c.before, [&] { DoorWriteLn(coded); }),
                 Run("d", c.before, [&] { DoorWriteLn(coded.Source()); }));
    }
  }
}

// A line of board pieces and caller texts written at once leaves the screen,
// the capture and the line count the pieces written one by one leave, and
// falls back to them when a piece is not prepared or a sequence is open.
TEST_F(CodedTextTest, LineOfPiecesWritesWhatThePiecesWrite) {
  struct Case {
    Parts parts;  // '#': colour, '!': a caller's text, else board characters
    std::string before = "";
  } cases[] = {
      {{"#@X02", "28.8 ", "|", "!Jo Caller\x1b[2J", "|", "#@X1E", " [", "#@X07"}},
      {{"!", "|", "#@X0F", "|", "!tab\there@X0C"}},
      {{"#@X0F", "x", "|", "!name"}, "\x1b[1;"},
      {{"#@X0", "8", "|", "!name", "|", "#@X03", "y"}},
      {{"#@USER@", "|", "!a\x7f"}},
      // Characters of several parts and a caller's text drawn as one run
      // across the last column, on the last row: the wrap scrolls.
      {{"#@X02", std::string(50, 'a'), "|", "!" + std::string(45, 'b'), "|", "c", "#@X1E",
        std::string(90, 'd'), "|", "!e", "|", "f"},
       "\x1b[25;20H"},
  };
  const PreparedColour white(Text("@X07"));
  CodedText end;
  end.Append(white);
  for (const Case& c : cases) {
    std::vector<PreparedColour> colours;
    colours.reserve(c.parts.size());
    std::vector<CodedText> pieces(1);
    std::vector<char> from_record(1, 0);
    for (const std::string& part : c.parts) {
      if (part == "|") {
        pieces.emplace_back();
        from_record.push_back(0);
      } else if (part[0] == '!') {
        pieces.back().AppendText(std::string_view(part).substr(1));
        from_record.back() = 1;
      } else if (part[0] == '#') {
        colours.emplace_back(Text(part.substr(1)));
        pieces.back().Append(colours.back());
      } else {
        pieces.back().Append(std::string_view(part));
      }
    }
    const std::vector<bool> flags(from_record.begin(), from_record.end());
    bool record[16] = {};
    for (size_t i = 0; i < flags.size(); ++i) record[i] = flags[i];
    SCOPED_TRACE(c.parts[0] + c.parts.back());
    for (const char* mode : {"ANS", "ASC"}) {
      SCOPED_TRACE(mode);
      Drop().SetGraphicsMode(mode);
      int lines_at_once = 0;
      int lines_one_by_one = 0;
      const Written at_once = Run("a", c.before, [&] {
        Session().LineCount = 0;
        DoorWriteLn(std::span<const CodedText>(pieces), std::span<const bool>(record, flags.size()),
                    end);
        lines_at_once = Session().LineCount;
      });
      const Written one_by_one = Run("b", c.before, [&] {
        Session().LineCount = 0;
        for (size_t i = 0; i < pieces.size(); ++i) {
          if (flags[i]) {
            DoorWriteText(pieces[i].Source());
          } else {
            DoorWrite(pieces[i]);
          }
        }
        DoorWriteLn(end);
        lines_one_by_one = Session().LineCount;
      });
      ExpectSame(at_once, one_by_one);
      EXPECT_EQ(lines_at_once, 1);
      EXPECT_EQ(lines_one_by_one, 1);
    }
  }
}

// Cleared, a text keeps nothing of what it held.
TEST_F(CodedTextTest, ClearedTextStartsOver) {
  const PreparedColour partial(Text("@X0"));
  const PreparedColour green(Text("@X02"));
  CodedText coded;
  coded.Append(partial);
  coded.Append(std::string_view("old"));
  coded.Clear();
  coded.Append(green);
  coded.Append('n');
  EXPECT_EQ(coded.Source().Str(), "@X02n");
  ASSERT_TRUE(coded.Prepared());
  char bytes[CodedText::kMaxBytes];
  const int n = coded.CallerBytes(true, bytes);
  EXPECT_EQ(std::string(bytes, static_cast<size_t>(n)), "\x1b[0;32;40mn");
  EXPECT_EQ(coded.CaptureCopy(79).Str(), "n");
}

// A character appended alone builds the text its one-character string
// builds: plain, a code's '@' or a control (not prepared), past the parts'
// count and past a full text.
TEST_F(CodedTextTest, OneCharacterAppendsAsItsString) {
  const PreparedColour green(Text("@X02"));
  struct Case {
    const char* name;
    std::string chars;
    int colours_between;  // a colour after every this many characters, 0: none
  } cases[] = {
      {"plain", "abc", 0},
      {"a code's @", "a@X1Fb", 0},
      {"an ESC", "a\x1B[2Jb", 0},
      {"colours between", "abcdefghijklmnop", 1},
      {"past a full text", std::string(300, 'z'), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CodedText alone, as_string;
    for (size_t i = 0; i < c.chars.size(); ++i) {
      if (c.colours_between != 0 && i % static_cast<size_t>(c.colours_between) == 0) {
        alone.Append(green);
        as_string.Append(green);
      }
      alone.Append(c.chars[i]);
      as_string.Append(std::string_view(&c.chars[i], 1));
    }
    EXPECT_EQ(alone.Source().Str(), as_string.Source().Str());
    ASSERT_EQ(alone.Prepared(), as_string.Prepared());
    EXPECT_EQ(alone.CaptureCopy(79).Str(), as_string.CaptureCopy(79).Str());
    if (!alone.Prepared()) continue;
    for (bool ansi : {true, false}) {
      char a[CodedText::kMaxBytes], b[CodedText::kMaxBytes];
      const int na = alone.CallerBytes(ansi, a), nb = as_string.CallerBytes(ansi, b);
      EXPECT_EQ(std::string(a, static_cast<size_t>(na)), std::string(b, static_cast<size_t>(nb)));
    }
  }
}

// Show gives CallerBytes' bytes and draws what Draw draws, writing no further
// than its slack past them; runs of every length up to past the slack.
TEST_F(CodedTextTest, ShowIsCallerBytesAndDraw) {
  const PreparedColour colours[] = {PreparedColour(Text("@X1F")),
                                    PreparedColour(Text("@X0E@X40@X8C")),
                                    PreparedColour(Text("@X07"))};
  CodedText coded;
  for (int run = 1; run <= 20; ++run) {
    coded.Clear();
    coded.Append(colours[run % 3]);
    coded.Append(
        std::string_view(std::string(static_cast<size_t>(run), static_cast<char>('a' + run))));
    coded.Append(colours[(run + 1) % 3]);
    coded.Append('.');
    ASSERT_TRUE(coded.Prepared()) << run;
    for (bool ansi : {true, false}) {
      SCOPED_TRACE(std::to_string(run) + (ansi ? " ANSI" : " no ANSI"));
      char want[CodedText::kMaxBytes];
      int n_want = 0;
      const Written drawn = Run("draw.cap", "", [&] {
        n_want = coded.CallerBytes(ansi, want);
        coded.Draw(ansi);
      });
      constexpr char kUntouched = '\x5A';
      std::string got(CodedText::kMaxBytes + CodedText::kShowSlack + 8, kUntouched);
      int n_got = 0;
      const Written shown = Run("show.cap", "", [&] { n_got = coded.Show(ansi, got.data()); });
      ExpectSame(shown, drawn);
      ASSERT_EQ(n_got, n_want);
      EXPECT_EQ(got.substr(0, static_cast<size_t>(n_got)),
                std::string(want, static_cast<size_t>(n_want)));
      EXPECT_EQ(
          got.substr(static_cast<size_t>(n_got + CodedText::kShowSlack)),
          std::string(got.size() - static_cast<size_t>(n_got + CodedText::kShowSlack), kUntouched));
    }
  }
}

}  // namespace
}  // namespace orv
