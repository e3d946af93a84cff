/*
 * Runs the string, number, time, clock, file lookup and rounding helpers on fixed inputs and
 * compares the results with literal answers or with a second way of computing them. The in-place
 * text functions are held to what joining separate texts gives, and the rounding functions to the
 * standard maths library. The clock, the environment and the rounding mode belong to the whole
 * process, so a test that changes one puts it back at its end. File tests work in a temporary tree
 * named after the process id.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "orvane/util/dos_path.h"
#include "orvane/util/file_exists.h"
#include "orvane/util/numbers.h"
#include "orvane/util/strings.h"
#include "orvane/util/testing.h"
#include "orvane/util/time_text.h"

namespace orv {
namespace {

// One backslash at most is taken off, so a doubled one leaves one behind and a lone one leaves an
// empty text.
TEST(Strings, StripTrailingBackslash) {
  EXPECT_EQ(StripTrailingBackslash("C:\\ORVANE\\").Str(), "C:\\ORVANE");
  EXPECT_EQ(StripTrailingBackslash("C:\\ORVANE\\\\").Str(), "C:\\ORVANE\\");
  EXPECT_EQ(StripTrailingBackslash("C:\\ORVANE").Str(), "C:\\ORVANE");
  EXPECT_EQ(StripTrailingBackslash("\\").Str(), "");
}

TEST(Strings, UpperCaseTouchesOnlyAsciiLetters) {
  EXPECT_EQ(UpperCase("abz AZ 09 \x84\xE1").Str(), "ABZ AZ 09 \x84\xE1");
}

// The width cuts a longer text whether or not padding is asked for: 20 letters at width 16 end at
// "p". The flag only decides whether a shorter text is filled with spaces on the right.
TEST(Strings, PadCut) {
  struct Case {
    const char* text;
    int width;
    bool pad;
    const char* want;
  } cases[] = {
      {"abcdefghijklmnopqrst", 16, true, "abcdefghijklmnop"},
      {"abc", 5, true, "abc  "},
      {"abc", 5, false, "abc"},
      {"abc", 0, true, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PadCut(c.text, c.width, c.pad).Str(), c.want) << c.text;
}

// Only spaces part words, and a run of them counts as one gap, so a tab or an equals sign stays
// inside its word. Number 0 gives the first word just as 1 does, and a number past the last word
// gives an empty text.
TEST(Strings, NthWord) {
  struct Case {
    const char* text;
    int n;
    const char* want;
  } cases[] = {
      {"COLOR3 = @X0F", 1, "COLOR3"}, {"COLOR3 = @X0F", 2, "="},  {"COLOR3 = @X0F", 3, "@X0F"},
      {"   a    b  ", 2, "b"},         {"", 1, ""},                {"", 5, ""},
      {"KEY", 3, ""},                  {"KEY", 0, "KEY"},          {"a\tb c", 1, "a\tb"},
      {"KEY=VALUE", 3, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(NthWord(c.text, c.n).Str(), c.want) << c.text << " " << c.n;
}

// Leading spaces are accepted, but a trailing one makes the whole text an error, which reads as 0.
// A value that fits 32 bits is then reduced to its low 16 as a signed number: 65537 is $10001 and
// gives 1, 32768 is $8000 and gives -32768. 99999999999 is beyond 32 bits and gives 0, although
// its low 16 bits are not zero.
TEST(Numbers, TextToInt) {
  struct Case {
    const char* text;
    int want;
  } cases[] = {
      {" 42", 42},    {"42 ", 0},     {"QUICK", 0},  {"", 0},         {"   ", 0},
      {"-", 0},       {"+7", 7},      {"-12", -12},  {"$1F", 31},     {"$ff", 255},
      {"-$10", -16},  {"07", 7},      {"65536", 0},  {"65537", 1},    {"32768", -32768},
      {"2147483648", 0},              {"99999999999", 0},             {"1e3", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(TextToInt(c.text), c.want) << c.text;
}

// The width is a minimum that pads on the left and never cuts, so -12 at width 2 keeps its three
// characters. Reals are rounded with halves away from zero, and -0.2 comes out without a minus
// sign.
TEST(Numbers, IntLongRealTexts) {
  EXPECT_EQ(IntToText(7, 3).Str(), "  7");
  EXPECT_EQ(IntToText(-12, 2).Str(), "-12");
  EXPECT_EQ(IntToText(5, 0).Str(), "5");
  EXPECT_EQ(IntToText(5, 1).Str(), "5");
  // The lowest 32-bit value is written as a subtraction because 2147483648 by itself does not fit
  // an int.
  EXPECT_EQ(LongToText(-2147483647 - 1, 0).Str(), "-2147483648");
  EXPECT_EQ(RealToText(2.5, 0).Str(), "3");
  EXPECT_EQ(RealToText(-2.5, 0).Str(), "-3");
  EXPECT_EQ(RealToText(1234567.4, 9).Str(), "  1234567");
  EXPECT_EQ(RealToText(-0.2, 0).Str(), "0");
  EXPECT_EQ(TwoDigits(5).Str(), "05");
  EXPECT_EQ(TwoDigits(0).Str(), "00");
  EXPECT_EQ(TwoDigits(123).Str(), "123");
}

// Numbers and columns appended in place give what the joined texts give,
// also where the buffer reaches 255 characters and cuts.
TEST(Numbers, AppendedTextsCutAsJoinedTextsDo) {
  struct Case {
    int32_t value;
    int width;
  } cases[] = {{7, 3}, {-12, 2}, {-2147483647 - 1, 0}, {123456, 12}, {5, -4}, {1, 300}};
  // These lengths put the 255 limit before, inside and after the appended part. With 254
  // characters in front, 7 at width 3 has room for its first padding space only, and the digit is
  // lost in both forms.
  for (int before : {0, 3, 250, 254, 255}) {
    const Text prefix(before, 'x');
    for (const Case& c : cases) {
      Text t = prefix;
      AppendLongText(&t, c.value, c.width);
      EXPECT_EQ(t.Str(), (prefix + LongToText(c.value, c.width)).Str()) << before << " " << c.value;
    }
    for (uint16_t v : {0, 9, 10, 65535}) {
      Text t = prefix;
      AppendTwoDigits(&t, v);
      EXPECT_EQ(t.Str(), (prefix + TwoDigits(v)).Str()) << before << " " << v;
    }
  }
}

// AppendPadCut adds the field to the prefix, while PadCutFrom reshapes what already stands from
// position `before` on. Both must match the joined text, also for a width of zero or less, where
// just the prefix remains, and for one wider than the buffer.
TEST(Strings, PadCutInPlace) {
  struct Case {
    const char* text;
    int width;
  } cases[] = {{"abcdefghijklmnopqrst", 16}, {"abc", 5}, {"abc", 0}, {"abc", -2}, {"abc", 300}};
  for (int before : {0, 3, 250, 255}) {
    const Text prefix(before, 'x');
    for (const Case& c : cases) {
      const std::string want = (prefix + PadCut(c.text, c.width, true)).Str();
      Text appended = prefix;
      AppendPadCut(&appended, c.text, c.width);
      EXPECT_EQ(appended.Str(), want) << before << " " << c.text << " " << c.width;
      Text tail = prefix + c.text;
      PadCutFrom(&tail, before, c.width);
      EXPECT_EQ(tail.Str(), want) << before << " " << c.text << " " << c.width;
    }
  }
}

TEST(TimeTexts, FromTheClock) {
  ClockTime t{2025, 3, 4, 5, 6, 7, 0};
  EXPECT_EQ(TimeText(t).Str(), "05:06:07");
  EXPECT_EQ(ShortTimeText(t).Str(), "05:06");
  EXPECT_EQ(DateText(t).Str(), "03-04-25");
  EXPECT_EQ(DateText(ClockTime{1999, 12, 31}).Str(), "12-31-99");
  EXPECT_EQ(DateText(ClockTime{2000, 1, 1}).Str(), "01-01-00");
  // The year is not reduced to two digits after 2099, so 2100 takes three and the date grows by
  // one character.
  EXPECT_EQ(DateText(ClockTime{2100, 1, 1}).Str(), "01-01-100");
}

// Seconds in both texts are ignored and whole minutes are compared, so 10:00:00 to 10:00:59 is 0.
// An earlier second time is taken as the next day: 10:00 to 09:59 is -1 + 1440 = 1439 minutes. A
// malformed text, including a one-digit hour, or a time out of range on either side gives the
// largest 32-bit value.
TEST(TimeTexts, SecondsBetween) {
  constexpr int32_t kNever = 2147483647;
  struct Case {
    const char* a;
    const char* b;
    int32_t want;
  } cases[] = {
      {"10:00:00", "10:00:59", 0},          {"23:59:00", "00:00:00", 60},
      {"10:00:00", "09:59:00", 1439 * 60},  {"10:00:30", "10:05:00", 300},
      {"23:50:00", "00:30:59", 40 * 60},    {"1:00:00", "10:00:00", kNever},
      {"10:00:00", "25:00:59", kNever},     {"10:00:00", "12:60:59", kNever},
      {"10:00:00", "ab:cd:59", kNever},     {"99:00:00", "10:00:00", kNever},
  };
  for (const Case& c : cases) EXPECT_EQ(SecondsBetween(c.a, c.b), c.want) << c.a << " " << c.b;
}

TEST(Clock, SettingStartsAndSpeedsTheClock) {
  ASSERT_TRUE(ClockConfigure("2026-12-22T23:59:30*1000"));
  ClockDelay(60000);  // a clock minute, 60 real milliseconds
  // The clock has reached about 00:00:30 on the next day. At this speed each real millisecond adds
  // a clock second, so only the day and hour are checked.
  ClockTime t = ClockNow();
  EXPECT_EQ(t.day, 23);
  EXPECT_EQ(t.hour, 0);
  EXPECT_FALSE(ClockConfigure("2026-13-01T00:00:00"));
  EXPECT_FALSE(ClockConfigure("2026-12-22T10:00:00*x"));
  // A manual clock moves by exactly the delay asked for, and 18.6 seconds show as 18 because the
  // fraction is dropped.
  ClockSetManual(ClockTime{2026, 12, 22, 12, 0, 0});
  ClockDelay(18600);
  EXPECT_EQ(TimeText().Str(), "12:00:18");
  ClockReset();
}

// A step file moves a running clock on from outside, at the next look.
TEST(Clock, AStepFileMovesTheRunningClockOn) {
  const std::string file =
      (std::filesystem::temp_directory_path() / ("orv-clock-" + std::to_string(getpid()))).string();
  // A file left under this name would already move the clock at the first look.
  std::remove(file.c_str());
  ASSERT_TRUE(ClockConfigure("2027-01-04T12:00:00@" + file));
  EXPECT_TRUE(ClockStepped());
  EXPECT_EQ(ClockNow().hour, 12) << "no file yet: no step";
  // The temporary stream closes at the end of this statement, so the number is on disk before the
  // next look. The 5400 seconds are one and a half hours, added to the 12:00 start.
  std::ofstream(file) << "5400\n";
  EXPECT_EQ(ShortTimeText().Str(), "13:30");
  // The step counts from the configured start, so an unusable file brings the clock back to 12
  // rather than keeping the 13:30 reached before. Were -60 accepted, the hour would be 11.
  for (const char* bad : {"not a number\n", "-60\n", "99999999999999999999\n"}) {
    std::ofstream(file) << bad;
    EXPECT_EQ(ClockNow().hour, 12) << "no step from " << bad;
  }
  ASSERT_TRUE(ClockConfigure("2027-01-04T12:00:00*600@" + file));
  std::ofstream(file) << "60\n";
  ClockDelay(60000);  // a clock minute, 100 real milliseconds
  // One minute comes from the file and one from the delay, so a step and a speed add up.
  EXPECT_EQ(ShortTimeText().Str(), "12:02");
  EXPECT_FALSE(ClockConfigure("2027-01-04T12:00:00@"));
  ASSERT_TRUE(ClockConfigure("2027-01-04T12:00:00"));
  EXPECT_FALSE(ClockStepped()) << "the other forms read no file";
  std::remove(file.c_str());
  ClockReset();
}

class FilesFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("orv-util-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_ / "Board" / "Sub");
    std::ofstream(dir_ / "Board" / "LastCall.dat") << "x";
    std::ofstream(dir_ / "Board" / ".hidden") << "x";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(FilesFixture, DosPathsFindNamesWithoutRegardToCase) {
  // Drive C is mapped to the temporary tree through the environment. The checks below use EXPECT,
  // so a failed one still reaches the unsetenv.
  setenv("ORVANE_DRIVE_C", dir_.c_str(), 1);
  EXPECT_EQ(DosPathToLinux("C:\\BOARD\\LASTCALL.DAT"), (dir_ / "Board" / "LastCall.dat").string());
  // The directory takes its spelling from the disk, while a name that is not there keeps the one
  // it was given.
  EXPECT_EQ(DosPathToLinux("c:\\board\\NEW.TXT"), (dir_ / "Board" / "NEW.TXT").string());
  EXPECT_TRUE(FileExists("C:\\BOARD\\LASTCALL.DAT"));
  EXPECT_TRUE(FileExists((dir_.string() + "\\board\\lastcall.DAT").c_str()));
  unsetenv("ORVANE_DRIVE_C");
}

// The directory and the dot file both exist on disk, yet neither counts as a file here.
TEST_F(FilesFixture, FileExistsFindsPlainFilesOnly) {
  EXPECT_FALSE(FileExists((dir_ / "Board" / "Sub").c_str()));
  EXPECT_FALSE(FileExists((dir_ / "Board" / ".hidden").c_str()));
  EXPECT_FALSE(FileExists((dir_ / "Board" / "missing").c_str()));
  EXPECT_FALSE(FileExists(""));
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// The kit's rounding against the maths library's, at the halves, near
// them, across signs and where a double has no fraction left.
TEST(RoundingTest, AsTheMathsLibraryRounds) {
  // 0.49999999999999994 is the largest double below a half: adding 0.5 and taking the floor would
  // wrongly give 1. 4503599627370495.5 is the last positive double with a half.
  const double values[] = {0.0,
                           -0.0,
                           0.4,
                           0.5,
                           0.6,
                           1.5,
                           2.5,
                           -0.5,
                           -1.5,
                           -2.5,
                           -2.6,
                           3.4999999,
                           1e15 + 0.5,
                           -1e15 - 0.5,
                           4503599627370495.5,
                           4503599627370496.0,
                           9007199254740993.0,
                           1e300,
                           -1e300,
                           2147483646.5,
                           0.49999999999999994,
                           -0.49999999999999994};
  const int saved = std::fegetround();
  // nearbyint follows the current rounding mode, and this one sends halves to the even neighbour:
  // 2.5 becomes 2, where RoundHalfAway gives 3.
  std::fesetround(FE_TONEAREST);
  for (double v : values) {
    EXPECT_EQ(RoundHalfAway(v), std::round(v)) << v;
    // Zero and negative zero compare equal, so the sign needs its own check, as for
    // -0.49999999999999994, which rounds to negative zero.
    EXPECT_EQ(std::signbit(RoundHalfAway(v)), std::signbit(std::round(v))) << v;
    EXPECT_EQ(RoundHalfEven(v), std::nearbyint(v)) << v;
    EXPECT_EQ(std::signbit(RoundHalfEven(v)), std::signbit(std::nearbyint(v))) << v;
  }
  std::fesetround(saved);
  // NaN is unequal even to itself, so it cannot be checked with EXPECT_EQ.
  EXPECT_TRUE(std::isnan(RoundHalfAway(std::nan(""))));
  EXPECT_TRUE(std::isnan(RoundHalfEven(std::nan(""))));
  EXPECT_EQ(RoundHalfAway(-INFINITY), -INFINITY);
  EXPECT_EQ(RoundHalfEven(INFINITY), INFINITY);
}

}  // namespace
}  // namespace orv
