/*
 * Shows small files written for each case and reads the kit's capture file to see which one was
 * picked and what was sent of it. The fixture sets the caller's mode, conference and page settings
 * in state that the whole process shares, and tests change single settings before they call a
 * display function. A table of cases covers the choice between variants of a name. The other tests
 * cover the cutting of long lines, line ends, the raw display, the page prompt and the API's
 * fallback to ASCII.
 */
#include "orvane/doorkit/files/display_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "orvane/doorkit/core/kit.h"
#include "orvane/platform/console/console.h"
#include "orvane/platform/console/testing.h"
#include "orvane/platform/dos/process.h"
#include "orvane/platform/console/screen.h"
#include "orvane/platform/dos/testing.h"
#include "tests/support/process_runner.h"
#include "tests/support/test_kit.h"

namespace orv::test {
namespace {

// The capture copy of each write shows at most 79 characters of it, so the
// capture file shows where one write ends and the next begins.
constexpr size_t kCaptureCut = 79;

class DisplayFileTest : public ::testing::Test {
 protected:
  // StartTestKit comes first, as the settings below go into the kit it starts. With terminate set
  // to throw, a run-time stop inside a display reaches gtest as an exception instead of ending the
  // whole test program.
  void SetUp() override {
    StartTestKit();
    Screen().SetMode(25);
    SetTerminateThrowsForTests(true);
    while (ConsoleKeyPressed()) ConsoleReadKey();
    Drop().SetGraphicsMode("ANS");
    // This is the conference the BULLALL cases rely on: ALL in the name gives way to A01, so
    // BULLA01 is looked for.
    Drop().SetConferenceAccess("A01");
    Drop().SetLocalSession(true);
    Drop().SetPageLength(24);
    Session().PagePause = true;
    Session().LineCount = 1;
    Session().SecondsAllowed = 3600;
    // The capture file must be open before capturing is switched on. If it cannot be made, ASSERT
    // leaves here and the test body does not run.
    ASSERT_EQ(Kit().Capture.Create(Text(dir_ / "capture")), kDosOk);
    Drop().SetCaptureOn(true);
  }
  // Closes the capture while its directory still exists, since dir_ goes only with the fixture.
  // Keys left unread are thrown away, or they could answer a prompt in the next test.
  void TearDown() override {
    Kit().Capture.Close();
    while (ConsoleKeyPressed()) ConsoleReadKey();
  }

  // Closes the capture so that all of it is in the file, reads it, then opens it again for
  // appending. The result is everything since the file was last created, not just what came since
  // the previous call.
  std::string Captured() {
    Kit().Capture.Close();
    std::string out = ReadFile(dir_ / "capture");
    Kit().Capture.Append(Text(dir_ / "capture"));
    return out;
  }
  Text Name(const std::string& name) { return Text(dir_ / name); }
  // Makes the directories on the way first, which a name such as d.x/NEWS.ORV needs.
  void Put(const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(dir_ / name).parent_path());
    WriteFile(dir_ / name, bytes);
  }

  // Holds the capture file next to the files shown, so a test that empties the directory must
  // create the capture again.
  TempDir dir_;
};

// One row of the choice table: the files that exist, the name asked for, the caller's graphics
// mode and the file that should win. The name becomes part of the gtest name, so it must be unique
// and made of letters and digits.
struct ChoiceCase {
  const char* name;
  std::vector<const char*> files;  // each holds its own name as its text
  const char* shown;
  const char* mode;
  bool raw;
  const char* expected;  // "" when nothing is shown
};

// Each row runs as a test of its own with a new directory, so no file of one case can be picked in
// another.
class ChoiceTest : public DisplayFileTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(ChoiceTest, ShowsTheVariantForTheCaller) {
  const ChoiceCase& c = GetParam();
  for (const char* f : c.files) Put(f, f);
  Drop().SetGraphicsMode(c.mode);
  const bool found = c.raw ? DisplayFileRaw(Name(c.shown)) : DisplayFile(Name(c.shown));
  // The raw display ends even an unfinished last line with CR LF, so NOTIME.ORV is expected as
  // "NOTIME.ORV\r\n". When nothing is found there is no line to end.
  const std::string expected = std::string(c.expected) + (c.raw && *c.expected ? "\r\n" : "");
  EXPECT_EQ(Captured(), expected);
  EXPECT_EQ(found, *c.expected != '\0');
}

// The rows fix the order of the search. A .ORV file goes before the one for the caller's mode, and
// a missing variant is not replaced by another mode's. The conference comes before the variant:
// BULLA01.ANS wins over BULLALL.ORV. The raw display turns this round and takes BULLA01 only when
// BULLALL has no file.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChoiceTest,
    ::testing::Values(
        ChoiceCase{
            "OrvFirst", {"NEWS.ORV", "NEWS.ANS", "NEWS.ASC"}, "NEWS", "ANS", false, "NEWS.ORV"},
        ChoiceCase{"AnsiCaller", {"NEWS.ANS", "NEWS.ASC"}, "NEWS", "ANS", false, "NEWS.ANS"},
        ChoiceCase{"AsciiCaller", {"NEWS.ANS", "NEWS.ASC"}, "NEWS", "ASC", false, "NEWS.ASC"},
        ChoiceCase{"AsciiCallerOrv", {"NEWS.ORV", "NEWS.ASC"}, "NEWS", "ASC", false, "NEWS.ORV"},
        ChoiceCase{"ExtensionKept", {"NEWS.TXT", "NEWS.ORV"}, "NEWS.TXT", "ANS", false, "NEWS.TXT"},
        ChoiceCase{"NoVariant", {"NEWS.ASC"}, "NEWS", "ANS", false, ""},
        ChoiceCase{"ConferenceFile",
                   {"BULLA01.ANS", "BULLALL.ORV"},
                   "BULLALL",
                   "ANS",
                   false,
                   "BULLA01.ANS"},
        ChoiceCase{"ConferenceFileOtherVariant",
                   {"BULLA01.ASC", "BULLA01.ORV"},
                   "BULLALL",
                   "ASC",
                   false,
                   "BULLA01.ORV"},
        ChoiceCase{"AllStaysWithoutConferenceFile",
                   {"BULLALL.ASC", "BULLA02.ASC"},
                   "BULLALL",
                   "ASC",
                   false,
                   "BULLALL.ASC"},
        ChoiceCase{"AllAnyCase", {"bullA01.ANS"}, "bullall", "ANS", false, "bullA01.ANS"},
        ChoiceCase{"DotInDirectoryIsNoExtension",
                   {"d.x/NEWS.ORV"},
                   "d.x/NEWS",
                   "ANS",
                   false,
                   "d.x/NEWS.ORV"},
        ChoiceCase{"RawKeepsAllWhenItExists",
                   {"BULLALL.ASC", "BULLA01.ASC"},
                   "BULLALL",
                   "ASC",
                   true,
                   "BULLALL.ASC"},
        ChoiceCase{"RawTakesConferenceFileOtherwise",
                   {"BULLA01.ASC"},
                   "BULLALL",
                   "ASC",
                   true,
                   "BULLA01.ASC"},
        ChoiceCase{
            "RawOrvFirst", {"NOTIME.ORV", "NOTIME.ASC"}, "NOTIME", "ASC", true, "NOTIME.ORV"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(DisplayFileTest, LongLineGoesOutIn255CharacterChunks) {
  // 600 characters whose letters change where a write should begin. With chunks of 254 the second
  // write would start with an A; with 256 the third would show D among its first 79.
  const std::string line =
      std::string(255, 'A') + std::string(255, 'B') + std::string(79, 'C') + std::string(11, 'D');
  Put("LONG.TXT", line);
  EXPECT_TRUE(DisplayFile(Name("LONG.TXT")));
  // Three writes: 255 A, 255 B, then the 90 characters from the first C on.
  EXPECT_EQ(Captured(), std::string(kCaptureCut, 'A') + std::string(kCaptureCut, 'B') +
                            std::string(kCaptureCut, 'C'));
}

TEST_F(DisplayFileTest, EachEscStartsANewChunk) {
  Put("ESC.TXT", std::string(100, 'x') + "\x1B" + std::string(100, 'y'));
  DisplayFile(Name("ESC.TXT"));
  // The ESC opens the second write and counts towards its 79 characters, which leaves room for 78
  // y.
  EXPECT_EQ(Captured(), std::string(kCaptureCut, 'x') + "\x1B" + std::string(kCaptureCut - 1, 'y'));
}

TEST_F(DisplayFileTest, EscFloodWithoutLineEndsIsShownWhole) {
  Put("FLOOD.ANS", std::string(20000, '\x1B'));
  DisplayFile(Name("FLOOD.ANS"));
  // Every ESC is a chunk of its own, so none is lost to the capture cut.
  EXPECT_EQ(Captured(), std::string(20000, '\x1B'));
}

TEST_F(DisplayFileTest, LineEnds) {
  using namespace std::string_literals;
  // Byte 0x1A ends the text wherever it stands, even at the very start, while a NUL is sent like
  // any other character. The s suffix keeps what follows the NUL in the string, and the split
  // literal stops the hex escape from taking in the "a" of "after".
  const struct {
    std::string file;
    std::string expected;
  } cases[] = {
      {"one\r\ntwo", "one\r\ntwo"},  // the last line gets no line end of its own
      {"one\r\ntwo\r\n", "one\r\ntwo\r\n"},
      {"a\r\n\r\nb", "a\r\n\r\nb"},
      {"one\r\ntwo\x1Athree\r\n", "one\r\ntwo"},
      {"\x1A"
       "after the mark",
       ""},
      {"", ""},
      {"a\0b\r\nnext"s, "a\0b\r\nnext"s},
  };
  for (const auto& c : cases) {
    // Creating the file again empties it; otherwise Captured() would also return the cases before
    // this one.
    Kit().Capture.Create(Text(dir_ / "capture"));
    Put("LINES.TXT", c.file);
    // A file with nothing to show, empty or cut off at its first byte, still counts as found.
    EXPECT_TRUE(DisplayFile(Name("LINES.TXT")));
    EXPECT_EQ(Captured(), c.expected) << c.file;
  }
}

TEST_F(DisplayFileTest, RawLinesAreCutAt255AndNotExpanded) {
  Put("RAW.TXT", "@X0F" + std::string(300, 'r') + "\r\nsecond");
  EXPECT_TRUE(DisplayFileRaw(Name("RAW.TXT")));
  // The code stays as plain text and counts towards the limit: 4 + 251 = 255. The other 49 r are
  // dropped, not moved to a next line, and "second" gains a line end it did not have.
  EXPECT_EQ(Captured(), "@X0F" + std::string(251, 'r') + "\r\nsecond\r\n");
}

TEST_F(DisplayFileTest, FileDisplayOffShowsNothing) {
  Put("NEWS.TXT", "news\r\n");
  Session().FileDisplayOff = true;
  // The result tells whether the file exists, not whether anything was sent, so it stays true here
  // and false for the missing file.
  EXPECT_TRUE(DisplayFile(Name("NEWS.TXT")));
  EXPECT_TRUE(DisplayFileRaw(Name("NEWS.TXT")));
  EXPECT_FALSE(DisplayFile(Name("MISSING.TXT")));
  EXPECT_EQ(Captured(), "");
}

TEST_F(DisplayFileTest, PagePauseIsOnAfterEveryDisplay) {
  Put("NEWS.TXT", "news");
  // Both values are set away from what is expected afterwards, so only the display can have put
  // them back.
  Session().PagePause = false;
  Session().LineCount = 9;
  DisplayFile(Name("NEWS.TXT"));
  EXPECT_TRUE(Session().PagePause);
  EXPECT_EQ(Session().LineCount, 1);

  Session().PagePause = false;
  // The pause comes back even when there was no file to show, so a caller that turned it off must
  // do so before every display.
  EXPECT_FALSE(DisplayFile(Name("MISSING.TXT")));
  EXPECT_TRUE(Session().PagePause);

  Session().PagePause = false;
  DisplayFileRaw(Name("NEWS.TXT"));
  EXPECT_TRUE(Session().PagePause);
}

TEST_F(DisplayFileTest, ADirectoryIsNotAFile) {
  // The dot gives the name an extension, so it is looked up as it stands and meets the directory
  // itself.
  std::filesystem::create_directories(dir_ / "SUB.DIR");
  EXPECT_FALSE(DisplayFile(Name("SUB.DIR")));
  EXPECT_FALSE(DisplayFileRaw(Name("SUB.DIR")));
}

TEST_F(DisplayFileTest, NoAtThePagePromptStopsAfterTheCurrentLine) {
  // With LineCount at 1 from SetUp and a page of 5, the prompt is due after the fourth line: line4
  // is sent and line5 is not.
  Drop().SetPageLength(5);
  // The entries are indexed from 51, so string 72 is at index 21.
  Kit().Kit->StringBlock2->entries[72 - 51] = "More?";
  std::string file;
  for (int i = 1; i <= 20; ++i) file += "line" + std::to_string(i) + "\r\n";
  Put("PAGES.TXT", file);
  // The answer must be waiting before the call, because DisplayFile asks and reads it before it
  // returns.
  ConsoleInjectKeys("N\r");
  DisplayFile(Name("PAGES.TXT"));
  const std::string out = Captured();
  EXPECT_NE(out.find("line4\r\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("line5"), std::string::npos) << out;
  // The flag is down again afterwards, so the caller's N stops this file and not the next one.
  EXPECT_FALSE(Session().StopDisplay);
}

// The door API's display: an ANSI caller reads the ASCII variant where there
// is no ANSI one; an ASCII caller is never sent the ANSI one; the kit's own
// DisplayFile keeps its choice (nothing for an ANSI caller with only .ASC).
TEST_F(DisplayFileTest, TheApisDisplayFallsBackToAsciiOnly) {
  const struct {
    std::vector<const char*> files;
    const char* shown;
    const char* mode;
    const char* expected;  // "" when nothing is shown
  } cases[] = {
      {{"NEWS.ASC"}, "NEWS", "ANS", "NEWS.ASC"},
      {{"NEWS.ANS", "NEWS.ASC"}, "NEWS", "ANS", "NEWS.ANS"},
      {{"NEWS.ORV", "NEWS.ASC"}, "NEWS", "ANS", "NEWS.ORV"},
      {{"NEWS.ANS"}, "NEWS", "ASC", ""},
      {{"NEWS.ASC"}, "NEWS", "ASC", "NEWS.ASC"},
      {{"NEWS.ASC"}, "NEWS.ANS", "ANS", ""},  // a name with its extension is that file
      {{"BULLA01.ASC", "BULLALL.ANS"}, "BULLALL", "ANS", "BULLA01.ASC"},
      {{}, "NEWS", "ANS", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.shown) + " " + c.mode + " " + c.expected);
    // A file left from an earlier case would change the choice: NEWS.ASC from the third would be
    // shown in the fourth, which expects nothing. The capture file goes with the directory, so it
    // is created again before the display.
    std::filesystem::remove_all(dir_.Path());
    std::filesystem::create_directories(dir_.Path());
    ASSERT_EQ(Kit().Capture.Create(Text(dir_ / "capture")), kDosOk);
    for (const char* f : c.files) Put(f, f);
    Drop().SetGraphicsMode(c.mode);
    EXPECT_EQ(DisplayFileAnyVariant(Name(c.shown)), *c.expected != '\0');
    EXPECT_EQ(Captured(), c.expected);
  }
  // The kit's own display for lastcall: unchanged.
  Put("ONLY.ASC", "ONLY.ASC");
  Drop().SetGraphicsMode("ANS");
  // The same setting as the first case, an ANSI caller with only an .ASC file, but through
  // DisplayFile, which does not fall back.
  EXPECT_FALSE(DisplayFile(Name("ONLY")));
}

}  // namespace
}  // namespace orv::test
