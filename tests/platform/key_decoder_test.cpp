/*
 * Checks how terminal bytes become PC keys: a plain key is one byte, an extended key a zero byte
 * and a scan code. The tables give each case a new decoder, feed it the bytes in one call, flush
 * it if the case asks for that, and compare the whole output. The tests after them cover what a
 * single case cannot: sequences split over several feeds, long input, a flush with nothing
 * pending, and the Alt scan codes by themselves.
 */
#include "orvane/platform/console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>

namespace orv {
namespace {

// Built from a list of two characters because a literal that starts with a zero byte would convert
// to an empty string. Codes above 127, such as 133 for F11, keep their byte value in the cast.
std::string Ext(int code) {
  return std::string{'\0', static_cast<char>(code)};
}

// The tables fill this by position, so the order of the fields matters, and a case that sets
// f11_is_shift_f1 has to spell out flush as well.
struct Case {
  // Becomes part of the test's name, so it must be unique within its table and made of letters and
  // digits.
  const char* name;
  std::string bytes;
  std::string keys;
  bool flush = false;            // the short wait passes after the bytes
  bool f11_is_shift_f1 = false;  // Linux console / rxvt numbering
};

// A new decoder each time keeps an unfinished sequence from leaking into the next case. Without
// the flush such a sequence stays inside: a lone ESC gives nothing, and with the flush it gives
// ESC.
std::string Decode(const Case& c) {
  KeyDecoder decoder(c.f11_is_shift_f1);
  std::string out;
  decoder.Feed(c.bytes, &out);
  if (c.flush) decoder.Flush(&out);
  return out;
}

class KeyDecoderTable : public ::testing::TestWithParam<Case> {};

TEST_P(KeyDecoderTable, GivesThePcKeys) {
  const Case& c = GetParam();
  EXPECT_EQ(Decode(c), c.keys);
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

// UTF-8 is turned into the PC character set: C3 A9 becomes 82h and E2 95 90 becomes CDh. The euro
// sign has no place there and is dropped without harming the a behind it. The smiling face does
// have one, but its code is 1, which would read as Ctrl-A, so it is dropped too.
INSTANTIATE_TEST_SUITE_P(OrdinaryKeys, KeyDecoderTable,
                         ::testing::Values(Case{"Letters", "aZ1 ", "aZ1 "},
                                           Case{"Enter", "\r", "\r"},
                                           Case{"BackspaceAsDel", "\x7f", "\b"},
                                           Case{"BackspaceAsCtrlH", "\b", "\b"},
                                           Case{"CtrlCIsAKey", "\x03", "\x03"},
                                           Case{"CtrlAtIsExtended", std::string("\0", 1), Ext(3)},
                                           Case{"Utf8Letter", "\xc3\xa9", "\x82"},
                                           Case{"Utf8BoxDrawing", "\xe2\x95\x90", "\xcd"},
                                           Case{"Utf8WithoutGlyphDropped",
                                                "\xe2\x82\xac"
                                                "a",
                                                "a"},
                                           Case{"Utf8GlyphOfControlDropped", "\xe2\x98\xba", ""}),
                         CaseName);

// ESC may be a key or the start of a sequence, and only the wait decides. ESC O then turns out to
// be Alt-O, code 24, while ESC [ gives nothing, as there is no Alt code for the bracket. A control
// key right after ESC settles it without a wait.
INSTANTIATE_TEST_SUITE_P(Escape, KeyDecoderTable,
                         ::testing::Values(Case{"LoneEscWaits", "\x1b", ""},
                                           Case{"LoneEscAfterWait", "\x1b", "\x1b", true},
                                           Case{"TwoEscAfterWait", "\x1b\x1b", "\x1b\x1b", true},
                                           Case{"EscThenControlKey", "\x1b\r", "\x1b\r"},
                                           Case{"EscBracketAloneDropped", "\x1b[", "", true},
                                           Case{"EscOAloneIsAltO", "\x1bO", Ext(24), true}),
                         CaseName);

// F1 to F10 are 59 to 68, with Shift 84 to 93, with Ctrl 94 to 103, and with Alt from 104. The
// second parameter is 1 plus a sum of Shift 1, Alt 2 and Ctrl 4: 6 means Shift and Ctrl, and Ctrl
// wins. The numbers before the tilde have gaps, F5 being 15 and F6 17. The same 23~ is F11 or
// Shift-F1, depending on f11_is_shift_f1.
INSTANTIATE_TEST_SUITE_P(
    FunctionKeys, KeyDecoderTable,
    ::testing::Values(
        Case{"F1Xterm", "\x1bOP", Ext(59)}, Case{"F4Xterm", "\x1bOS", Ext(62)},
        Case{"F1Rxvt", "\x1b[11~", Ext(59)}, Case{"F1Linux", "\x1b[[A", Ext(59)},
        Case{"F5Linux", "\x1b[[E", Ext(63)}, Case{"F5", "\x1b[15~", Ext(63)},
        Case{"F6", "\x1b[17~", Ext(64)}, Case{"F7", "\x1b[18~", Ext(65)},
        Case{"F10", "\x1b[21~", Ext(68)}, Case{"ShiftF1", "\x1b[1;2P", Ext(84)},
        Case{"ShiftF1OldXterm", "\x1bO2P", Ext(84)}, Case{"ShiftF5", "\x1b[15;2~", Ext(88)},
        Case{"ShiftF10", "\x1b[21;2~", Ext(93)}, Case{"CtrlF1", "\x1b[1;5P", Ext(94)},
        Case{"CtrlF10", "\x1b[21;5~", Ext(103)}, Case{"AltF1", "\x1b[1;3P", Ext(104)},
        Case{"AltF1ByEsc", "\x1b\x1bOP", Ext(104)}, Case{"CtrlShiftF1IsCtrl", "\x1b[1;6P", Ext(94)},
        Case{"F13IsShiftF3", "\x1b[25~", Ext(86)}, Case{"F20IsShiftF10", "\x1b[34~", Ext(93)},
        Case{"F11Xterm", "\x1b[23~", Ext(133)},
        Case{"ShiftF1Linux", "\x1b[23~", Ext(84), false, true},
        Case{"ShiftF2Linux", "\x1b[24~", Ext(85), false, true},
        Case{"CtrlF1Rxvt", "\x1b[11^", Ext(94)}, Case{"ShiftF1Rxvt", "\x1b[23$", Ext(135)}),
    CaseName);

// Alt arrives as ESC before the key, as the key with its high bit set, or as a numbered sequence
// with modifier 3. The high-bit form collides with UTF-8: E3h is c plus 80h but also starts a
// three-byte character. The a behind it cannot continue one, so the result is Alt-C and then a.
// Some literals are split because a hex digit after \x1b would join the escape.
INSTANTIATE_TEST_SUITE_P(
    AltKeys, KeyDecoderTable,
    ::testing::Values(Case{"AltQ", "\x1bq", Ext(16)}, Case{"AltXUpper", "\x1bX", Ext(45)},
                      Case{"AltH", "\x1bh", Ext(35)}, Case{"AltL", "\x1bl", Ext(38)},
                      Case{"AltI", "\x1bi", Ext(23)}, Case{"AltM", "\x1bm", Ext(50)},
                      Case{"AltC",
                           "\x1b"
                           "c",
                           Ext(46)},
                      Case{"AltV", "\x1bv", Ext(47)},
                      Case{"AltA",
                           "\x1b"
                           "a",
                           Ext(30)},
                      Case{"AltF",
                           "\x1b"
                           "f",
                           Ext(33)},
                      Case{"AltG", "\x1bg", Ext(34)}, Case{"AltS", "\x1bS", Ext(31)},
                      Case{"Alt1",
                           "\x1b"
                           "1",
                           Ext(120)},
                      Case{"Alt9",
                           "\x1b"
                           "9",
                           Ext(128)},
                      Case{"Alt0",
                           "\x1b"
                           "0",
                           Ext(129)},
                      Case{"AltPunctuationDropped", "\x1b;", ""},
                      Case{"MetaXAfterWait", "\xf8", Ext(45), true},
                      Case{"MetaXBeforeKey", "\xf8q", Ext(45) + "q"},
                      Case{"MetaCBeforeKey",
                           "\xe3"
                           "a",
                           Ext(46) + "a"},
                      Case{"MetaA", "\xc1", Ext(30)}, Case{"Meta1", "\xb1", Ext(120)},
                      Case{"Meta0", "\xb0", Ext(129)}, Case{"MetaPunctuationDropped", "\xbb", ""},
                      Case{"CsiUAltX", "\x1b[120;3u", Ext(45)},
                      Case{"ModifyOtherKeysAltX", "\x1b[27;3;120~", Ext(45)},
                      Case{"CsiUCtrlC", "\x1b[99;5u", "\x03"}),
    CaseName);

// Terminals send the same key in several forms, and these must agree: Home comes as CSI H, CSI 1~
// or SS3 H and is 71 each time. Shift does not change PgUp, while Ctrl and Alt give Up codes of
// its own, 141 and 152. Keypad keys in application mode come out as ordinary characters.
INSTANTIATE_TEST_SUITE_P(
    CursorKeys, KeyDecoderTable,
    ::testing::Values(Case{"Up", "\x1b[A", Ext(72)}, Case{"Down", "\x1b[B", Ext(80)},
                      Case{"Right", "\x1b[C", Ext(77)}, Case{"Left", "\x1b[D", Ext(75)},
                      Case{"UpSs3", "\x1bOA", Ext(72)}, Case{"LeftSs3", "\x1bOD", Ext(75)},
                      Case{"UpEightBitCsi",
                           "\x9b"
                           "A",
                           Ext(72)},
                      Case{"PgUp", "\x1b[5~", Ext(73)}, Case{"PgDn", "\x1b[6~", Ext(81)},
                      Case{"HomeCsi", "\x1b[H", Ext(71)}, Case{"HomeTilde", "\x1b[1~", Ext(71)},
                      Case{"HomeSs3", "\x1bOH", Ext(71)}, Case{"EndCsi", "\x1b[F", Ext(79)},
                      Case{"EndTilde", "\x1b[4~", Ext(79)}, Case{"Ins", "\x1b[2~", Ext(82)},
                      Case{"Del", "\x1b[3~", Ext(83)},
                      Case{"ShiftPgUpIsPgUp", "\x1b[5;2~", Ext(73)},
                      Case{"CtrlUp", "\x1b[1;5A", Ext(141)},
                      Case{"AltUpByEsc", "\x1b\x1b[A", Ext(152)},
                      Case{"ShiftTab", "\x1b[Z", Ext(15)}, Case{"KeypadEnter", "\x1bOM", "\r"},
                      Case{"KeypadDigit", "\x1bOp", "0"}),
    CaseName);

// Whatever the terminal sends that we do not know goes whole, and the key
// after it is not harmed.
INSTANTIATE_TEST_SUITE_P(
    Unknown, KeyDecoderTable,
    ::testing::Values(
        Case{"UnknownTilde", "\x1b[99~x", "x"}, Case{"DeviceAttributes", "\x1b[?1;2cx", "x"},
        Case{"CursorReport", "\x1b[12;40Rx", "x"}, Case{"SgrMouse", "\x1b[<0;10;5Mx", "x"},
        Case{"FocusIn", "\x1b[Ix", "x"}, Case{"TooManyParams", "\x1b[1;2;3;4;5Ax", "x"},
        Case{"Intermediate", "\x1b[1 qx", "x"}, Case{"ControlInside", "\x1b[1\rx", "x"},
        Case{"EscRestarts", "\x1b[1\x1b[B", Ext(80)},
        Case{"OverlongParams", "\x1b[" + std::string(200, '1') + "~x", "x"},
        Case{"UnknownSs3", "\x1bO~x", "x"}, Case{"UnknownLinuxBracket", "\x1b[[Zx", "x"},
        Case{"Utf8CutShort", "\xe2\x95x", "x"}),
    CaseName);

// A read from the terminal can end anywhere, so the state has to survive between feeds. Pending is
// what tells a caller that a started sequence is still waiting.
TEST(KeyDecoder, SequenceSplitAcrossReadsIsOneKey) {
  KeyDecoder decoder;
  std::string out;
  decoder.Feed("\x1b[", &out);
  EXPECT_TRUE(decoder.Pending());
  decoder.Feed("1;", &out);
  decoder.Feed("2P", &out);
  EXPECT_FALSE(decoder.Pending());
  EXPECT_EQ(out, Ext(84));
}

TEST(KeyDecoder, FloodComesOutInOrder) {
  KeyDecoder decoder;
  std::string in, want, out;
  // A round adds 6 bytes, a letter, Up and Alt-X, and expects 5 back: 1 + 2 + 2. Over 2000 rounds
  // that is 12000 bytes in one Feed, so a lost, doubled or swapped key anywhere shows up.
  for (int i = 0; i < 2000; ++i) {
    const char c = static_cast<char>('a' + i % 26);
    in += c;
    want += c;
    in +=
        "\x1b[A\x1b"
        "x";
    want += Ext(72) + Ext(45);
  }
  decoder.Feed(in, &out);
  EXPECT_EQ(out, want);
}

// Letters leave nothing behind in the decoder, so a flush after them must not repeat the last one
// or add an ESC.
TEST(KeyDecoder, FlushOnNothingPendingGivesNothing) {
  KeyDecoder decoder;
  std::string out;
  decoder.Feed("ab", &out);
  decoder.Flush(&out);
  EXPECT_EQ(out, "ab");
}

TEST(AltScanCode, EveryLetterAndDigit) {
  const std::string letters = "qwertyuiopasdfghjklzxcvbnm";
  // Scan codes follow the rows of the keyboard, not the alphabet: q to p are 16 to 25, a to l 30
  // to 38, z to m 44 to 50. The letters above stand in the same order, so one index serves both
  // lists.
  const int codes[] = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 30, 31, 32,
                       33, 34, 35, 36, 37, 38, 44, 45, 46, 47, 48, 49, 50};
  for (size_t i = 0; i < letters.size(); ++i) {
    EXPECT_EQ(AltScanCode(letters[i]), codes[i]) << letters[i];
    // Shift makes no difference to the code: q and Q are both 16.
    EXPECT_EQ(AltScanCode(static_cast<char>(letters[i] - 'a' + 'A')), codes[i]) << letters[i];
  }
  for (char d = '1'; d <= '9'; ++d) EXPECT_EQ(AltScanCode(d), 120 + (d - '1'));
  // 0 comes after 9 on the keyboard, so it continues the run at 129 instead of preceding 1 at 119.
  EXPECT_EQ(AltScanCode('0'), 129);
  // 0 means that the character has no Alt code.
  EXPECT_EQ(AltScanCode('['), 0);
  EXPECT_EQ(AltScanCode('\0'), 0);
}

}  // namespace
}  // namespace orv
