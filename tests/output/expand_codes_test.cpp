#include "orvane/doorkit/output/expand_codes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/core/testing.h"
#include "orvane/util/clock.h"
#include "orvane/util/strings.h"
#include "orvane/util/testing.h"
#include "tests/support/test_kit.h"

namespace orv {
namespace {

const std::string kEsc = "\x1B";

class ExpandCodesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::StartTestKit();
    Drop().SetGraphicsMode("ANS");
    Drop().SetUserName("Ada Lovelace");  // 12 characters
    Drop().SetUserLocation("Ode");
    Drop().SetDropNodeNumber(3);
    Drop().SetSecondsLeft(125);
    ClockSetManual(ClockTime{2024, 5, 6, 13, 45, 30, 0});
  }
  void TearDown() override {
    ClockReset();
    ResetKit();
  }

  static Pieces Expand(const Text& text, bool actions = true) {
    Pieces pieces;
    ExpandCodes(text, &pieces, actions);
    return pieces;
  }
  static std::string Joined(const Text& text, bool actions = true) {
    Pieces p = Expand(text, actions);
    return p[0].Str() + p[1].Str() + p[2].Str();
  }
};

struct Case {
  const char* graphics;
  std::string input;
  bool actions;
  std::string want;
};

TEST_F(ExpandCodesTest, ColourAndClearScreenCodes) {
  const Case cases[] = {
      {"ANS", "@X0F", true, kEsc + "[1;37;40m"},
      {"ANS", "@X16Hello", true, kEsc + "[0;33;44mHello"},
      {"ASC", "@X16Hello", true, "Hello"},
      {"ans", "@X16Hello", true, kEsc + "[0;33;44mHello"},  // mode compared in capitals
      {"ANS", "@x0f", true, kEsc + "[1;30;40m"},            // lower-case f is no foreground digit
      {"ANS", "@xa7", true, kEsc + "[0;37;42;5m"},          // but a lower-case background is
      {"ANS", "@XZZ", true, kEsc + "[1;30;47m"},
      {"ANS", "@XF8", true, kEsc + "[1;30;47;5m"},
      {"ANS", "ab@X1", true, "ab"},  // cut short: no colour, nothing read beyond
      {"ANS", "ab@X", true, "ab"},
      {"ANS", "@cls@", true, kEsc + "[2J"},
      {"ASC", "@CLS@x", true, "\fx"},
      {"ANS", "@CLS", true, "@CLS"},
      {"ANS", "@Cls@", false, kEsc + "[2J"},
  };
  for (const Case& c : cases) {
    Drop().SetGraphicsMode(c.graphics);
    EXPECT_EQ(Joined(c.input, c.actions), c.want) << c.graphics << " " << c.input;
  }
}

// The mode is read from the drop file's field as the field reads: any case,
// a length byte past the field's three characters reads as all three.
TEST_F(ExpandCodesTest, CallerHasAnsiFromTheModeField) {
  const struct {
    std::string field;  // length byte, then the characters
    bool ansi;
  } cases[] = {
      {std::string("\x03"
                   "ANS",
                   4),
       true},
      {std::string("\x03"
                   "aNs",
                   4),
       true},
      {std::string("\xFF"
                   "ANS",
                   4),
       true},
      {std::string("\x02"
                   "ANS",
                   4),
       false},
      {std::string("\x03"
                   "ASC",
                   4),
       false},
      {std::string("\x03"
                   "AN\0",
                   4),
       false},
      {std::string("\x00"
                   "ANS",
                   4),
       false},
  };
  for (const auto& c : cases) {
    std::memcpy(Drop().Data() + DropFileRecord::kGraphicsMode.offset, c.field.data(), 4);
    EXPECT_EQ(CallerHasAnsi(), c.ansi) << static_cast<int>(c.field[0]) << c.field.substr(1);
    EXPECT_EQ(CallerHasAnsi(), UpperCase(Drop().GraphicsMode()) == "ANS");
  }
}

TEST_F(ExpandCodesTest, ClearScreenResetsLineCount) {
  Session().LineCount = 17;
  Expand("@CLS@");
  EXPECT_EQ(Session().LineCount, 1);
}

TEST_F(ExpandCodesTest, NamedCodes) {
  Drop().SetProtocolNumber(0);
  const Case cases[] = {
      {"ANS", "@NODE@", true, "3"},
      {"ANS", "@node@", true, "3"},
      {"ANS", "@TIMELEFT@", true, "2"},  // not the time followed by LEFT
      {"ANS", "@TIME@", true, "13:45:30"},
      {"ANS", "@DATE@", true, "05-06-24"},
      {"ANS", "@USERNAMES", true, "Ada LovelaceS"},  // no closing "@"
      {"ANS", "@FOO@bar", true, "@FOO@bar"},
      {"ANS", "a@ b", true, "a@ b"},
      {"ANS", "@", true, "@"},
      {"ANS", "x@NAM", true, "x@NAM"},  // name cut short by the end
      {"ANS", "@HANGUP@", false, "@HANGUP@"},
      {"ANS", "@HANGUP@x", true, "x"},
      {"ANS", "@PAUSE@x", false, "@PAUSE@x"},
      {"ANS", "@PAUSE", false, "@PAUSE"},
      {"ANS", "@PAUSEx", false, "@PAUSExx"},  // seven characters, then x read again
      {"ANS", "@DELAY@x", false, "x"},
      {"ANS", "\x01x\x01", false, "x"},
      {"ANS", "@ENTER@", true, "\r\n"},
      {"ASC", "@UP@@DOWN@@LEFT@@RIGHT@", true,
       kEsc + "[1A" + kEsc + "[1B" + kEsc + "[1D" + kEsc + "[1C"},
      {"ANS", "@PROTOCOL@", true, "None"},
      {"ANS", "@GOTOXY:10,5@x", true, "x"},
      {"ANS", "@GOTOXY:10,5@x", false, "x"},
      {"ANS", "@GOTOXY:10@x", true, ""},  // no comma: the "@" is taken for it
      {"ANS", "@GOTOXY:", true, ""},
      {"ANS", "@GOTOXY:1", true, ""},
      {"ANS", "@MCI1@x", true, "x"},  // empty list
      {"ANS", "@MCI", true, ""},
  };
  for (const Case& c : cases) {
    Drop().SetGraphicsMode(c.graphics);
    EXPECT_EQ(Joined(c.input, c.actions), c.want) << c.input << " actions " << c.actions;
  }
}

TEST_F(ExpandCodesTest, ValuesFromTheDropFile) {
  struct ValueCase {
    void (*setup)();
    const char* input;
    const char* want;
  } cases[] = {
      {[] { Drop().SetWho1Flag(false); }, "[@WHO1@]", "[NO ]"},
      {[] { Drop().SetWho1Flag(true); }, "[@WHO1@]", "[YES]"},
      {[] { Drop().SetRatioType(4); }, "@RATIO@", "DISABLED"},
      {[] { Drop().SetRatioType(9); }, "@RATIO@", "DISABLED"},
      {[] { Drop().SetRatioType(1), Drop().SetDownloadRatio(3); }, "@RATIO@", "3"},
      {[] { Drop().SetRatioType(7); }, "[@RATIOTYPE@]", "[]"},
      {[] { Drop().SetRatioType(1); }, "@RATIOTYPE@", "FILES&BYTES"},
      {[] { Drop().SetRatioType(0); }, "@RATIOTYPE@", "NONE"},
      {[] { Drop().SetProtocolNumber(2), Config().SetProtocolName(2, "Zmodem"); }, "@PROTOCOL@",
       "Zmodem"},
      {[] { Drop().SetProtocolNumber(200); }, "[@PROTOCOL@]", "[]"},
      {[] { Drop().SetDownloadBytes(1234.6); }, "@DLBYTES@", "1235"},
      {[] { Drop().SetTotalCalls(-7); }, "@CALLS@", "-7"},
  };
  for (const ValueCase& c : cases) {
    c.setup();
    EXPECT_EQ(Joined(c.input), c.want) << c.input;
  }
}

TEST_F(ExpandCodesTest, BytesAvailable) {
  struct BytesCase {
    uint8_t type, ratio;
    double up, down;
    int32_t allowance, used;
    const char* want;
  } cases[] = {
      {1, 0, 1000, 0, 0, 0, "0"},
      {1, 0, 1000, 0, 500, 0, "0"},
      {1, 10, 1e6, 0, 5000, 0, "5000"},  // more than allowed: the allowance
      {1, 1, 100, 300, 5000, 0, "0"},    // more taken than earned
      {1, 1, 2.5, 0, 1000, 0, "2"},      // halves to the even neighbour
      {1, 1, 3.5, 0, 1000, 0, "4"},
      {4, 0, 0, 0, 100, 250, "-150"},         // the allowance left may be negative
      {1, 1, std::nan(""), 0, 1000, 0, "0"},  // garbage counts allow nothing
  };
  for (const BytesCase& c : cases) {
    Drop().SetRatioType(c.type);
    Drop().SetDownloadRatio(c.ratio);
    Drop().SetUploadBytes(c.up);
    Drop().SetDownloadBytes(c.down);
    Drop().SetDownloadAllowance(c.allowance);
    Drop().SetDownloadUsed(c.used);
    EXPECT_EQ(Joined("@BYTESAVAIL@"), c.want) << "up " << c.up << " ratio " << int(c.ratio);
  }
}

TEST_F(ExpandCodesTest, PauseCodesSwitchPagePause) {
  Session().LineCount = 9;
  EXPECT_EQ(Joined("@PAUSEON@"), "");
  EXPECT_TRUE(Session().PagePause);
  EXPECT_EQ(Session().LineCount, 0);
  Session().LineCount = 9;
  EXPECT_EQ(Joined("@pauseoff@"), "");
  EXPECT_FALSE(Session().PagePause);
  EXPECT_EQ(Session().LineCount, 0);
}

TEST_F(ExpandCodesTest, WidthSuffixes) {
  const std::string name = "Ada Lovelace";
  const Case cases[] = {
      {"ANS", "@USERNAME@:A20@|", true, name + std::string(8, ' ') + "|"},
      {"ANS", "@USERNAME@:B20@|", true, std::string(8, ' ') + name + "|"},
      {"ANS", "@USERNAME:a20@|", true, name + std::string(8, ' ') + "|"},
      {"ANS", "@USERNAME@:A5@|", true, "Ada L|"},
      {"ANS", "@USERNAME@:b5@|", true, "Ada L|"},
      {"ANS", "x@USERNAME@:B14@", true, "x  " + name},  // only the value is replaced
      {"ANS", "@LOCATION@:A5@|", true, "Ode  |"},
      {"ANS", "@TIME@:A10@|", true, "13:45:30  |"},
      {"ANS", "x:A5@", true, "x:A5@"},                           // after plain text: copied
      {"ANS", "@USERNAME@:A20", true, name + ":A20"},            // no closing "@": copied once
      {"ANS", "@USERNAME@:a123456@", true, name + ":a123456@"},  // five digits at most
      {"ANS", "@USERNAME@:b20", true, name + ":B20"},
      {"ANS", "@USERNAME@:B@x", true, name + ":Bx"},  // no digits: an error
      {"ANS", "@USERNAME@:Axy@", true, name + ":Ay@"},
      {"ANS", "@USERNAME@:A-5@|", true, "|"},  // below 0 counts as 0
      {"ANS", "@USERNAME@:B", true, name + ":B"},
      {"ANS", "@USERNAME@:", true, name + ":"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Joined(c.input, c.actions), c.want) << c.input;
  }
  // Above 255 counts as 255: the value and blanks up to one whole text.
  const std::string wide = Joined("@USERNAME@:A999@");
  EXPECT_EQ(wide, name + std::string(255 - 12, ' '));
}

TEST_F(ExpandCodesTest, DoorTexts) {
  MciTextNode second{"second", nullptr};
  MciTextNode first{"ab", &second};
  Kit().Kit->MciTextList = &first;
  const Case cases[] = {
      {"ANS", "@MCI1@", true, "ab"},         {"ANS", "@MCI2@|", true, "second|"},
      {"ANS", "@MCI9@|", true, "|"},  // beyond the list
      {"ANS", "@MCI0@|", true, "|"},         {"ANS", "@MCIx@|", true, "|"},
      {"ANS", "@MCI1:A5@|", true, "ab   |"}, {"ANS", "@MCI2@:B8@|", true, "  second|"},
  };
  for (const Case& c : cases) EXPECT_EQ(Joined(c.input, c.actions), c.want) << c.input;
  Kit().Kit->MciTextList = nullptr;
}

TEST_F(ExpandCodesTest, PieceBoundaries) {
  const std::string colour = kEsc + "[1;37;40m";  // 10 characters
  struct PieceCase {
    std::string input;
    int first_length;
    std::string second;
  } cases[] = {
      {std::string(254, 'a'), 254, ""},
      {std::string(255, 'a'), 254, "a"},
      {std::string(243, 'a') + "@X0F", 253, ""},  // a colour closes the piece at 254
      {std::string(244, 'a') + "@X0F", 244, colour},
      {std::string(244, 'a') + "@X0Fb", 244, colour + "b"},  // never back to the first
  };
  for (const PieceCase& c : cases) {
    const Pieces p = Expand(c.input);
    EXPECT_EQ(p[0].Length(), c.first_length) << c.input.size();
    EXPECT_EQ(p[1].Str(), c.second) << c.input.size();
    EXPECT_TRUE(p[2].Empty());
  }
}

TEST_F(ExpandCodesTest, TwentyColourCodesSpillInOrder) {
  std::string input, want;
  for (int i = 0; i < 20; ++i) {
    input += "@X1Eword" + std::to_string(i % 10) + " ";
    want += kEsc + "[1;33;44mword" + std::to_string(i % 10) + " ";
  }
  ASSERT_EQ(input.size(), 200u);
  const Pieces p = Expand(input);
  EXPECT_LE(p[0].Length(), 254);
  EXPECT_FALSE(p[1].Empty());
  EXPECT_EQ(p[0].Str() + p[1].Str() + p[2].Str(), want);
  // The first piece closes at a whole item, never inside a sequence.
  const std::string first = p[0].Str();
  const size_t last_sequence = first.rfind(kEsc);
  ASSERT_NE(last_sequence, std::string::npos);
  EXPECT_GE(first.size() - last_sequence, 10u);
}

TEST_F(ExpandCodesTest, ThirdPieceCutsWhatDoesNotFit) {
  MciTextNode full{Text(std::string(255, 'z')), nullptr};
  Kit().Kit->MciTextList = &full;
  const Pieces p = Expand("@MCI1@@MCI1@@MCI1@@MCI1@");
  // A whole text never fits the first two pieces' limit: it lands in the third.
  EXPECT_TRUE(p[0].Empty());
  EXPECT_TRUE(p[1].Empty());
  EXPECT_EQ(p[2].Str(), std::string(255, 'z'));
  Kit().Kit->MciTextList = nullptr;
}

// Plain stretches are looked through many characters at a time: a code is
// found wherever it falls in them, and expands as it does on its own.
TEST_F(ExpandCodesTest, CodesAreFoundAtEveryPlaceOfALongText) {
  const struct {
    std::string code;
    std::string want;
  } codes[] = {
      {"@X1F", kEsc + "[1;37;44m"},
      {"@USERNAME@", "Ada Lovelace"},
      {"@username@", "Ada Lovelace"},
      {"@TIMELEFT@", "2"},  // not TIME followed by "LEFT@"
      {"@NODE@", "3"},
      {"@NOCODE@", "@NOCODE@"},                // no name: the "@" is text
      {"@USERNAME@:A15@", "Ada Lovelace   "},  // a suffix right after a code
      {"@USERNAME@:B3@", "Ada"},
      {":x", ":x"},  // no suffix letter: plain
      {"\x01", ""},  // the prompt key, with no actions
      {"@", "@"},
  };
  for (const auto& c : codes) {
    for (size_t before = 0; before <= 40; ++before) {
      const std::string head(before, 'a'), tail(48 - before, 'b');
      EXPECT_EQ(Joined(Text(head + c.code + tail), false), head + c.want + tail)
          << c.code << " after " << before << " characters";
    }
  }
}

TEST_F(ExpandCodesTest, HostileTextsStayInBounds) {
  // Every prefix of a text full of codes, so each code is cut short somewhere.
  const std::string codes =
      "@X1@x@CLS@GOTOXY:12,@MCI@USERNAME@:A@:B99999@TIME:b3@PAUSE@X0@cls@GOTOXY:";
  for (size_t n = 0; n <= codes.size(); ++n) {
    const Pieces p = Expand(Text(codes.substr(0, n)), false);
    for (const Text& piece : p) EXPECT_LE(piece.Length(), 255);
  }
  std::string all_bytes;
  for (int i = 0; i < 255; ++i) all_bytes += static_cast<char>(i + 1);
  const Pieces p = Expand(Text(all_bytes), false);
  EXPECT_GT(p[0].Length() + p[1].Length(), 0);
}

}  // namespace
}  // namespace orv
