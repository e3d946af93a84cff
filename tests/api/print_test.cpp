// Print's pieces: where door text may be cut, how a format splits into door
// text and caller text, and what reaches the local screen.
#include "orvane/door/print.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/output/expand_codes.h"
#include "orvane/door/session_end.h"
#include "tests/support/local_screen_fixture.h"
#include "tests/support/process_runner.h"
#include "orvane/door/testing.h"

// A door's own type whose formatting prints: a Print inside a Print.
struct PrintsWhenFormatted {};

template <>
struct fmt::formatter<PrintsWhenFormatted> : fmt::formatter<std::string_view> {
  auto format(PrintsWhenFormatted, fmt::format_context& ctx) const -> decltype(ctx.out()) {
    orv::print::Print("@X0C[inner {}]", 1);
    return fmt::formatter<std::string_view>::format("x", ctx);
  }
};

namespace orv {
namespace {

using print::Segment;

// Copies the pieces into strings so that a whole result can be compared with a list in one step.
std::vector<std::string> Cut(std::string_view text, size_t most) {
  std::vector<std::string> out;
  for (std::string_view piece : print::DoorTextPieces(text, most)) out.emplace_back(piece);
  return out;
}

// A code that no longer fits moves whole to the next piece: with a limit of 4, "ab" plus "@X0E"
// would be 6 characters, so the cut falls before the "@". A code longer than the limit still goes
// out in one piece, as "@CLS@" does at 3, so the limit binds plain text only. A suffix such as
// ":A20@" belongs to the code before it.
TEST(DoorTextPieces, CutsOnlyBetweenWholeCodes) {
  const struct {
    const char* text;
    size_t most;
    std::vector<std::string> pieces;
  } cases[] = {
      {"", 10, {}},
      {"short", 255, {"short"}},
      {"abcdef", 4, {"abcd", "ef"}},
      {"ab@X0Ecd", 4, {"ab", "@X0E", "cd"}},
      {"ab@x0ecd", 5, {"ab", "@x0ec", "d"}},
      {"@CLS@x", 3, {"@CLS@", "x"}},
      {"@cls@xy", 6, {"@cls@x", "y"}},
      {"a@USERNAME@:A20@b", 5, {"a", "@USERNAME@:A20@", "b"}},
      {"a@NAME:B12@b", 4, {"a", "@NAME:B12@", "b"}},
      {"z@GOTOXY:10,5@z", 4, {"z", "@GOTOXY:10,5@", "z"}},
      {"x:A5@y", 3, {"x", ":A5@", "y"}},
      {"x:Zy", 2, {"x:", "Zy"}},
      // An "@" that starts no code is one character like any other.
      {"a@ b@ c", 2, {"a@", " b", "@ ", "c"}},
      // A colour code cut short by the end of the text stays whole.
      {"ab@X0", 3, {"ab", "@X0"}},
      {"ab@", 2, {"ab", "@"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cut(c.text, c.most), c.pieces) << c.text << " / " << c.most;
  }
}

TEST(DoorTextPieces, LongTextsGoInPiecesOfAtMost255) {
  std::string text;
  // Each round adds 9 characters, a 4-character code and "word ". After 28 rounds a piece holds
  // 252, and the next code would make it 256, so the cut falls right before that code.
  for (int i = 0; i < 200; ++i) text += "@X0" + std::string(1, "ABCDEF"[i % 6]) + "word ";
  const std::vector<std::string> pieces = Cut(text, 255);
  ASSERT_GT(pieces.size(), 1u);
  std::string joined;
  for (const std::string& p : pieces) {
    EXPECT_LE(p.size(), 255u);
    // Every piece starts at a code here: the cuts fall between two of them.
    EXPECT_EQ(p.substr(0, 3), "@X0") << p;
    joined += p;
  }
  EXPECT_EQ(joined, text);
}

// Caller text has no codes to keep whole, so it is cut by length alone: 600 is 255 + 255 + 90. An
// empty text gives no piece at all, not one empty piece.
TEST(CallerTextPieces, AnyLengthInPiecesOf255) {
  const std::string text(600, 'x');
  const std::vector<std::string_view> pieces = print::CallerTextPieces(text);
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0].size(), 255u);
  EXPECT_EQ(pieces[1].size(), 255u);
  EXPECT_EQ(pieces[2].size(), 90u);
  EXPECT_TRUE(print::CallerTextPieces("").empty());
}

// Expanding the pieces one after the other gives what the whole text gives.
class PiecesExpandAsTheWhole : public test::LocalScreenTest {};

TEST_F(PiecesExpandAsTheWhole, ForColoursNamesAndSuffixes) {
  Drop().SetGraphicsMode("ANS");
  Drop().SetUserName("Ada Byron");
  Drop().SetUserLocation("London");
  const char* texts[] = {
      "@X0EHello @USERNAME@, of @LOCATION:A3@ and @NAME@:B12@ again @X1Fblue@X07.",
      "@CLS@@X0Fa@X0Eb@X0Dc@X0Cd@X0Be @NAME @LOCATION :A4@ x:y @ @@ end",
  };
  for (const char* text : texts) {
    // The limit 3 is shorter than a colour code, so codes overrun it, while 255 takes either text
    // in one piece.
    for (size_t most : {3, 5, 8, 13, 255}) {
      Pieces whole;
      ExpandCodes(Text(text), &whole, false);
      std::string expected;
      // The expanded parts are joined before comparing, since the two ways may divide the same
      // output differently.
      for (const Text& p : whole) expected += p.Str();
      std::string got;
      for (std::string_view piece : print::DoorTextPieces(text, most)) {
        Pieces part;
        ExpandCodes(Text(piece), &part, false);
        for (const Text& p : part) got += p.Str();
      }
      EXPECT_EQ(got, expected) << text << " / " << most;
    }
  }
}

// Passes the same arguments twice in the same order, once plain and once wrapped in CallerArg. The
// wrapped temporaries last until the end of the return expression, so they outlive the call that
// reads them. Taking a plain string_view skips the compile-time format check, which lets a test
// pass a bad format at run time.
std::vector<Segment> Format(fmt::string_view format, const auto&... args) {
  return print::FormatSegments(
      format, fmt::make_format_args(args...),
      fmt::make_format_args(print::CallerArg<std::remove_cvref_t<decltype(args)>>{args}...));
}

// The flag in a Segment is true for text that came from an argument. Neighbouring arguments stay
// separate segments, as "1" and "2" do, and doubled braces count as door text.
TEST(FormatSegments, TheFormatIsDoorTextAndEachArgumentCallerText) {
  EXPECT_EQ(Format("Hello, {}!", "@HANGUP@"),
            (std::vector<Segment>{{false, "Hello, "}, {true, "@HANGUP@"}, {false, "!"}}));
  EXPECT_EQ(Format("{}{}", 1, 2), (std::vector<Segment>{{true, "1"}, {true, "2"}}));
  EXPECT_EQ(Format("no fields"), (std::vector<Segment>{{false, "no fields"}}));
  // A number next to a colour code's start is still not a code.
  EXPECT_EQ(Format("@X{:02X}", 14), (std::vector<Segment>{{false, "@X"}, {true, "0E"}}));
  // An empty argument leaves nothing of its own.
  EXPECT_EQ(Format("a{}b", ""), (std::vector<Segment>{{false, "a"}, {false, "b"}}));
  EXPECT_EQ(Format("{{}}{}", Text("kit")), (std::vector<Segment>{{false, "{}"}, {true, "kit"}}));
}

// Padding made by a field's spec belongs to the argument's segment, so "{:>5}" with "ab" gives
// caller text of five characters. In "{:{}}" the 4 is used up as the width. Only the first segment
// is compared, so the "|" after "{:<4}" goes unchecked.
TEST(FormatSegments, FormatSpecsAsFmtHasThem) {
  const struct {
    std::vector<Segment> got;
    std::string field;
  } cases[] = {
      {Format("{:>5}", "ab"), "   ab"},
      {Format("{:<4}|", "ab"), "ab  "},
      {Format("{:{}}", "ab", 4), "ab  "},
      {Format("{:.2f}", 3.14159), "3.14"},
      {Format("{:5d}", 42), "   42"},
      {Format("{1}", "first", "second"), "second"},
      {Format("{:*^7}", std::string("x")), "***x***"},
  };
  for (const auto& c : cases) {
    ASSERT_FALSE(c.got.empty());
    EXPECT_TRUE(c.got[0].caller);
    EXPECT_EQ(c.got[0].text, c.field);
  }
}

TEST(FormatSegments, ABadFormatAtRunTimeThrowsFormatError) {
  // In order: an unclosed field, a number's type for a text, an index past the one argument, an
  // unknown type and a lone closing brace.
  for (const char* bad : {"{", "{:d}", "{2}", "{:q}", "}"}) {
    EXPECT_THROW(Format(bad, "text"), fmt::format_error) << bad;
  }
}

class PrintOnScreen : public test::LocalScreenTest {
 protected:
  // The prompt line outlives a Print call, so print's state is reset before and after each test to
  // keep one test's text out of the next. The base fixture is set up first and torn down last.
  void SetUp() override {
    LocalScreenTest::SetUp();
    Drop().SetGraphicsMode("ANS");
    Drop().SetLocalSession(true);
    session_end::ResetForTests();
    print::ResetForTests();
  }
  void TearDown() override {
    print::ResetForTests();
    LocalScreenTest::TearDown();
  }
};

TEST_F(PrintOnScreen, CodesOfTheFormatActAndArgumentsShowAsTyped) {
  print::Print("@X0EHi {}, {}!", "@X0C@CLS@", 7);
  // The text is 16 characters long; the two blanks after it show that nothing more was drawn.
  EXPECT_EQ(Cells(1, 1, 18), "Hi @X0C@CLS@, 7!  ");
  // The caller's text is drawn in the colour the door set before it.
  EXPECT_EQ(Screen().AttrAt(1, 1), 0x0E);
  // Column 4 holds the argument's first "@", right after "Hi ". Had its "@X0C" acted as a code,
  // neither that character nor this colour would be here.
  EXPECT_EQ(Screen().AttrAt(4, 1), 0x0E);
}

TEST_F(PrintOnScreen, ControlCharactersOfAnArgumentShowAsQuestionMarks) {
  // ESC, CR and LF each become one "?", so "[2J" is left as plain characters and the text stays on
  // one row.
  print::Print("[{}]", std::string("a\x1b[2Jb\r\nc"));
  EXPECT_EQ(Cells(1, 1, 12), "[a?[2Jb??c] ");
}

TEST_F(PrintOnScreen, ATextLongerThan255GoesOutWhole) {
  // Ten rounds of 84 characters make 840, well over one piece. The codes take up no cells, so the
  // 80 letters of each round fill one row without a line end.
  std::string text;
  // Each row a colour code and 80 letters: a full screen row.
  for (int i = 0; i < 10; ++i) text += "@X0A" + std::string(80, static_cast<char>('a' + i));
  print::WriteDoorText(text);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(Cells(i + 1, 1, 80), std::string(80, static_cast<char>('a' + i))) << i;
  }
}

TEST_F(PrintOnScreen, ABadFormatSendsATextAndLogsALine) {
  test::TempDir dir;
  Drop().SetLocalSession(false);
  Drop().SetDropNodeNumber(1);
  Config().SetLogPath(Text(dir.Path()));
  print::Print("{:d} minutes", "ten");
  // The replacement is 12 characters long, and the two blanks show that " minutes" was dropped
  // with the rest of the format.
  EXPECT_EQ(Cells(1, 1, 14), "{bad format}  ");
  EXPECT_NE(test::ReadFile(dir / "LOG1.TXT").find("Print: bad format"), std::string::npos);
}

TEST_F(PrintOnScreen, ThePromptLineIsWhatFollowsTheLastLineEnd) {
  print::Print("Menu\r\n@X0EYour choice, {}: ", "Ada@HANGUP@\x01");
  // The door's own colour code is kept, but each "@" and the control byte of the argument become
  // "?", so the stored line holds no code that came from the caller.
  EXPECT_EQ(print::PromptLine(), "@X0EYour choice, Ada?HANGUP??: ");
  // A line end sent as raw text also empties the prompt line.
  print::WriteRawText("\r\n");
  EXPECT_EQ(print::PromptLine(), "");
}

// A format of colours and plain characters only goes out as one text: the
// prompt line, the screen and the colours are what the codes read one by one
// leave.
TEST_F(PrintOnScreen, APlainFormatLeavesWhatTheCodesReadOneByOneLeave) {
  print::Print("@X0EYour choice, {}: ", "Ada@HANGUP@\x01");
  EXPECT_EQ(print::PromptLine(), "@X0EYour choice, Ada?HANGUP??: ");
  EXPECT_EQ(Cells(1, 1, 30), "Your choice, Ada@HANGUP@?:    ");
  EXPECT_EQ(Screen().AttrAt(1, 1), 0x0E);
  print::PrintLine("@X1F{:>4}|{:<3}|", 7, "x");
  EXPECT_EQ(print::PromptLine(), "");
  EXPECT_EQ(Cells(1, 28, 10), "   7|x  | ");
  EXPECT_EQ(Screen().AttrAt(28, 1), 0x1F);
  EXPECT_EQ(Screen().CursorRow(), 2);
  EXPECT_EQ(Screen().CursorColumn(), 1);
}

TEST_F(PrintOnScreen, APrintWhileAnArgumentIsFormattedGoesOutFirst) {
  for (int i = 0; i < 2; ++i) print::PrintLine("@X0Aa{}b", PrintsWhenFormatted{});
  EXPECT_EQ(Cells(1, 1, 12), "[inner 1]axb");
  EXPECT_EQ(Cells(2, 1, 12), "[inner 1]axb");
  EXPECT_EQ(Screen().AttrAt(1, 1), 0x0C);
  EXPECT_EQ(Screen().AttrAt(10, 1), 0x0A);
  EXPECT_EQ(print::PromptLine(), "");
}

}  // namespace
}  // namespace orv
