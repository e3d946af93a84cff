/*
 * Feeds configuration files, as raw bytes, to the reader and checks the sixteen colours and the
 * hidden names that come out. A line counts when it consists of a key, a separate second word and
 * a value, parted by blanks; whatever a file doesn't set keeps its default. The later cases give
 * it damaged, oversized or missing input, which must leave the reader working and the good lines
 * in force.
 */
#include "lastcall/list_config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "tests/support/process_runner.h"

namespace orv {
namespace {

class ListConfigFile : public ::testing::Test {
 protected:
  // Replaces the file on each call, so a test can read several versions in turn.
  ListConfig Read(const std::string& bytes) {
    test::WriteFile(dir_ / "ORV-LIST.CFG", bytes);
    return ReadListConfig(Text(dir_ / "ORV-LIST.CFG"));
  }
  test::TempDir dir_;
};

TEST_F(ListConfigFile, MissingFileGivesDefaultsAndNoHiddenNames) {
  const ListConfig config = ReadListConfig(Text(dir_ / "ORV-LIST.CFG"));
  const char* defaults[] = {"@X02", "@X04", "@X04", "@X06", "@X01", "@X05", "@X07", "@X03",
                            "@X07", "@X16", "@X07", "@X01", "@X02", "@X01", "@X03", "@X04"};
  // Colours are numbered from 1, the array from 0.
  for (int n = 1; n <= 16; ++n) EXPECT_EQ(config.colors(n).Str(), defaults[n - 1]) << n;
  EXPECT_EQ(config.hidden.count, 0);
  // An empty list must not match an empty name.
  EXPECT_FALSE(IsHiddenName("", config.hidden));
}

TEST_F(ListConfigFile, KeysValuesAndComments) {
  const ListConfig config = Read(
      "; colours of my board\r\n"
      "COLOR10 = @X0F\r\n"
      "  color3   =   @X1E   trailing words\r\n"  // small letters, extra blanks
      "COLOR16 = @X0A\r\n"
      "COLOR16 = @X0B\r\n"  // a later line wins
      "COLOR1=@X0C\r\n"     // no blanks: sets nothing
      "COLOR2 =\r\n"        // no word 3: empty colour
      "COLOR17 = @X0D\r\n"
      ";COLOR4 = @X0E\r\n"
      "COLOR5 = @X01234567890123456789\r\n"  // cut to 15
      "hidden = Sysop\n");
  EXPECT_EQ(config.colors(10).Str(), "@X0F");
  EXPECT_EQ(config.colors(3).Str(), "@X1E");
  EXPECT_EQ(config.colors(16).Str(), "@X0B");
  EXPECT_EQ(config.colors(1).Str(), "@X02");
  EXPECT_EQ(config.colors(2).Str(), "");
  EXPECT_EQ(config.colors(4).Str(), "@X06");
  // The 15 characters kept are "@X" and the first 13 digits.
  EXPECT_EQ(config.colors(5).Str(), "@X0123456789012");
  EXPECT_TRUE(IsHiddenName("SYSOP", config.hidden));
  EXPECT_TRUE(IsHiddenName("sysop", config.hidden));
  EXPECT_TRUE(IsHiddenName("SySoP", config.hidden));
  EXPECT_FALSE(IsHiddenName("Sysop2", config.hidden));
}

// The list has room for ten names; the eleventh is dropped and the first ten stay.
TEST_F(ListConfigFile, TenHiddenNamesAtMost) {
  std::string text;
  for (int i = 1; i <= 11; ++i) text += "HIDDEN = Name" + std::to_string(i) + "\r\n";
  const ListConfig config = Read(text);
  EXPECT_EQ(config.hidden.count, 10);
  EXPECT_TRUE(IsHiddenName("NAME10", config.hidden));
  EXPECT_FALSE(IsHiddenName("NAME11", config.hidden));
}

// Only the third word is taken, so "John Smith" hides a caller named "John" and not the one meant
// by both words. A longer word is cut to 30 characters, and the cut form is what a name is
// compared with.
TEST_F(ListConfigFile, ValueIsOneWordSoTwoWordNamesStayListed) {
  const ListConfig config =
      Read("HIDDEN = John Smith\r\nHIDDEN = AVeryLongNameOfMoreThanThirtyCharactersXYZ\r\n");
  EXPECT_TRUE(IsHiddenName("JOHN", config.hidden));
  EXPECT_FALSE(IsHiddenName("John Smith", config.hidden));
  EXPECT_TRUE(IsHiddenName("AVERYLONGNAMEOFMORETHANTHIRTYC", config.hidden));
}

TEST_F(ListConfigFile, CommentAsLastLineAndNoLineEnd) {
  ListConfig config = Read("COLOR1 = @X0A\r\n; last line, no line end");
  EXPECT_EQ(config.colors(1).Str(), "@X0A");
  config = Read("COLOR1 = @X0B");
  EXPECT_EQ(config.colors(1).Str(), "@X0B");
}

TEST_F(ListConfigFile, EndOfFileMarkEndsReading) {
  // The literal is split after \x1A because a hex escape runs on over hex digits: the C of COLOR2
  // would otherwise become part of it.
  const ListConfig config = Read(
      "COLOR1 = @X0A\r\n\x1A"
      "COLOR2 = @X0B\r\n");
  // The line before the mark counts; the one after it leaves colour 2 at its default.
  EXPECT_EQ(config.colors(1).Str(), "@X0A");
  EXPECT_EQ(config.colors(2).Str(), "@X04");
}

TEST_F(ListConfigFile, LongAndBinaryLinesNeverBreakReading) {
  std::string junk;
  // 37 is odd, so i * 37 runs through all 256 byte values, line ends included. 0x1A is swapped for
  // 0, since it would end reading before the HIDDEN line below.
  for (int i = 0; i < 5000; ++i)
    junk += static_cast<char>((i * 37) % 256 == 0x1A ? 0 : (i * 37) % 256);
  std::string text = std::string(100000, 'X') + "\r\n";  // one very long line
  // The length is given because the text holds a NUL, at which a plain C string would end: 9 bytes
  // up to and including the NUL, 5 for the blank and colour, 2 for the line end.
  text += std::string("COLOR7 =\0 @X0E\r\n", 16);        // NUL inside word 2
  text += "COLOR8 = " + std::string(300, 'A') + "\r\n";  // value past the line cut
  text += std::string("\0\0\0\r\n", 5);
  text += junk + "\r\n";
  text += "HIDDEN = Last\r\n";
  const ListConfig config = Read(text);
  EXPECT_EQ(config.colors(7).Str(), "@X0E");
  EXPECT_EQ(config.colors(8).Str(), std::string(15, 'A'));
  // The last line still takes effect, which shows that nothing before it stopped the reader or
  // swallowed a line too many.
  EXPECT_TRUE(IsHiddenName("last", config.hidden));
}

TEST_F(ListConfigFile, DirectoryOfThatNameGivesDefaults) {
  ::mkdir((dir_ / "ORV-LIST.CFG").c_str(), 0755);
  // The path exists but can't be read as a file; the result is the same as for a missing one.
  const ListConfig config = ReadListConfig(Text(dir_ / "ORV-LIST.CFG"));
  EXPECT_EQ(config.colors(1).Str(), "@X02");
  EXPECT_EQ(config.hidden.count, 0);
}

// Case is ignored but length is not: a trailing blank or a mere beginning of the name is no match.
TEST(HiddenNamesTest, ComparedInCapitalsOnly) {
  HiddenNames hidden;
  hidden.Add("Mr.X");
  EXPECT_TRUE(IsHiddenName("MR.X", hidden));
  EXPECT_FALSE(IsHiddenName("MR.X ", hidden));
  EXPECT_FALSE(IsHiddenName("MR", hidden));
}

}  // namespace
}  // namespace orv
